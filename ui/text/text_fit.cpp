#include "ui/text/text_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace kestin::ui {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";
// Device pixels a text aligned in its room keeps from the room's sides.
constexpr float kRealignedMargin = 1.5f;

// The room a fitting text is being drawn into, for the probe; empty outside DrawFittedText.
thread_local std::optional<graphics::Rect> currentRoom;
thread_local DrawnTextProbe probe;

float Width(const graphics::Graphics& g, const graphics::Text& style, std::string_view text) {
  return static_cast<float>(g.MeasureText(g.FontFor(style), text.data(), text.size()));
}

// Left edge of a text of width w aligned in bounds as the style says.
float LeftEdge(const graphics::Text& style, const graphics::Rect& bounds, float w) {
  switch (style.align) {
    case graphics::Align::kNear:
      return bounds.L;
    case graphics::Align::kFar:
      return bounds.R - w;
    case graphics::Align::kCenter:
    default:
      return bounds.MW() - w / 2.0f;
  }
}

void PopCharacter(std::string& s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

void InkRows(const graphics::Rect& box, float em, float& top, float& bottom,
             std::string_view text) {
  // Inter: ascent 0.969 em, descent 0.241 em, cap height 0.727 em; a middle-aligned line puts
  // its baseline 0.364 em below the box's middle, so capitals and figures run from 0.364 em
  // above the middle to the baseline. Brackets and accents reach higher, descenders lower.
  // Half a pixel more each way for the edge pixels.
  constexpr float kHalfCap = 0.364f, kAbove = 0.12f, kBelow = 0.25f;
  bool above = false, below = false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || std::string_view("([{|/\\$@)]}").find(c) != std::string_view::npos) {
      above = true;
      below = true;
    }
    if (std::string_view("gjpqy,;Q").find(c) != std::string_view::npos) below = true;
  }
  top = box.MH() - (kHalfCap + (above ? kAbove : 0.0f)) * em - 0.5f;
  bottom = box.MH() + (kHalfCap + (below ? kBelow : 0.0f)) * em + 0.5f;
}

graphics::Rect RoomInCircle(const graphics::Rect& box, float em, float cx, float cy, float radius) {
  float top = 0, bottom = 0;
  InkRows(box, em, top, bottom);
  const float d = std::max(std::fabs(top - cy), std::fabs(bottom - cy));
  const float half = d < radius ? std::sqrt(radius * radius - d * d) : 0.0f;
  const float l = std::max(box.L, cx - half), r = std::min(box.R, cx + half);
  return {l, box.T, std::max(l, r), box.B};
}

float RadialStartClearOf(float cx, float cy, float angle, float from, float to,
                         const graphics::Rect* boxes, int count) {
  const float rad = angle * 3.14159265358979f / 180.0f;
  const float dx = std::sin(rad), dy = -std::cos(rad);
  float start = from;
  for (int i = 0; i < count; ++i) {
    const graphics::Rect& b = boxes[i];
    // The stretch of the ray inside the box, slab by slab.
    float t0 = -1e9f, t1 = 1e9f;
    auto slab = [&](float origin, float d, float lo, float hi) {
      if (std::fabs(d) < 1e-6f) {
        if (origin < lo || origin > hi) t1 = -1e9f;
        return;
      }
      float u = (lo - origin) / d, v = (hi - origin) / d;
      if (u > v) std::swap(u, v);
      t0 = std::max(t0, u);
      t1 = std::min(t1, v);
    };
    slab(cx, dx, b.L, b.R);
    slab(cy, dy, b.T, b.B);
    if (t0 <= t1 && t1 > start && t0 < to) start = std::max(start, t1);
  }
  return start;
}

graphics::Rect InkBox(const graphics::Graphics& g, const FittedText& fit) {
  float left = 0, right = 0, top = 0, bottom = 0;
  FittedExtent(g, fit, left, right);
  InkRows(fit.bounds, fit.style.size, top, bottom, fit.text);
  return {left, top, right, bottom};
}

std::string ElideToWidth(const graphics::Graphics& g, const graphics::Text& style,
                         std::string_view text, float width, std::string_view suffix) {
  std::string kept(text);
  std::string tail = std::string(kEllipsis) + std::string(suffix);
  while (!kept.empty() && Width(g, style, kept + tail) > width) PopCharacter(kept);
  // A cut that ends in a space reads as a gap before the "…".
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept + tail;
}

