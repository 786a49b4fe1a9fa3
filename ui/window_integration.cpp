/*
 * Ties an editor's graphics object to its native window: display scale, dropped files and painting
 * of the update region. Three hooks drive it: the first sets the scale query, the second installs
 * the drop procedure and then the subclass, the third removes both in reverse order. A message
 * meets EditorSubclassProc first, which handles painting and passes the rest down to
 * DropWindowProc and on to the procedure saved before it. What belongs to one window is kept in
 * its properties and the subclass reference data.
 */
#include "ui/window_integration.h"

#include <cmath>
#include <string>
#include <vector>

#include "ui/window_scale.h"

#if defined(_WIN32)
#include <commctrl.h>
#include <shellapi.h>

#include "framework/window/win32_window.h"
#endif

namespace kestin::ui {

// Rounding outwards keeps every touched device pixel covered: at f = 1.5, device 10 to 20 becomes
// logical 6 to 14, which is device 9 to 21.
void AddUpdateRect(graphics::RectList& list, float left, float top, float right, float bottom,
                   float f) {
  list.Add(
      {std::floor(left / f), std::floor(top / f), std::ceil(right / f), std::ceil(bottom / f)});
}

#if !defined(_WIN32)

void UseWindowScale(framework::EditorGraphics&) {}

void AttachEditorSubclass(framework::EditorGraphics&) {}
void DetachWindowIntegration(framework::EditorGraphics&) {}
void InstallWindowIntegration() {}

#else

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// Looked up once per process, present or not: user32 is loaded in every process with windows,
// so no module reference is taken.
struct DpiLookup {
  GetDpiForWindowFn fn = nullptr;
  int lookups = 0;
};

DpiLookup& Dpi() {
  // The static initialiser runs on the first call only, so a missing function is not searched for
  // again.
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

WNDPROC PreviousProc(HWND window) {
  return reinterpret_cast<WNDPROC>(GetPropW(window, kDropProcProperty));
}

// RemovePropW returns the stored value as it removes it, so a second call finds null and leaves
// the window procedure alone.
void RestoreDropProc(HWND window) {
  WNDPROC previous = reinterpret_cast<WNDPROC>(RemovePropW(window, kDropProcProperty));
  if (previous != nullptr)
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  RemovePropW(window, kDropTargetProperty);
}

HWND WindowOf(framework::EditorGraphics& graphics) {
  framework::WindowHost* w = graphics.GetWindow();
  return w != nullptr ? static_cast<HWND>(w->NativeHandle()) : nullptr;
}

// The first dropped file as UTF-8; false when there is none or its path does not fit.
bool FirstDroppedPath(HDROP drop, std::string& utf8) {
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  // The length excludes the terminating zero, so 1023 characters is the longest path that fits the
  // buffer.
  if (length == 0 || length >= kMaxDropPathChars) return false;
  wchar_t path[kMaxDropPathChars];
  if (DragQueryFileW(drop, 0, path, kMaxDropPathChars) != length) return false;
  // UTF-8 needs at most three bytes per UTF-16 unit, so 1023 units take up to 3069 bytes and fit.
  char bytes[kMaxDropPathBytes];
  const int n = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), bytes,
                                    kMaxDropPathBytes, nullptr, nullptr);
  if (n <= 0) return false;
  utf8.assign(bytes, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

float GetWindowScale(HWND window) {
  const float o = TestScale();
  if (o > 0.0f) return o;
  const DpiLookup& d = Dpi();
  if (d.fn == nullptr) return 1.0f;
  const UINT dpi = d.fn(window);
  // 144 dpi gives 1.5; an answer of 0 must not become a scale of 0, because sizes are divided by
  // it.
  if (dpi == 96 || dpi == 0) return 1.0f;
  return static_cast<float>(dpi) / 96.0f;
}

int DpiLookupCount() {
  return Dpi().lookups;
}

void UseWindowScale(framework::EditorGraphics& graphics) {
  framework::EditorGraphics* g = &graphics;
  graphics.SetScaleQuery([g](float systemScale) {
    // The window is looked up at each query; while there is none, the system scale passed in is
    // used.
    HWND w = WindowOf(*g);
    return w != nullptr ? GetWindowScale(w) : systemScale;
  });
}

LRESULT CALLBACK DropWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Read before WM_NCDESTROY removes the property below, so that last message still reaches the
  // previous procedure.
  WNDPROC previous = PreviousProc(window);
  if (msg == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    auto* target = reinterpret_cast<framework::Control*>(GetPropW(window, kDropTargetProperty));
    std::string path;
    if (target != nullptr && FirstDroppedPath(drop, path)) target->OnDrop(path.c_str());
    // Frees the drop handle whether or not a target took the file.
    DragFinish(drop);
    return 0;
  }
  if (msg == WM_NCDESTROY) RestoreDropProc(window);
  return previous != nullptr ? CallWindowProcW(previous, window, msg, wParam, lParam)
                             : DefWindowProcW(window, msg, wParam, lParam);
}

bool InstallDropWindowProc(HWND window, framework::Control* target) {
  if (window == nullptr) return false;
  // The target is always the new browser: a second editor in a window that already has the
  // procedure must not leave it pointing at the browser of a destroyed editor.
  SetPropW(window, kDropTargetProperty, reinterpret_cast<HANDLE>(target));
  // The property marks the procedure as installed. Going on would save DropWindowProc as its own
  // predecessor, and forwarding a message would then never end.
  if (GetPropW(window, kDropProcProperty) != nullptr) return false;
  // Saved before the swap: afterwards the window would report DropWindowProc, and a message
  // arriving in between would find no previous procedure.
  SetPropW(window, kDropProcProperty,
           reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DropWindowProc));
  return true;
}

