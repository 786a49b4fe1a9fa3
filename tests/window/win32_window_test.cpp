// The window layer's Win32 side, piece by piece: update regions as rectangles, the DPI lookup,
// dropped files and the procedure that takes them, the text-entry keyboard hook, key codes,
// and a Win32 editor window opened through the factory (the drop target, the hook installed and
// removed by the window itself, closing). Tests that need a window skip when the system gives
// none (Wine without an X display).
// windows.h must come first.
#include <windows.h>
// The shell and common-control headers need it.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "framework/core/plugin_base.h"
#include "framework/editor/editor_graphics.h"
#include "framework/window/editor_window_factory.h"
#include "framework/window/win32/dpi.h"
#include "framework/window/win32/drop_target.h"
#include "framework/window/win32/text_entry_hook.h"
#include "framework/window/win32/update_region.h"
#include "framework/window/win32/win32_window.h"
#include "framework/window/window_properties.h"
#include "tests/support/editor_test_plugin.h"

namespace kestin::framework {
namespace {

constexpr auto kDropProcName = Widened(kDropProcProperty);
constexpr auto kDropTargetName = Widened(kDropTargetProperty);

class DropRecorder final : public Control {
 public:
  DropRecorder() : Control({0, 0, 10, 10}) {}
  void Draw(graphics::Graphics&) override {}
  void OnDrop(const char* path) override { paths.emplace_back(path); }
  std::vector<std::string> paths;
};

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcW(h, m, w, l);
}

// A top-level window of a class of the test's own; null when the system has no display.
HWND MakeWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &PlainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KestinIntegrationTest";
  RegisterClassW(&wc);
  return CreateWindowExW(0, L"KestinIntegrationTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

// A shell drop of these paths, as the shell builds it.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  std::wstring all;
  for (const auto& p : paths) all += p + L'\0';
  all += L'\0';
  HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + all.size() * sizeof(wchar_t));
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), all.data(), all.size() * sizeof(wchar_t));
  GlobalUnlock(mem);
  return static_cast<HDROP>(mem);
}

TEST(UpdateRegion, RectanglesOrTheBoxBeyondSixtyFour) {
  const struct {
    int count;
    int expected;
  } rows[] = {{1, 1}, {3, 3}, {64, 64}, {65, 1}, {200, 1}};
  for (const auto& r : rows) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < r.count; ++i) {
      // Disjoint squares along a diagonal, so that no two merge into one band.
      HRGN one = CreateRectRgn(i * 4, i * 4, i * 4 + 2, i * 4 + 2);
      CombineRgn(region, region, one, RGN_OR);
      DeleteObject(one);
    }
    graphics::RectList list;
    CollectUpdateRects(region, 1.0f, list);
    DeleteObject(region);
    ASSERT_EQ(list.Size(), r.expected) << r.count << " rectangles";
    if (r.expected == 1 && r.count > 1) {
      const graphics::Rect b = list.Get(0);
      EXPECT_EQ(b.L, 0.0f);
      EXPECT_EQ(b.T, 0.0f);
      EXPECT_EQ(b.R, static_cast<float>((r.count - 1) * 4 + 2));
      EXPECT_EQ(b.B, static_cast<float>((r.count - 1) * 4 + 2));
    }
  }
}

TEST(UpdateRegion, DeviceRectanglesRoundOutToLogicalUnits) {
  HRGN region = CreateRectRgn(3, 5, 8, 10);
  graphics::RectList list;
  CollectUpdateRects(region, 2.0f, list);
  DeleteObject(region);
  ASSERT_EQ(list.Size(), 1);
  EXPECT_EQ(list.Get(0).L, 1.0f);  // floor(3 / 2)
  EXPECT_EQ(list.Get(0).T, 2.0f);  // floor(5 / 2)
  EXPECT_EQ(list.Get(0).R, 4.0f);  // ceil(8 / 2)
  EXPECT_EQ(list.Get(0).B, 5.0f);  // ceil(10 / 2)
  graphics::RectList none;
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  CollectUpdateRects(empty, 1.0f, none);
  DeleteObject(empty);
  EXPECT_EQ(none.Size(), 0);
}

