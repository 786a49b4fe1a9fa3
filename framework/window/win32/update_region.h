#pragma once
// Painting a Win32 editor window's update region: its rectangles (or its box when there are
// more than a region-data buffer of kRegionDataBytes holds) in logical units, drawn by the
// graphics object and presented rectangle by rectangle.
// The host's UI thread only; a paint allocates nothing of its own beyond the rectangle list.
#include <windows.h>

#include "framework/graphics/graphics.h"

namespace kestin::framework {

class EditorWindow;

// Region data of a header and up to 64 rectangles; a region with more is drawn as its box.
inline constexpr unsigned kRegionDataBytes = 1060;

// Logical rectangle of a device rectangle: left and top to the floor, right and bottom to the
// ceiling of the value divided by f (device pixels per logical unit), appended to list.
void AddUpdateRect(graphics::RectList& list, float left, float top, float right, float bottom,
                   float f);
// The logical rectangles of a region, as PaintUpdateRegion takes them.
void CollectUpdateRects(HRGN region, float f, graphics::RectList& list);
// Draws the window's update region through the editor window's graphics object, presents what
// was drawn and validates the whole window.
void PaintUpdateRegion(HWND hwnd, EditorWindow& window);

}  // namespace kestin::framework
