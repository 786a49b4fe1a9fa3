/*
 * Turns shapes, images and text measurements given in logical units into calls on one canvas,
 * which paints into the pixel buffer kept beside it. BeginFrame, SetDrawRegion and LimitDrawRegion
 * choose the device pixels that may change, set the scale from logical units to pixels and drop
 * the current path, so they come before building a path. PathStroke and PathFill consume that
 * current path, while the one-call shapes build theirs in a separate scratch path and leave it
 * alone. Text is measured and placed here from font metrics, but drawing it is handed to a hook.
 * Rectangle helpers and the font and bitmap tables complete the code.
 */
#include "framework/graphics/graphics.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/det_math.h"
#include "framework/graphics/png_image.h"

namespace kestin::graphics {
namespace {

// Rounds up so that a partly used last pixel still gets storage: 101 at scale 1.25 is 126.25 and
// gives 127. The small deduction keeps rounding noise just above a whole number from adding a
// pixel, and a negative size becomes 0.
int DeviceSize(int logical, float scale) {
  return std::max(0, static_cast<int>(std::ceil(logical * static_cast<double>(scale) - 1e-6)));
}

}  // namespace

// Rectangles that are apart or only touch would give crossed or zero-width edges; such results all
// become the default Rect.
Rect Rect::Intersect(const Rect& o) const {
  const Rect r{std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B)};
  return r.HasArea() ? r : Rect{};
}

// An empty operand is skipped, not merged, because its coordinates would otherwise stretch the
// result towards a place nothing covers. Bounds relies on this when it starts from a default Rect.
Rect Rect::Union(const Rect& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return {std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B)};
}

// Snaps outwards, so the result covers the input. With s = 2, a left edge of 1.3 becomes 1.0 and a
// right edge of 3.2 becomes 3.5. The scale must not be zero.
Rect Rect::SnappedToGrid(float s) const {
  // The grid step in double precision, so that v * s / s lands back on the same pixel edge.
  const float inv = static_cast<float>(1.0 / static_cast<double>(s));
  return {std::floor(L * s) * inv, std::floor(T * s) * inv, std::ceil(R * s) * inv,
          std::ceil(B * s) * inv};
}

void RectList::Add(const Rect& r) {
  if (r.HasArea()) rects_.push_back(r);
}

Rect RectList::Bounds() const {
  Rect b;
  for (const Rect& r : rects_) b = b.Union(r);
  return b;
}

// Merges only where the union covers exactly the same area: (0,0,10,5) and (10,0,20,5) become
// (0,0,20,5), but (0,0,10,5) and (5,0,15,5) both stay, so the list may still overlap. Every change
// removes one rectangle, which guarantees an end.
void RectList::Optimize() {
  // Repeat until stable: drop contained rectangles, merge pairs that share a whole edge.
  bool changed = true;
  while (changed) {
    changed = false;
    // Both loops stop after a change, since erasing shifts the elements and leaves the references
    // and indices stale; the scan then starts again from the front.
    for (std::size_t i = 0; i < rects_.size() && !changed; ++i) {
      for (std::size_t j = 0; j < rects_.size() && !changed; ++j) {
        if (i == j) continue;
        Rect& a = rects_[i];
        const Rect& b = rects_[j];
        if (a.Contains(b)) {
          rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
          changed = true;
        } else if (a.T == b.T && a.B == b.B && (a.R == b.L || a.L == b.R)) {
          // The union is stored before the erase, because erasing an element ahead of a would
          // leave a referring to another rectangle.
          a = a.Union(b);
          rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
          changed = true;
        } else if (a.L == b.L && a.R == b.R && (a.B == b.T || a.T == b.B)) {
          a = a.Union(b);
          rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
          changed = true;
        }
      }
    }
  }
}

// The canvas keeps a pointer to pixels_, so the buffer has to outlive it and stay at the same
// address.
Graphics::Graphics(int width, int height, float drawScale, float screenScale)
    : width_(width),
      height_(height),
      drawScale_(drawScale),
      screenScale_(screenScale),
      pixels_(DeviceSize(width, drawScale * screenScale),
              DeviceSize(height, drawScale * screenScale)),
      canvas_(pixels_) {
  BeginFrame();
}

void Graphics::Resize(int width, int height, float drawScale) {
  width_ = width;
  height_ = height;
  drawScale_ = drawScale;
  pixels_.Resize(DeviceSize(width_, TotalScale()), DeviceSize(height_, TotalScale()));
  // The canvas region still describes the old buffer size until this resets it.
  BeginFrame();
}