TEST(WindowDpi, LookedUpOncePerProcess) {
  for (int i = 0; i < 100; ++i) EXPECT_EQ(WindowDpiScale(nullptr), 1.0f);
  EXPECT_EQ(DpiLookupCount(), 1);
  HWND w = MakeWindow();
  if (w != nullptr) {
    EXPECT_GE(WindowDpiScale(w), 1.0f);
    DestroyWindow(w);
  }
  EXPECT_EQ(DpiLookupCount(), 1);
}

TEST(DropWindow, OnlyTheFirstFileOfAFittingPathReachesTheTarget) {
  HWND w = MakeWindow();
  if (w == nullptr) GTEST_SKIP() << "no display";
  DropRecorder target;
  ASSERT_TRUE(InstallDropWindowProc(w, &target));
  DropRecorder other;
  EXPECT_FALSE(InstallDropWindowProc(w, &other)) << "the procedure is put in place once";
  EXPECT_EQ(GetPropW(w, kDropTargetName.text), reinterpret_cast<HANDLE>(&other))
      << "but the target is always the new control";
  InstallDropWindowProc(w, &target);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DropWindowProc));

  SendMessageW(w, WM_DROPFILES,
               reinterpret_cast<WPARAM>(
                   MakeDrop({L"C:\\a\\first.kpreset", L"C:\\b.kpreset", L"C:\\c.kpreset"})),
               0);
  ASSERT_EQ(target.paths.size(), 1u);
  EXPECT_EQ(target.paths[0], "C:\\a\\first.kpreset");

  // A path longer than the buffer is refused, never cut to a different file's name.
  const std::wstring longPath = L"C:\\" + std::wstring(1500, L'x') + L".kpreset";
  SendMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({longPath})), 0);
  EXPECT_EQ(target.paths.size(), 1u);
  // Non-ASCII names arrive as UTF-8.
  SendMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:\\\u00e9t\u00e9.kpreset"})),
               0);
  ASSERT_EQ(target.paths.size(), 2u);
  EXPECT_EQ(target.paths[1], "C:\\\xc3\xa9t\xc3\xa9.kpreset");

  // Without a target the drop is finished and ignored.
  RemovePropW(w, kDropTargetName.text);
  SendMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:\\d.kpreset"})), 0);
  EXPECT_EQ(target.paths.size(), 2u);
  DestroyWindow(w);
}

TEST(DropWindow, RestoringGivesTheWindowItsOwnProcedureBack) {
  HWND w = MakeWindow();
  if (w == nullptr) GTEST_SKIP() << "no display";
  const LONG_PTR original = GetWindowLongPtrW(w, GWLP_WNDPROC);
  DropRecorder target;
  ASSERT_TRUE(InstallDropWindowProc(w, &target));
  RestoreDropWindowProc(w);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), original);
  EXPECT_EQ(GetPropW(w, kDropProcName.text), nullptr);
  EXPECT_EQ(GetPropW(w, kDropTargetName.text), nullptr);
  DestroyWindow(w);
}

TEST(TextEntryHook, KeysGoToTheEntryAndNeverToTheLoop) {
  HWND w = MakeWindow();
  if (w == nullptr) GTEST_SKIP() << "no display";
  ShowWindow(w, SW_SHOW);
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, w, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  SetForegroundWindow(w);
  SetFocus(edit);
  if (GetFocus() != edit) GTEST_SKIP() << "no keyboard focus on this display";
  DropRecorder owner, other;
  InstallTextEntryHook(&owner, w);
  ASSERT_EQ(TextEntryHookWindow(), edit);

  PostMessageW(edit, WM_CHAR, 'a', 0);
  PostMessageW(edit, WM_CHAR, 13, 0);  // return
  PostMessageW(edit, WM_CHAR, 27, 0);  // escape
  PostMessageW(edit, WM_CHAR, 9, 0);   // tab
  PostMessageW(edit, WM_CHAR, 'b', 0);
  std::vector<UINT> seen;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    if (msg.hwnd == edit && (key || msg.message == WM_NULL)) seen.push_back(msg.message);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(seen.size(), 5u);
  for (UINT m : seen) EXPECT_EQ(m, static_cast<UINT>(WM_NULL)) << "a key reached the loop";
  wchar_t text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_STREQ(text, L"ab") << "the entry got its characters, and no return, escape or tab";

  RemoveTextEntryHook(&other);
  EXPECT_EQ(TextEntryHookWindow(), edit) << "only the owner removes the hook";
  RemoveTextEntryHook(&owner);
  EXPECT_EQ(TextEntryHookWindow(), nullptr);
  PostMessageW(edit, WM_CHAR, 'c', 0);
  bool reached = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    reached = reached || (msg.hwnd == edit && msg.message == WM_CHAR);
    DispatchMessageW(&msg);
  }
  EXPECT_TRUE(reached) << "without the hook the loop sees the key again";
  DestroyWindow(w);
}

