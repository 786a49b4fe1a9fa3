/*
 * Each call is translated into Cairo calls on one context, which holds the path, matrix, clip and
 * line settings between calls. Path calls add to Cairo's current path; Fill, FillLinear and Stroke
 * leave it in place, so a scene can fill and then stroke one outline, while ClipWithPath and
 * DrawImage use it up. The one piece of path state kept here is closedLast_, which Arc reads. The
 * bitmap should be read only after the target is destroyed, since the destructor flushes the
 * drawing.
 */
#pragma once
// The scene interface over Cairo's image surface (Linux test builds only): the independent
// rasterizer our output is compared with.

#include <cairo.h>

#include <cmath>

#include "tests/framework/graphics/scene_target.h"

namespace kestin::graphics::test {

class CairoTarget final : public SceneTarget {
 public:
  // Draws into b's pixels, which have Cairo's ARGB32 layout (premultiplied 0xAARRGGBB words).
  explicit CairoTarget(Bitmap& b) {
    // Cairo writes straight into b's pixels and takes no copy, so b must outlive this object and
    // its pixel vector must not be reallocated meanwhile. Rows are packed: the stride is width * 4
    // bytes.
    surface_ =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(b.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4);
    cr_ = cairo_create(surface_);
  }
  ~CairoTarget() override {
    cairo_destroy(cr_);
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }
  // A copy would destroy the same context and surface a second time.
  CairoTarget(const CairoTarget&) = delete;
  CairoTarget& operator=(const CairoTarget&) = delete;
  cairo_t* Context() { return cr_; }

  void NewPath() override {
    cairo_new_path(cr_);
    closedLast_ = false;
  }
  void MoveTo(double x, double y) override {
    cairo_move_to(cr_, x, y);
    closedLast_ = false;
  }
  void LineTo(double x, double y) override {
    cairo_line_to(cr_, x, y);
    closedLast_ = false;
  }
  void CurveTo(double x1, double y1, double x2, double y2, double x, double y) override {
    cairo_curve_to(cr_, x1, y1, x2, y2, x, y);
    closedLast_ = false;
  }
  // cairo_arc joins the current point to the arc's start with a line. That is wanted after MoveTo
  // or LineTo, but after Rect or Close the current point is the closed figure's start, so a new
  // sub-path avoids a stray line. Angles shift by a quarter turn: a1 = 0 becomes -90 degrees, the
  // top, and a1 = 90 becomes 0, the right.
  void Arc(double cx, double cy, double r, double a1, double a2) override {
    // Ours: degrees clockwise from 12 o'clock; Cairo: radians from 3 o'clock towards +y.
    if (!cairo_has_current_point(cr_) || closedLast_) cairo_new_sub_path(cr_);
    closedLast_ = false;
    const double k = 3.14159265358979323846 / 180.0;
    cairo_arc(cr_, cx, cy, r, (a1 - 90.0) * k, (a2 - 90.0) * k);
  }
  void Rect(double x, double y, double w, double h) override {
    cairo_rectangle(cr_, x, y, w, h);
    closedLast_ = true;
  }
  void Close() override {
    cairo_close_path(cr_);
    closedLast_ = true;
  }
  void Fill(Color c, FillRule rule) override {
    SetRule(rule);
    SetColor(c);
    cairo_fill_preserve(cr_);
  }
  void FillLinear(double x0, double y0, double x1, double y1,
                  const std::vector<Stop>& stops) override {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const Stop& s : stops) {
      cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r / 255.0, s.color.g / 255.0,
                                        s.color.b / 255.0, s.color.a / 255.0);
    }
    // The context takes its own reference to the pattern, so the destroy below only drops ours.
    cairo_set_source(cr_, p);
    SetRule(FillRule::kNonZero);
    cairo_fill_preserve(cr_);
    cairo_pattern_destroy(p);
  }
  void Stroke(Color c, const StrokeStyle& s) override {
    SetColor(c);
    cairo_set_line_width(cr_, s.width);
    cairo_set_line_join(cr_, s.join == LineJoin::kMiter   ? CAIRO_LINE_JOIN_MITER
                             : s.join == LineJoin::kRound ? CAIRO_LINE_JOIN_ROUND
                                                          : CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_cap(cr_, s.cap == LineCap::kButt    ? CAIRO_LINE_CAP_BUTT
                            : s.cap == LineCap::kRound ? CAIRO_LINE_CAP_ROUND
                                                       : CAIRO_LINE_CAP_SQUARE);
    cairo_set_miter_limit(cr_, s.miterLimit);
    // With no dashes the count is 0, which turns dashing off and clears a pattern left by an
    // earlier Stroke.
    cairo_set_dash(cr_, s.dashes.data(), static_cast<int>(s.dashes.size()), s.dashOffset);
    cairo_stroke_preserve(cr_);
  }
  void DrawImage(const Bitmap& image, double x, double y, double w, double h,
                 Sampling sampling) override {
    // The const_cast is only for Cairo's signature: the image is a source and is not written.
    cairo_surface_t* img = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data())),
        CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
    cairo_save(cr_);
    // cairo_save does not cover the path, so the scene's path must be dropped here or it would be
    // filled with the image; cairo_restore does not bring it back.
    cairo_new_path(cr_);
    cairo_translate(cr_, x, y);
    // Image pixels become user units, so a 2 pixel wide image drawn at w = 8 is scaled by 4. The
    // image's width and height must not be 0.
    cairo_scale(cr_, w / image.width, h / image.height);
    cairo_set_source_surface(cr_, img, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), sampling == Sampling::kNearest
                                                        ? CAIRO_FILTER_NEAREST
                                                        : CAIRO_FILTER_BILINEAR);
    cairo_rectangle(cr_, 0, 0, image.width, image.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(img);
  }
  void Save() override { cairo_save(cr_); }
  void Restore() override { cairo_restore(cr_); }
  // Maps x to a*x + c*y + e and y to b*x + d*y + f, applied before the matrix already set. Points
  // already in the path stay where they are.
  void Transform(double a, double b, double c, double d, double e, double f) override {
    cairo_matrix_t m;
    cairo_matrix_init(&m, a, b, c, d, e, f);
    cairo_transform(cr_, &m);
  }
  void ClipWithPath(FillRule rule) override {
    SetRule(rule);
    cairo_clip(cr_);
  }
  void ClipRect(double x, double y, double w, double h) override {
    // cairo_clip consumes the current path, so the scene's path is set aside and put back;
    // closedLast_ still describes it and is left alone.
    cairo_path_t* kept = cairo_copy_path(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    cairo_append_path(cr_, kept);
    cairo_path_destroy(kept);
  }

 private:
  void SetRule(FillRule rule) {
    cairo_set_fill_rule(
        cr_, rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  }
  void SetColor(Color c) {
    cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  }
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  // True when the last path call was Rect or Close.
  bool closedLast_ = false;
};

}  // namespace kestin::graphics::test