void CollectUpdateRects(HRGN region, float f, graphics::RectList& list) {
  RECT box;
  const int kind = GetRgnBox(region, &box);
  if (kind == NULLREGION || kind == ERROR) return;
  // Called without a buffer, GetRegionData returns the size it needs. A region that is too large,
  // or whose data cannot be read, falls through to its bounding box, which draws more but misses
  // nothing.
  if (kind == COMPLEXREGION && GetRegionData(region, 0, nullptr) <= kRegionDataBytes) {
    alignas(RGNDATA) unsigned char buffer[kRegionDataBytes];
    auto* data = reinterpret_cast<RGNDATA*>(buffer);
    if (GetRegionData(region, kRegionDataBytes, data) != 0) {
      const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
      for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        AddUpdateRect(list, static_cast<float>(r[i].left), static_cast<float>(r[i].top),
                      static_cast<float>(r[i].right), static_cast<float>(r[i].bottom), f);
      }
      return;
    }
  }
  AddUpdateRect(list, static_cast<float>(box.left), static_cast<float>(box.top),
                static_cast<float>(box.right), static_cast<float>(box.bottom), f);
}

void PaintUpdateRegion(HWND window, framework::EditorGraphics& graphics) {
  const float f = graphics.TotalScale();
  // GetUpdateRgn needs an existing region to fill, hence the empty one; it is owned here and
  // deleted at the end.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(window, region, FALSE);
  graphics::RectList list;
  CollectUpdateRects(region, f, list);
  if (list.Size() > 0) {
    // The graphics object snaps each rectangle to the device grid, drops and merges, and draws
    // every control clipped to each.
    graphics.Draw(list);
    framework::PresentEditorFrame(graphics, window);
  }
  // Runs even when nothing was drawn, since Windows keeps sending WM_PAINT while an update region
  // remains. The region has to be read before this clears it.
  ValidateRect(window, nullptr);
  DeleteObject(region);
}

LRESULT CALLBACK EditorSubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR refData) {
  if (msg == WM_PAINT) {
    PaintUpdateRegion(window, *reinterpret_cast<framework::EditorGraphics*>(refData));
    return 0;
  }
  // A subclass must be gone before its window is; the message still travels on down the chain.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(window, &EditorSubclassProc, id);
  return DefSubclassProc(window, msg, wParam, lParam);
}

void AttachEditorSubclass(framework::EditorGraphics& graphics) {
  HWND w = WindowOf(graphics);
  if (w != nullptr)
    SetWindowSubclass(w, &EditorSubclassProc, kEditorSubclassId,
                      reinterpret_cast<DWORD_PTR>(&graphics));
}

void DetachWindowIntegration(framework::EditorGraphics& graphics) {
  HWND w = WindowOf(graphics);
  if (w == nullptr) return;
  // The subclass sits above the drop procedure: it comes off before the procedure is restored,
  // or restoring would cut it out of the chain while it is still installed.
  RemoveWindowSubclass(w, &EditorSubclassProc, kEditorSubclassId);
  RestoreDropProc(w);
  RemovePropA(w, kFramesProperty);
}

void InstallWindowIntegration() {
  framework::Win32WindowHooks hooks;
  hooks.created = [](framework::EditorGraphics& g, HWND) { UseWindowScale(g); };
  hooks.opened = [](framework::EditorGraphics& g, HWND window) {
    constexpr int kPresetBrowserTag = 3;
    if (framework::Control* browser = g.GetControlWithTag(kPresetBrowserTag))
      InstallDropWindowProc(window, browser);
    // Attached after the drop procedure so that it sits on top, the order DetachWindowIntegration
    // relies on. Without a preset browser only this part is installed.
    AttachEditorSubclass(g);
  };
  hooks.closing = [](framework::EditorGraphics& g, HWND) { DetachWindowIntegration(g); };
  framework::SetWin32WindowHooks(hooks);
}

#endif

}  // namespace kestin::ui