TEST(TextEntryHook, NoHookWhenTheFocusIsElsewhere) {
  DropRecorder owner;
  InstallTextEntryHook(&owner, reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234)));
  EXPECT_EQ(TextEntryHookWindow(), nullptr);
  RemoveTextEntryHook(&owner);
}

TEST(Win32Keys, VirtualKeysBecomeTheFrameworksCodes) {
  const struct {
    WPARAM vk;
    int code;
  } rows[] = {{VK_RETURN, kKeyReturn},
              {VK_ESCAPE, kKeyEscape},
              {VK_BACK, kKeyBackspace},
              {VK_TAB, kKeyTab},
              {VK_DELETE, kKeyDelete},
              {VK_LEFT, kKeyLeft},
              {VK_DOWN, kKeyDown},
              {VK_PRIOR, kKeyPageUp},
              {VK_SPACE, ' '},
              {'A', 'A'},
              {'7', '7'},
              {VK_F5, kKeyNone}};
  for (const auto& r : rows) EXPECT_EQ(KeyFromVirtualKey(r.vk).code, r.code) << r.vk;
}

// A plug-in whose editor has one control that opens the text entry and is the drop target.
struct EntryControl final : Control {
  EntryControl() : Control({0, 0, 200, 100}) {}
  void Draw(graphics::Graphics&) override {}
  void OnDrop(const char* path) override { drops.emplace_back(path); }
  std::vector<std::string> drops;
};

struct EntryPlugin final : test::EditorTestPlugin {
  EntryPlugin()
      : EditorTestPlugin("Entry", 800, 450, [this](EditorGraphics& g) {
          control = new EntryControl;
          g.AttachControl(control, 0);
          g.GetWindow()->SetDropTarget(control);
        }) {}
  EntryControl* control = nullptr;
};

TEST(Win32Window, TheWindowKeepsTheEntrysKeysAndTheDropTargetItself) {
  HWND parent = MakeWindow();
  if (parent == nullptr) GTEST_SKIP() << "no display";
  ShowWindow(parent, SW_SHOW);
  SetForegroundWindow(parent);
  EntryPlugin p;
  std::unique_ptr<EditorWindow> window = OpenPlatformEditorWindow(p, parent);
  ASSERT_NE(window, nullptr);
  EditorGraphics& g = *window->Graphics();
  HWND editor = static_cast<HWND>(window->NativeHandle());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(editor, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DropWindowProc));
  EXPECT_EQ(GetPropW(editor, kDropTargetName.text), reinterpret_cast<HANDLE>(p.control));

  // The control only opens the entry: the window gives its EDIT the focus and hooks the keys.
  g.CreateTextEntry(*p.control, graphics::Text{}, {10, 10, 100, 30}, "1");
  if (GetFocus() == nullptr || GetParent(GetFocus()) != editor)
    GTEST_SKIP() << "no keyboard focus on this display";
  EXPECT_EQ(TextEntryHookWindow(), GetFocus());
  g.CloseTextEntry();
  EXPECT_EQ(TextEntryHookWindow(), nullptr) << "closing the entry removes the hook";
  g.CreateTextEntry(*p.control, graphics::Text{}, {10, 10, 100, 30}, "2");
  EXPECT_NE(TextEntryHookWindow(), nullptr);

  // Closing the window with the entry open leaves no hook, no drop procedure, no properties.
  window->Close();
  EXPECT_EQ(TextEntryHookWindow(), nullptr);
  EXPECT_FALSE(p.EditorIsOpen());
  window.reset();
  DestroyWindow(parent);
}

}  // namespace
}  // namespace kestin::framework
