#pragma once
// The graphics object the editor's controls draw through: logical coordinates (device pixels
// are logical units x draw scale x screen scale), a current path with fill and stroke, shapes,
// bitmaps and fonts loaded from memory by name, and text drawn through an installable hook.
// It owns the pixel buffer and its canvas; the window layer presents the pixels.
// UI thread; allocates when the buffer is resized, a font or bitmap is loaded, or a path or
// cache grows.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/graphics/bitmap.h"
#include "framework/graphics/canvas.h"
#include "framework/graphics/color.h"
#include "framework/graphics/paint.h"
#include "framework/graphics/path.h"
#include "framework/graphics/stroker.h"
#include "framework/graphics/typeface.h"

namespace kestin::graphics {

// A rectangle in logical units: left, top, right, bottom.
struct Rect {
  float L = 0, T = 0, R = 0, B = 0;
  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }  // all four zero
  bool HasArea() const { return R > L && B > T; }
  bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool Contains(const Rect& o) const { return o.L >= L && o.T >= T && o.R <= R && o.B <= B; }
  bool Intersects(const Rect& o) const { return o.L < R && o.R > L && o.T < B && o.B > T; }
  // The overlap, or the all-zero rectangle when there is none.
  Rect Intersect(const Rect& o) const;
  // The bounding rectangle; an all-zero rectangle on either side is ignored.
  Rect Union(const Rect& o) const;
  Rect GetPadded(float d) const { return {L - d, T - d, R + d, B + d}; }
  // Left and top to the floor, right and bottom to the ceiling of the device grid of scale s.
  Rect SnappedToGrid(float s) const;
  bool operator==(const Rect&) const = default;
};

// The device pixels lying wholly inside r at the given scale.
IntRect InnerPixels(const Rect& r, double scale);

// A list of dirty rectangles, simplified before a draw pass: rectangles that lie inside others
// are dropped and rectangles that share a whole edge are merged.
class RectList {
 public:
  void Clear() { rects_.clear(); }
  void Add(const Rect& r);  // rectangles without area are ignored
  int Size() const { return static_cast<int>(rects_.size()); }
  const Rect& Get(int i) const { return rects_[static_cast<std::size_t>(i)]; }
  Rect Bounds() const;
  void Optimize();
  auto begin() const { return rects_.begin(); }
  auto end() const { return rects_.end(); }

 private:
  std::vector<Rect> rects_;
};

enum class Align { kNear = 0, kCenter = 1, kFar = 2 };
enum class VAlign { kTop = 0, kMiddle = 1, kBottom = 2 };

// The text record.
struct Text {
  static constexpr std::size_t kFontIdCapacity = 64;  // 63 characters and the zero
  char fontId[kFontIdCapacity] = "Roboto-Regular";
  float size = 14.0f;  // em size in logical units
  Color fgColor{255, 0, 0, 0};
  Color textEntryBgColor{255, 255, 255, 255};
  Color textEntryFgColor{255, 0, 0, 0};
  float angle = 0.0f;  // degrees, clockwise
  Align align = Align::kCenter;
  VAlign valign = VAlign::kMiddle;
};

// A weight multiplying the alpha of what is drawn.
struct Blend {
  float weight = 1.0f;
};

struct StrokeOptions {
  LineJoin join = LineJoin::kMiter;
  LineCap cap = LineCap::kButt;
  float miterLimit = 10.0f;
  std::vector<double> dashes;  // empty: solid
  double dashOffset = 0.0;
  bool preserve = false;  // keep the path after stroking
};

struct FillOptions {
  FillRule rule = FillRule::kNonZero;
  bool preserve = false;
};

class Graphics;
// Draws one string of `text` style inside `bounds`.
using TextHook = void (*)(Graphics& g, const Text& style, const char* str, const Rect& bounds,
                          const Blend* blend);

class Graphics {
 public:
  Graphics(int width, int height, float drawScale = 1.0f, float screenScale = 1.0f);

  // Logical size and scales; the pixel buffer follows (device size rounded up).
  void Resize(int width, int height, float drawScale);
  void SetScreenScale(float scale);
  int Width() const { return width_; }
  int Height() const { return height_; }
  float GetDrawScale() const { return drawScale_; }
  float GetScreenScale() const { return screenScale_; }
  float TotalScale() const { return drawScale_ * screenScale_; }

  Bitmap& Pixels() { return pixels_; }
  Canvas& GetCanvas() { return canvas_; }

  // Starts drawing a frame limited to the logical rectangle (rounded out to device pixels), or
  // the whole buffer; resets the transform to the total scale and clears the path.
  void BeginFrame(const Rect* dirty = nullptr);
  // Limits drawing to the device pixels of a logical rectangle (rounded out) within the
  // buffer, resetting the transform to the total scale, the clips and the path.
  void SetDrawRegion(const Rect& r);
  // Narrows the current region to device pixels (same transform, clips and path reset).
  void LimitDrawRegion(const IntRect& device);

  // Fonts and bitmaps from memory, by name. A second load of a name replaces the first.
  bool LoadFont(std::string_view id, const void* data, std::size_t size);
  std::shared_ptr<const Typeface> FindFont(std::string_view id) const;
  bool LoadBitmap(std::string_view name, const void* data, std::size_t size);
  const Bitmap* FindBitmap(std::string_view name) const;

