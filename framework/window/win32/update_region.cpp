#include "framework/window/win32/update_region.h"

#include <cmath>

#include "framework/window/editor_window.h"

namespace kestin::framework {

void AddUpdateRect(graphics::RectList& list, float left, float top, float right, float bottom,
                   float f) {
  list.Add(
      {std::floor(left / f), std::floor(top / f), std::ceil(right / f), std::ceil(bottom / f)});
}

void CollectUpdateRects(HRGN region, float f, graphics::RectList& list) {
  RECT box;
  const int kind = GetRgnBox(region, &box);
  if (kind == NULLREGION || kind == ERROR) return;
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

void PaintUpdateRegion(HWND hwnd, EditorWindow& window) {
  EditorGraphics* graphics = window.Graphics();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(hwnd, region, FALSE);
  if (graphics != nullptr) {
    graphics::RectList list;
    CollectUpdateRects(region, graphics->TotalScale(), list);
    if (list.Size() > 0) {
      // The graphics object snaps each rectangle to the device grid, drops and merges, and
      // draws every control clipped to each; only those rectangles reach the window.
      graphics->Draw(list);
      window.Present(graphics->LastDrawPass());
    }
  }
  ValidateRect(hwnd, nullptr);
  DeleteObject(region);
}

}  // namespace kestin::framework
