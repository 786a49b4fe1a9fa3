/*
 * Turns a window's DPI into a scale through a function found in user32 at run time. The lookup
 * fills a function-local static, so it runs once, on first use, and a missing function stays null.
 */
#include "framework/window/win32/dpi.h"

namespace kestin::framework {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

struct DpiLookup {
  GetDpiForWindowFn fn = nullptr;
  int lookups = 0;
};

DpiLookup& Dpi() {
  static DpiLookup lookup = [] {
    DpiLookup d;
    d.lookups = 1;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      d.fn = reinterpret_cast<GetDpiForWindowFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    }
    return d;
  }();
  return lookup;
}

}  // namespace

float WindowDpiScale(HWND window) {
  const DpiLookup& d = Dpi();
  if (d.fn == nullptr || window == nullptr) return 1.0f;
  const UINT dpi = d.fn(window);
  // 144 dpi gives 1.5; 0 means the call failed.
  if (dpi == 96 || dpi == 0) return 1.0f;
  return static_cast<float>(dpi) / 96.0f;
}

int DpiLookupCount() {
  return Dpi().lookups;
}

}  // namespace kestin::framework
