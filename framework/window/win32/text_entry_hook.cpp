#include "framework/window/win32/text_entry_hook.h"

namespace kestin::framework {
namespace {

struct HookState {
  HHOOK hook = nullptr;
  HWND entry = nullptr;
  const void* owner = nullptr;
};
HookState gHook;

void ClearHook() {
  if (gHook.hook != nullptr) UnhookWindowsHookEx(gHook.hook);
  gHook = {};
}

}  // namespace

void InstallTextEntryHook(const void* owner, HWND editorWindow) {
  ClearHook();
  HWND focus = GetFocus();
  if (focus == nullptr || editorWindow == nullptr || GetParent(focus) != editorWindow) return;
  gHook.entry = focus;
  gHook.owner = owner;
  gHook.hook = SetWindowsHookExW(WH_GETMESSAGE, &TextEntryHookProc, nullptr, GetCurrentThreadId());
  if (gHook.hook == nullptr) gHook = {};
}

void RemoveTextEntryHook(const void* owner) {
  if (owner != nullptr && owner == gHook.owner) ClearHook();
}

HWND TextEntryHookWindow() {
  return gHook.entry;
}

LRESULT CALLBACK TextEntryHookProc(int code, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && gHook.entry != nullptr && m != nullptr &&
      m->hwnd == gHook.entry && m->message >= WM_KEYFIRST && m->message <= 0x109) {
    const bool dropped = m->message == WM_CHAR &&
                         (m->wParam == 9 || m->wParam == 10 || m->wParam == 13 || m->wParam == 27);
    if (!dropped) {
      // The entry gets the key now; the host's loop sees only WM_NULL. Return, escape and tab
      // are not translated: their characters would arrive after the key has closed the entry
      // and removed this hook, and so reach the host.
      const bool closingKey =
          (m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN) &&
          (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE || m->wParam == VK_TAB);
      if (!closingKey) TranslateMessage(m);
      DispatchMessageW(m);
    }
    m->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace kestin::framework