FittedText FitText(const graphics::Graphics& g, const graphics::Text& style, std::string_view text,
                   const graphics::Rect& bounds, const graphics::Rect& room, float floorShare) {
  FittedText out{style, std::string(text), bounds};
  if (text.empty()) return out;
  if (std::fabs(std::fabs(style.angle) - 90.0f) < 0.01f) {
    // A quarter-turned text runs along the room's height, turned about the bounds' centre.
    const float cx = bounds.MW(), cy = bounds.MH();
    const float half = std::min(cy - room.T, room.B - cy);
    const graphics::Rect along{cx - half, -1e9f, cx + half, 1e9f};
    graphics::Text level = style;
    level.angle = 0.0f;
    FittedText turned = FitText(g, level, text, bounds, along, floorShare);
    turned.style.angle = style.angle;
    turned.bounds = bounds;  // it still turns about the same centre
    return turned;
  }
  constexpr float kEpsilon = 0.01f;
  const float w = Width(g, style, text);
  const float left = LeftEdge(style, bounds, w);
  float top = 0, bottom = 0;
  InkRows(bounds, style.size, top, bottom, text);
  // Glyphs land on whole device pixels and their edge pixels (and a capital's overhang) may
  // reach one device pixel past the advances: that much stays clear on each side, except on
  // the side the text is aligned to, where its bounds say where it starts.
  const float scale = g.TotalScale() > 0.0f ? g.TotalScale() : 1.0f;
  const float margin = 1.0f / scale;
  const float marginLeft = style.align == graphics::Align::kNear ? 0.0f : margin;
  const float marginRight = style.align == graphics::Align::kFar ? 0.0f : margin;
  const bool fitsAcross =
      left >= room.L + marginLeft - kEpsilon && left + w <= room.R - marginRight + kEpsilon;
  // The baseline lands on a whole device pixel too, and a figure's edge row below it.
  const bool fitsDown = top >= room.T + margin - kEpsilon && bottom <= room.B - margin + kEpsilon;
  if (fitsAcross && fitsDown) return out;

  const float roomWidth = std::max(0.0f, fitsAcross ? room.W() - marginLeft - marginRight
                                                    : room.W() - 2.0f * kRealignedMargin * margin);
  // Advances and ink rows grow linearly with the size (the rows about the bounds' middle), so
  // the size that fits follows from one measurement.
  float share = 1.0f;
  if (!fitsAcross) {
    // Aligned in the room now: clear of both of its sides.
    out.bounds = graphics::Rect{room.L + kRealignedMargin * margin, bounds.T,
                                room.R - kRealignedMargin * margin, bounds.B};
    share = w > 0.0f ? roomWidth / w : 1.0f;
  }
  if (!fitsDown) {
    // Rows that fit the room's height move into it; taller ones are centred in it and shrink.
    const float lo = room.T + margin, hi = room.B - margin;
    float dy = 0.0f;
    if (bottom - top <= hi - lo) {
      dy = top < lo ? lo - top : hi - bottom;
    } else {
      dy = 0.5f * (lo + hi) - 0.5f * (top + bottom);
      const float up = bounds.MH() - top - 0.5f, down = bottom - bounds.MH() - 0.5f;
      const float middle = bounds.MH() + dy;
      const float roomUp = middle - lo - 0.5f, roomDown = hi - middle - 0.5f;
      share = std::min({share, up > 0 ? roomUp / up : 1.0f, down > 0 ? roomDown / down : 1.0f});
    }
    out.bounds.T += dy;
    out.bounds.B += dy;
  }
  share = std::max(0.0f, share);
  if (share >= floorShare) {
    // Just under the share that fits, so that rounding cannot tip it over; moved or realigned
    // text that fits at its own size keeps it.
    if (share < 1.0f) out.style.size = style.size * share * 0.999f;
    return out;
  }
  out.style.size = style.size * floorShare;
  if (Width(g, out.style, text) > roomWidth) out.text = ElideToWidth(g, out.style, text, roomWidth);
  return out;
}

void FittedExtent(const graphics::Graphics& g, const FittedText& fit, float& left, float& right) {
  const float w = Width(g, fit.style, fit.text);
  left = LeftEdge(fit.style, fit.bounds, w);
  right = left + w;
}

void DrawFitted(graphics::Graphics& g, const FittedText& fit, const graphics::Rect& room,
                const graphics::Blend* blend) {
  if (fit.text.empty()) return;
  currentRoom = room;
  g.DrawText(fit.style, fit.text.c_str(), fit.bounds, blend);
  currentRoom.reset();
}

void DrawFittedText(graphics::Graphics& g, const graphics::Text& style, const char* text,
                    const graphics::Rect& bounds, const graphics::Rect& room,
                    const graphics::Blend* blend, float floorShare) {
  if (text == nullptr || *text == '\0') return;
  DrawFitted(g, FitText(g, style, text, bounds, room, floorShare), room, blend);
}

void SetDrawnTextProbe(DrawnTextProbe p) {
  probe = std::move(p);
}

bool ProbeDrawnText(const graphics::Text& style, const char* text, const graphics::Rect& bounds,
                    const graphics::Matrix& matrix) {
  if (!probe) return true;
  return probe(
      DrawnText{style, text != nullptr ? text : "", bounds, currentRoom.value_or(bounds), matrix});
}

}  // namespace kestin::ui
