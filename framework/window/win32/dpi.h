#pragma once
// The display scale the system gives a Win32 window: its DPI / 96, from GetDpiForWindow, which
// is looked up once per process, present or not (user32 is loaded in every process with
// windows, so no module reference is taken).
// UI threads; nothing here allocates.
#include <windows.h>

namespace kestin::framework {

// 1.0 at 96 dpi, without GetDpiForWindow or without an answer.
float WindowDpiScale(HWND window);
// For tests: how many times the GetDpiForWindow lookup ran in this process (at most once).
int DpiLookupCount();

}  // namespace kestin::framework