// Goes through Resize because the pixel count depends on the screen scale; the logical size stays
// the same.
void Graphics::SetScreenScale(float scale) {
  screenScale_ = scale;
  Resize(width_, height_, drawScale_);
}

// Without a dirty rectangle the whole buffer is open to drawing. Otherwise its edges move outwards
// to whole pixels, so that pixels it only partly covers are repainted too.
void Graphics::BeginFrame(const Rect* dirty) {
  if (dirty == nullptr) {
    canvas_.ResetRegion();
  } else {
    const double s = TotalScale();
    canvas_.SetRegion(
        {static_cast<int>(std::floor(dirty->L * s)), static_cast<int>(std::floor(dirty->T * s)),
         static_cast<int>(std::ceil(dirty->R * s)), static_cast<int>(std::ceil(dirty->B * s))});
  }
  // Follows the region call, which resets the canvas state stack.
  canvas_.SetMatrix(Matrix::Scaling(TotalScale(), TotalScale()));
  path_.Clear();
}

// Replaces the region outright, so it can also widen it, unlike LimitDrawRegion.
void Graphics::SetDrawRegion(const Rect& r) {
  const double s = TotalScale();
  canvas_.SetRegion(
      {static_cast<int>(std::floor(r.L * s - 1e-6)), static_cast<int>(std::floor(r.T * s - 1e-6)),
       static_cast<int>(std::ceil(r.R * s - 1e-6)), static_cast<int>(std::ceil(r.B * s - 1e-6))});
  canvas_.SetMatrix(Matrix::Scaling(s, s));
  path_.Clear();
}

// Rounds inwards, keeping only pixels that lie wholly inside r: at scale 1, edges 1.5 and 4.5 give
// 2 to 4. A span of 1.2 to 1.8 would give 2 to 1, so crossed results become the default IntRect.
IntRect InnerPixels(const Rect& r, double scale) {
  const IntRect inner{
      static_cast<int>(std::ceil(r.L * scale)), static_cast<int>(std::ceil(r.T * scale)),
      static_cast<int>(std::floor(r.R * scale)), static_cast<int>(std::floor(r.B * scale))};
  return inner.Empty() ? IntRect{} : inner;
}

// Intersects with the region in force, so repeated calls can only shrink it.
void Graphics::LimitDrawRegion(const IntRect& device) {
  const double s = TotalScale();
  canvas_.SetRegion(canvas_.Region().Intersect(device));
  canvas_.SetMatrix(Matrix::Scaling(s, s));
  path_.Clear();
}

// Canvas clips intersect with earlier ones, so the old clip is dropped first to make r replace it.
// An empty r leaves just the region as the limit.
void Graphics::PathClipRegion(const Rect& r) {
  canvas_.ResetClip();
  if (!r.Empty()) canvas_.ClipRect(r.L, r.T, r.W(), r.H());
}

bool Graphics::LoadFont(std::string_view id, const void* data, std::size_t size) {
  std::shared_ptr<Typeface> face = Typeface::FromMemory(data, size);
  // A failed load leaves any font already stored under this id in place.
  if (!face) return false;
  fonts_[std::string(id)] = std::move(face);
  return true;
}

std::shared_ptr<const Typeface> Graphics::FindFont(std::string_view id) const {
  const auto it = fonts_.find(id);
  return it == fonts_.end() ? nullptr : it->second;
}

bool Graphics::LoadBitmap(std::string_view name, const void* data, std::size_t size) {
  // Decoding into a local keeps a bitmap stored under the same name intact when the data is bad.
  Bitmap b;
  if (!DecodePng(data, size, b)) return false;
  bitmaps_[std::string(name)] = std::move(b);
  return true;
}

// The pointer leads into the table itself, so loading the same name again changes the image behind
// it.
const Bitmap* Graphics::FindBitmap(std::string_view name) const {
  const auto it = bitmaps_.find(name);
  return it == bitmaps_.end() ? nullptr : &it->second;
}

// The blend multiplies the paint's own weight: 0.5 with a blend of 0.5 gives 0.25. A blend weight
// above 1 counts as 1, and no blend leaves the paint as it is.
Paint Graphics::Weighted(const Paint& p, const Blend* blend) const {
  Paint out = p;
  if (blend != nullptr) out.weight *= std::clamp(blend->weight, 0.0f, 1.0f);
  return out;
}

