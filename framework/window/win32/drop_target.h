#pragma once
// The drop target of a Win32 editor window: a window procedure put in front of the window's
// own that hands the first dropped file to the control in the window's drop-target property.
// The procedure it replaced is kept in the drop-procedure property (window_properties.h; both
// names in wide characters).
// The host's UI thread only.
#include <windows.h>

#include "framework/editor/control.h"

namespace kestin::framework {

// DragQueryFileW's path, at most this many wide characters (longer paths are refused).
inline constexpr unsigned kMaxDropPathChars = 1024;
inline constexpr int kMaxDropPathBytes = 3072;

// WM_DROPFILES: the first file's path as UTF-8 to the drop target (when there is one and the
// path fits), the drop finished either way. WM_NCDESTROY: the previous procedure back and both
// properties removed. Every message goes on to the previous procedure.
LRESULT CALLBACK DropWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Makes target the drop target and puts DropWindowProc in place, unless the window already has
// the drop-procedure property. False when the procedure was not replaced.
bool InstallDropWindowProc(HWND window, Control* target);
// The previous procedure back (when DropWindowProc replaced one) and both properties removed.
void RestoreDropWindowProc(HWND window);

}  // namespace kestin::framework
