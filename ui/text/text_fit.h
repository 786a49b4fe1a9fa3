#pragma once
// Text that fits its box. Every text the editor draws in a box goes through here: it is
// measured, and where it does not fit the room it may take (the box less its padding and any
// chevron or icon beside it) it is drawn smaller, down to a floor size, and below that cut with
// "…". Text that fits is drawn exactly as it would be without the rule.
// UI thread; allocates the fitted string.

#include <functional>
#include <string>
#include <string_view>

#include "framework/graphics/graphics.h"
#include "framework/graphics/matrix.h"

namespace kestin::ui {

// The smallest size a fitted text is drawn at, as a share of the size it asks for.
inline constexpr float kTextFloorShare = 0.65f;
// Space kept clear between a box's edge and the text inside it, in logical units.
inline constexpr float kTextPadding = 3.0f;
// Space kept clear between a text's ink and a line or edge drawn next to it, in logical units.
inline constexpr float kTextClearance = 1.5f;

// r less d on its left and right.
inline graphics::Rect InsetSides(const graphics::Rect& r, float d) {
  return {r.L + d, r.T, r.R - d, r.B};
}

// The part of box (one line of text of em size em, aligned in box) inside the circle of the given
// radius about (cx, cy): as wide as the circle is at the line's ink (its cap height about the
// box's middle) farthest from the centre; no width when that lies outside the circle.
graphics::Rect RoomInCircle(const graphics::Rect& box, float em, float cx, float cy, float radius);

// The rows a line of text of em size em inks at most when aligned in box (vertically in the
// middle): capitals and figures, and brackets, accents and descenders where text has them.
void InkRows(const graphics::Rect& box, float em, float& top, float& bottom,
             std::string_view text = {});

// What fitting decided: the style (its size possibly smaller) and the text (possibly cut).
struct FittedText {
  graphics::Text style;
  std::string text;
  graphics::Rect bounds;  // where to draw it: the given bounds, or the room when it had to shrink
};

// Fits text into room. bounds is where the text is aligned when it fits as it is. When its
// extent there leaves the room across, it is aligned in the room instead; when its ink rows leave
// the room's rows it stays centred on the bounds' middle. Either way it is drawn at the largest
// size from the style's own down to floorShare of it at which it fits, and at that floor cut
// with "…" where it is still too wide.
FittedText FitText(const graphics::Graphics& g, const graphics::Text& style, std::string_view text,
                   const graphics::Rect& bounds, const graphics::Rect& room,
                   float floorShare = kTextFloorShare);

// Left and right edge of a fitted text as it is drawn (by its advances).
void FittedExtent(const graphics::Graphics& g, const FittedText& fit, float& left, float& right);

// FitText, then draws the result.
void DrawFittedText(graphics::Graphics& g, const graphics::Text& style, const char* text,
                    const graphics::Rect& bounds, const graphics::Rect& room,
                    const graphics::Blend* blend = nullptr, float floorShare = kTextFloorShare);
// Draws what FitText decided, with the room for the probe.
void DrawFitted(graphics::Graphics& g, const FittedText& fit, const graphics::Rect& room,
                const graphics::Blend* blend = nullptr);

// The same with the room equal to bounds.
inline void DrawFittedText(graphics::Graphics& g, const graphics::Text& style, const char* text,
                           const graphics::Rect& bounds, const graphics::Blend* blend = nullptr) {
  DrawFittedText(g, style, text, bounds, bounds, blend);
}

// The longest start of text that, followed by "…" and suffix, is at most width wide in style
// (cut at a UTF-8 character boundary); "…" + suffix alone when nothing fits.
std::string ElideToWidth(const graphics::Graphics& g, const graphics::Text& style,
                         std::string_view text, float width, std::string_view suffix = {});

// Where a radial line along angle (degrees clockwise from 12 o'clock) from radius from to radius
// to may start so that it crosses none of the boxes: past the farthest one it enters. A knob's
// pointer gives way to its texts so.
float RadialStartClearOf(float cx, float cy, float angle, float from, float to,
                         const graphics::Rect* boxes, int count);

// The rectangle a fitted text inks at most (its advances across, InkRows down).
graphics::Rect InkBox(const graphics::Graphics& g, const FittedText& fit);

// What a check of the drawn texts sees of each: the style, the text, the bounds it was aligned
// in, the room it had to stay inside and the canvas transform. Tests install a probe; it
// returns whether the text is drawn (so a check can render a frame without any text).
struct DrawnText {
  graphics::Text style;
  std::string text;
  graphics::Rect bounds;
  graphics::Rect room;
  graphics::Matrix matrix;
};
using DrawnTextProbe = std::function<bool(const DrawnText&)>;
// For texts drawn on the calling thread; an empty probe removes it.
void SetDrawnTextProbe(DrawnTextProbe probe);

// Called by the text step for every text, with the canvas transform: true when it is to be
// drawn (always, without a probe).
bool ProbeDrawnText(const graphics::Text& style, const char* text, const graphics::Rect& bounds,
                    const graphics::Matrix& matrix);

}  // namespace kestin::ui