void Graphics::PathStroke(const Paint& pattern, float thickness, const StrokeOptions& options,
                          const Blend* blend) {
  // A kept record: assigning the dashes reuses its storage.
  StrokeStyle& s = strokeStyle_;
  // Every field is assigned, since DrawDottedLine shares this record and its values would
  // otherwise carry over.
  s.width = thickness;
  s.join = options.join;
  s.cap = options.cap;
  s.miterLimit = options.miterLimit;
  s.dashes = options.dashes;
  s.dashOffset = options.dashOffset;
  canvas_.StrokePath(path_, s, Weighted(pattern, blend));
  // Preserve keeps the path for a further call, such as a stroke after a fill.
  if (!options.preserve) path_.Clear();
}

void Graphics::PathFill(const Paint& pattern, const FillOptions& options, const Blend* blend) {
  canvas_.FillPath(path_, Weighted(pattern, blend), options.rule);
  if (!options.preserve) path_.Clear();
}

void Graphics::FillRect(Color c, const Rect& r, const Blend* blend) {
  scratch_.Clear();
  scratch_.AddRect(r.L, r.T, r.W(), r.H());
  canvas_.FillPath(scratch_, Weighted(Paint::Solid(c), blend));
}

void Graphics::FillRoundRect(Color c, const Rect& r, float radius, const Blend* blend) {
  scratch_.Clear();
  scratch_.AddRoundRect(r.L, r.T, r.W(), r.H(), radius);
  canvas_.FillPath(scratch_, Weighted(Paint::Solid(c), blend));
}

void Graphics::FillCircle(Color c, float cx, float cy, float r, const Blend* blend) {
  scratch_.Clear();
  scratch_.AddCircle(cx, cy, r);
  canvas_.FillPath(scratch_, Weighted(Paint::Solid(c), blend));
}

void Graphics::DrawCircle(Color c, float cx, float cy, float r, const Blend* blend,
                          float thickness) {
  scratch_.Clear();
  scratch_.AddCircle(cx, cy, r);
  // A fresh style, so dashes left in strokeStyle_ cannot reach this outline.
  StrokeStyle s;
  s.width = thickness;
  canvas_.StrokePath(scratch_, s, Weighted(Paint::Solid(c), blend));
}

void Graphics::DrawLine(Color c, float x1, float y1, float x2, float y2, const Blend* blend,
                        float thickness) {
  scratch_.Clear();
  scratch_.MoveTo(x1, y1);
  scratch_.LineTo(x2, y2);
  StrokeStyle s;
  s.width = thickness;
  canvas_.StrokePath(scratch_, s, Weighted(Paint::Solid(c), blend));
}

void Graphics::DrawRect(Color c, const Rect& r, const Blend* blend, float thickness) {
  scratch_.Clear();
  scratch_.AddRect(r.L, r.T, r.W(), r.H());
  StrokeStyle s;
  s.width = thickness;
  canvas_.StrokePath(scratch_, s, Weighted(Paint::Solid(c), blend));
}

void Graphics::DrawRoundRect(Color c, const Rect& r, float radius, const Blend* blend,
                             float thickness) {
  scratch_.Clear();
  scratch_.AddRoundRect(r.L, r.T, r.W(), r.H(), radius);
  StrokeStyle s;
  s.width = thickness;
  canvas_.StrokePath(scratch_, s, Weighted(Paint::Solid(c), blend));
}

void Graphics::DrawArc(Color c, float cx, float cy, float r, float a1, float a2, const Blend* blend,
                       float thickness) {
  scratch_.Clear();
  scratch_.Arc(cx, cy, r, a1, a2);
  StrokeStyle s;
  s.width = thickness;
  canvas_.StrokePath(scratch_, s, Weighted(Paint::Solid(c), blend));
}

// Angle 0 points up and angles grow clockwise, as y runs downwards. From centre (50,50) with radii
// 10 and 20, 90 degrees gives a line from (60,50) to (70,50).
void Graphics::DrawRadialLine(Color c, float cx, float cy, float angle, float r1, float r2,
                              const Blend* blend, float thickness) {
  double sn, cs;
  SinCos(DegreesToRadians(angle), sn, cs);
  DrawLine(c, static_cast<float>(cx + r1 * sn), static_cast<float>(cy - r1 * cs),
           static_cast<float>(cx + r2 * sn), static_cast<float>(cy - r2 * cs), blend, thickness);
}

void Graphics::DrawDottedLine(Color c, float x1, float y1, float x2, float y2, const Blend* blend,
                              float thickness, float dashLength) {
  scratch_.Clear();
  scratch_.MoveTo(x1, y1);
  scratch_.LineTo(x2, y2);
  StrokeStyle& s = strokeStyle_;  // kept: its dash storage is reused
  s.width = thickness;
  s.join = LineJoin::kMiter;
  s.cap = LineCap::kButt;
  s.miterLimit = 10.0;
  // Two equal entries make dashes and gaps the same length.
  s.dashes.assign(2, dashLength);
  s.dashOffset = 0.0;
  canvas_.StrokePath(scratch_, s, Weighted(Paint::Solid(c), blend));
}