  // The current path, logical coordinates, arcs in degrees clockwise from 12 o'clock.
  void PathClear() { path_.Clear(); }
  void PathMoveTo(float x, float y) { path_.MoveTo(x, y); }
  void PathLineTo(float x, float y) { path_.LineTo(x, y); }
  void PathQuadTo(float cx, float cy, float x, float y) { path_.QuadTo(cx, cy, x, y); }
  void PathCubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    path_.CubicTo(c1x, c1y, c2x, c2y, x, y);
  }
  void PathArc(float cx, float cy, float r, float a1, float a2) { path_.Arc(cx, cy, r, a1, a2); }
  void PathClose() { path_.Close(); }
  void PathRect(const Rect& r) { path_.AddRect(r.L, r.T, r.W(), r.H()); }
  void PathRoundRect(const Rect& r, float radius) {
    path_.AddRoundRect(r.L, r.T, r.W(), r.H(), radius);
  }
  void PathCircle(float cx, float cy, float r) { path_.AddCircle(cx, cy, r); }
  const Path& CurrentPath() const { return path_; }

  void PathStroke(const Paint& pattern, float thickness, const StrokeOptions& options = {},
                  const Blend* blend = nullptr);
  void PathFill(const Paint& pattern, const FillOptions& options = {},
                const Blend* blend = nullptr);
  void PathStroke(Color c, float thickness, const StrokeOptions& options = {},
                  const Blend* blend = nullptr) {
    PathStroke(Paint::Solid(c), thickness, options, blend);
  }
  void PathFill(Color c, const FillOptions& options = {}, const Blend* blend = nullptr) {
    PathFill(Paint::Solid(c), options, blend);
  }

  // The transform of the current path and of everything drawn, on top of the scale.
  void PathTransformSave() { canvas_.Save(); }
  void PathTransformRestore() { canvas_.Restore(); }
  void PathTransformTranslate(float x, float y) { canvas_.Translate(x, y); }
  void PathTransformScale(float sx, float sy) { canvas_.Scale(sx, sy); }
  void PathTransformRotate(float degrees) { canvas_.Rotate(degrees); }
  // Clips to r within the frame's drawing region (the control being drawn); an all-zero r
  // removes the clip. Each call replaces the previous clip.
  void PathClipRegion(const Rect& r = {});

  // Shapes; each leaves the current path alone.
  void FillRect(Color c, const Rect& r, const Blend* blend = nullptr);
  void FillRoundRect(Color c, const Rect& r, float radius, const Blend* blend = nullptr);
  void FillCircle(Color c, float cx, float cy, float r, const Blend* blend = nullptr);
  void DrawCircle(Color c, float cx, float cy, float r, const Blend* blend = nullptr,
                  float thickness = 1.0f);
  void DrawLine(Color c, float x1, float y1, float x2, float y2, const Blend* blend = nullptr,
                float thickness = 1.0f);
  void DrawRect(Color c, const Rect& r, const Blend* blend = nullptr, float thickness = 1.0f);
  void DrawRoundRect(Color c, const Rect& r, float radius, const Blend* blend = nullptr,
                     float thickness = 1.0f);
  // Arcs in degrees clockwise from 12 o'clock, running clockwise from a1 to a2.
  void DrawArc(Color c, float cx, float cy, float r, float a1, float a2,
               const Blend* blend = nullptr, float thickness = 1.0f);
  // A line along the ray at `angle` (degrees clockwise from 12 o'clock) from radius r1 to r2.
  void DrawRadialLine(Color c, float cx, float cy, float angle, float r1, float r2,
                      const Blend* blend = nullptr, float thickness = 1.0f);
  // Dashes of dashLength with gaps of the same length.
  void DrawDottedLine(Color c, float x1, float y1, float x2, float y2, const Blend* blend = nullptr,
                      float thickness = 1.0f, float dashLength = 2.0f);
  void FillTriangle(Color c, float x1, float y1, float x2, float y2, float x3, float y3,
                    const Blend* blend = nullptr);
  void DrawBitmap(const Bitmap& bitmap, const Rect& dest, const Blend* blend = nullptr,
                  Sampling sampling = Sampling::kBilinear);

  // Text: the installed hook draws it; without one nothing is drawn.
  void SetTextHook(TextHook hook) { textHook_ = hook; }
  void DrawText(const Text& style, const char* str, const Rect& bounds,
                const Blend* blend = nullptr);
  // The font a style names at its size (no typeface when the name is unknown), the width of a
  // string in it, and the baseline origin of the string aligned within bounds.
  Font FontFor(const Text& style) const;
  double MeasureText(const Font& font, const char* str, std::size_t length) const;
  void TextOrigin(const Text& style, const Font& font, const char* str, const Rect& bounds,
                  double& x, double& y) const;
  // The width of a string in a style, and `bounds` replaced by the rectangle the string takes
  // when aligned in it (width by the advances, height by ascent and descent).
  float MeasureText(const Text& style, const char* str, Rect& bounds) const;
  // The point a rotated text turns about: the centre of its bounds.
  static Point RotationPoint(const Rect& bounds) { return {bounds.MW(), bounds.MH()}; }

 private:
  Paint Weighted(const Paint& p, const Blend* blend) const;

  int width_;
  int height_;
  float drawScale_;
  float screenScale_;
  Bitmap pixels_;
  Canvas canvas_;
  Path path_;
  Path scratch_;
  StrokeStyle strokeStyle_;
  std::map<std::string, std::shared_ptr<const Typeface>, std::less<>> fonts_;
  std::map<std::string, Bitmap, std::less<>> bitmaps_;
  TextHook textHook_ = nullptr;
  mutable std::vector<uint16_t> glyphs_;
};

}  // namespace kestin::graphics
