// The editor's window integration on Windows, piece by piece: update regions as rectangles,
// the scale lookup, dropped files, the order in which the procedures come off, and the
// text-entry keyboard hook. Tests that need a window skip when the system gives none (Wine
// without an X display).
// windows.h must come first.
#include <windows.h>
// The shell and common-control headers need it.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "framework/editor/editor_graphics.h"
#include "ui/text_entry_hook.h"
#include "ui/window_integration.h"
#include "ui/window_scale.h"

namespace kestin::ui {
namespace {

class DropRecorder final : public framework::Control {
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

TEST(WindowScale, LookedUpOnceAndOverridden) {
  for (int i = 0; i < 100; ++i) GetWindowScale(nullptr);
  EXPECT_EQ(DpiLookupCount(), 1);
  SetTestScale(2.0f);
  EXPECT_EQ(GetWindowScale(nullptr), 2.0f);
  SetTestScale(0.0f);
  const float system = GetWindowScale(nullptr);
  EXPECT_GE(system, 1.0f);
  SetTestScale(-1.0f);
  EXPECT_EQ(GetWindowScale(nullptr), system);
  EXPECT_EQ(DpiLookupCount(), 1);
}

TEST(DropWindow, OnlyTheFirstFileOfAFittingPathReachesTheTarget) {
  HWND w = MakeWindow();
  if (w == nullptr) GTEST_SKIP() << "no display";
  DropRecorder target;
  ASSERT_TRUE(InstallDropWindowProc(w, &target));
  EXPECT_FALSE(InstallDropWindowProc(w, &target)) << "a second install changes nothing";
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
  RemovePropW(w, kDropTargetProperty);
  SendMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:\\d.kpreset"})), 0);
  EXPECT_EQ(target.paths.size(), 2u);
  DestroyWindow(w);
}

// GetWindowSubclass is not in the cross toolchain's import library: looked up at run time.
BOOL HasSubclass(HWND w, DWORD_PTR* ref) {
  using Fn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR*);
  HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
  FARPROC p = comctl ? GetProcAddress(comctl, "GetWindowSubclass") : nullptr;
  if (p == nullptr && comctl) p = GetProcAddress(comctl, MAKEINTRESOURCEA(411));
  if (p == nullptr) return FALSE;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(p))(w, &EditorSubclassProc, kEditorSubclassId,
                                                          ref);
}

// What a window host needs for the graphics object to find its window.
class HwndHost final : public framework::WindowHost {
 public:
  explicit HwndHost(HWND w) : hwnd(w) {}
  void SetWindowSize(int, int) override {}
  bool OpenURL(const char*) override { return false; }
  void SetProperty(const char*, intptr_t) override {}
  bool GetProperty(const char*, intptr_t&) const override { return false; }
  void RemoveProperty(const char*) override {}
  void* NativeHandle() const override { return hwnd; }
  HWND hwnd;
};

TEST(WindowProcedures, SubclassComesOffBeforeTheProcedureIsRestored) {
  HWND w = MakeWindow();
  if (w == nullptr) GTEST_SKIP() << "no display";
  const LONG_PTR original = GetWindowLongPtrW(w, GWLP_WNDPROC);
  DropRecorder target;
  framework::EditorGraphics g(nullptr, 800, 450, 60, 1.0f);
  HwndHost host(w);
  g.SetWindow(&host);
  ASSERT_TRUE(InstallDropWindowProc(w, &target));
  AttachEditorSubclass(g);
  DWORD_PTR ref = 0;
  ASSERT_TRUE(HasSubclass(w, &ref));
  EXPECT_EQ(ref, reinterpret_cast<DWORD_PTR>(&g));
  DetachWindowIntegration(g);
  EXPECT_FALSE(HasSubclass(w, &ref));
  // The window is back on its own procedure, not on one the subclass chain kept.
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), original);
  EXPECT_EQ(GetPropW(w, kDropProcProperty), nullptr);
  EXPECT_EQ(GetPropW(w, kDropTargetProperty), nullptr);
  g.SetWindow(nullptr);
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
  InstallTextEntryHook(&owner, reinterpret_cast<void*>(static_cast<intptr_t>(0x1234)));
  EXPECT_EQ(TextEntryHookWindow(), nullptr);
  RemoveTextEntryHook(&owner);
}

}  // namespace
}  // namespace kestin::ui
