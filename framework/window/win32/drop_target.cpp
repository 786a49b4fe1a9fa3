#include "framework/window/win32/drop_target.h"

#include <shellapi.h>

#include <string>

#include "framework/window/window_properties.h"

namespace kestin::framework {
namespace {

constexpr auto kDropProcName = Widened(kDropProcProperty);
constexpr auto kDropTargetName = Widened(kDropTargetProperty);

WNDPROC PreviousProc(HWND window) {
  return reinterpret_cast<WNDPROC>(GetPropW(window, kDropProcName.text));
}

// The first dropped file as UTF-8; false when there is none or its path does not fit.
bool FirstDroppedPath(HDROP drop, std::string& utf8) {
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  if (length == 0 || length >= kMaxDropPathChars) return false;
  wchar_t path[kMaxDropPathChars];
  if (DragQueryFileW(drop, 0, path, kMaxDropPathChars) != length) return false;
  char bytes[kMaxDropPathBytes];
  const int n = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), bytes,
                                    kMaxDropPathBytes, nullptr, nullptr);
  if (n <= 0) return false;
  utf8.assign(bytes, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

void RestoreDropWindowProc(HWND window) {
  WNDPROC previous = reinterpret_cast<WNDPROC>(RemovePropW(window, kDropProcName.text));
  if (previous != nullptr)
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  RemovePropW(window, kDropTargetName.text);
}

LRESULT CALLBACK DropWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = PreviousProc(window);
  if (msg == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    auto* target = reinterpret_cast<Control*>(GetPropW(window, kDropTargetName.text));
    std::string path;
    if (target != nullptr && FirstDroppedPath(drop, path)) target->OnDrop(path.c_str());
    DragFinish(drop);
    return 0;
  }
  if (msg == WM_NCDESTROY) RestoreDropWindowProc(window);
  return previous != nullptr ? CallWindowProcW(previous, window, msg, wParam, lParam)
                             : DefWindowProcW(window, msg, wParam, lParam);
}

bool InstallDropWindowProc(HWND window, Control* target) {
  if (window == nullptr) return false;
  // The target is always the new control: a second editor in a window that already has the
  // procedure must not leave it pointing at a control of a destroyed editor.
  SetPropW(window, kDropTargetName.text, reinterpret_cast<HANDLE>(target));
  if (GetPropW(window, kDropProcName.text) != nullptr) return false;
  SetPropW(window, kDropProcName.text,
           reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DropWindowProc));
  return true;
}

}  // namespace kestin::framework
