#pragma once
// The editor's own text drawing: the graphics object's text step ends here.
// UI thread; allocates the glyph arrays per call and glyph images on cache misses.

#include <cstddef>

#include "framework/graphics/canvas.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/typeface.h"

namespace kestin::ui {

// The text step: font and baseline origin from the style's font, size and alignments within
// bounds; rotation by the style's angle about the bounds' centre; the foreground colour with
// its alpha times the blend's weight. A style naming no loaded font draws nothing.
void DrawTextHook(graphics::Graphics& g, const graphics::Text& style, const char* str,
                  const graphics::Rect& bounds, const graphics::Blend* blend);

// Draws `length` bytes of UTF-8 with the first glyph's origin at (x, y) in the canvas's
// current coordinates. Under an equal positive scale plus translation every glyph is snapped
// to whole device pixels and drawn from the glyph image cache; otherwise its outline is filled.
void DrawTextRun(graphics::Canvas& canvas, const char* str, std::size_t length, double x, double y,
                 const graphics::Font& font, const graphics::Paint& paint);

// Nearest whole number, halves away from zero.
double RoundHalfAway(double v);

}  // namespace kestin::ui
