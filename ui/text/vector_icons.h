#pragma once
// The editor's small symbols as vector paths at any scale: band-type curves, stereo
// placements, the power symbol, headphones, triangle and chevron. Each draws at once through
// the graphics object's current path and keeps no state.
// UI thread; allocates only when the graphics object's path grows.

#include <cstdint>

#include "framework/graphics/graphics.h"

namespace kestin::ui {

inline constexpr graphics::Color kIconHighlight{255, 214, 170, 85};      // #D6AA55
inline constexpr graphics::Color kPlacementOutline{255, 240, 217, 168};  // #F0D9A8

// The curve of a band type (Bell, Low Shelf, High Shelf, Low Cut, High Cut, Notch, Band Pass,
// Tilt as 0..7) in a 24 x 16 box at (x, y), scaled by s, stroked 1.8 s wide. Other values
// draw nothing.
void DrawBandTypeIcon(graphics::Graphics& g, int bandType, float x, float y, float s,
                      graphics::Color colour);
// Two overlapping circles; Left, Right, Mid and Side (1..4) highlight their parts, Stereo (0)
// only outlines. The Side lens is filled with the cut-out colour 0xRRGGBB.
void DrawPlacementIcon(graphics::Graphics& g, int placement, float x, float y, float s,
                       uint32_t cutOut);
void DrawPowerIcon(graphics::Graphics& g, float cx, float cy, float e, graphics::Color colour);
void DrawHeadphonesIcon(graphics::Graphics& g, float cx, float cy, float e, graphics::Color colour);
void DrawTriangleIcon(graphics::Graphics& g, float cx, float cy, float e, graphics::Color colour);
// Points down, or up with the flag (mirrored about y = cy).
void DrawChevron(graphics::Graphics& g, float cx, float cy, float a, float b, bool up,
                 graphics::Color colour, float lineWidth);

}  // namespace kestin::ui