void Graphics::FillTriangle(Color c, float x1, float y1, float x2, float y2, float x3, float y3,
                            const Blend* blend) {
  scratch_.Clear();
  scratch_.MoveTo(x1, y1);
  scratch_.LineTo(x2, y2);
  scratch_.LineTo(x3, y3);
  scratch_.Close();
  // The default non-zero rule fills the triangle whichever way its corners run.
  canvas_.FillPath(scratch_, Weighted(Paint::Solid(c), blend));
}

void Graphics::DrawBitmap(const Bitmap& bitmap, const Rect& dest, const Blend* blend,
                          Sampling sampling) {
  canvas_.DrawImageRect(bitmap, dest.L, dest.T, dest.W(), dest.H(), sampling,
                        blend ? std::clamp(blend->weight, 0.0f, 1.0f) : 1.0);
}

void Graphics::DrawText(const Text& style, const char* str, const Rect& bounds,
                        const Blend* blend) {
  // Without a hook or a string nothing is drawn.
  if (textHook_ != nullptr && str != nullptr) textHook_(*this, style, str, bounds, blend);
}

// An unknown id yields a Font without a typeface, which the measuring methods treat as zero width
// and height.
Font Graphics::FontFor(const Text& style) const {
  // The id is a fixed array that might lack its terminating zero.
  std::size_t n = 0;
  while (n < Text::kFontIdCapacity && style.fontId[n] != 0) ++n;
  return {FindFont(std::string_view(style.fontId, n)), style.size};
}

// Sums plain glyph advances in font units and scales once at the end; length counts bytes of
// UTF-8. Though const, it overwrites the shared glyphs_ buffer, so calls on one object must not
// run at the same time.
double Graphics::MeasureText(const Font& font, const char* str, std::size_t length) const {
  if (!font.typeface || str == nullptr) return 0.0;
  Utf8ToGlyphs(*font.typeface, str, length, glyphs_);
  double units = 0.0;
  for (uint16_t g : glyphs_) units += font.typeface->AdvanceUnits(g);
  return units * font.typeface->ScaleForSize(font.size);
}

// bounds is the layout box on entry and the text's own box on return, so callers needing the
// former must copy it. Far-aligned text 40 wide in a box ending at 100 returns 60 to 100; wider
// text simply extends past the box.
float Graphics::MeasureText(const Text& style, const char* str, Rect& bounds) const {
  const Font font = FontFor(style);
  const double width = MeasureText(font, str, str ? std::char_traits<char>::length(str) : 0);
  double ascent = 0, descent = 0, gap = 0;
  if (font.typeface) font.typeface->VerticalMetrics(font.size, ascent, descent, gap);
  const double height = ascent + descent;
  double x = bounds.L, y = bounds.T;
  switch (style.align) {
    case Align::kNear:
      break;
    case Align::kCenter:
      x = bounds.MW() - width / 2.0;
      break;
    case Align::kFar:
      x = bounds.R - width;
      break;
  }
  switch (style.valign) {
    case VAlign::kTop:
      break;
    case VAlign::kMiddle:
      y = bounds.MH() - height / 2.0;
      break;
    case VAlign::kBottom:
      y = bounds.B - height;
      break;
  }
  bounds = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
            static_cast<float>(y + height)};
  return static_cast<float>(width);
}

// Gives the baseline start, not the top-left corner that MeasureText reports.
void Graphics::TextOrigin(const Text& style, const Font& font, const char* str, const Rect& bounds,
                          double& x, double& y) const {
  const double width = MeasureText(font, str, str ? std::char_traits<char>::length(str) : 0);
  double ascent = 0, descent = 0, gap = 0;
  if (font.typeface) font.typeface->VerticalMetrics(font.size, ascent, descent, gap);
  switch (style.align) {
    case Align::kNear:
      x = bounds.L;
      break;
    case Align::kCenter:
      x = bounds.MW() - width / 2.0;
      break;
    case Align::kFar:
      x = bounds.R - width;
      break;
  }
  switch (style.valign) {
    case VAlign::kTop:
      y = bounds.T + ascent;
      break;
    case VAlign::kMiddle:
      // Equals the centred box's top plus the ascent: with ascent 12, descent 4 and middle 50, the
      // top is 42 and the baseline 54.
      y = bounds.MH() + (ascent - descent) / 2.0;
      break;
    case VAlign::kBottom:
      y = bounds.B - descent;
      break;
  }
}

}  // namespace kestin::graphics
