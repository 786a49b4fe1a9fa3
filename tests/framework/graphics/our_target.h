/*
 * Forwards scene drawing calls to a Canvas while the path being built is kept apart in path_. Path
 * calls change just path_; fills and strokes hand it to the canvas and leave it as it was, so a
 * scene can fill and then stroke one shape. Save and Restore go to the canvas and do not touch
 * path_.
 */
#pragma once
// The scene interface over our canvas.

#include "framework/graphics/canvas.h"
#include "tests/framework/graphics/scene_target.h"

namespace kestin::graphics::test {

class OurTarget final : public SceneTarget {
 public:
  // Drawing lands in b, so the bitmap has to outlive this target.
  explicit OurTarget(Bitmap& b) : canvas_(b) {}
  Canvas& GetCanvas() { return canvas_; }

  void NewPath() override { path_.Clear(); }
  void MoveTo(double x, double y) override { path_.MoveTo(x, y); }
  void LineTo(double x, double y) override { path_.LineTo(x, y); }
  void CurveTo(double x1, double y1, double x2, double y2, double x, double y) override {
    path_.CubicTo(x1, y1, x2, y2, x, y);
  }
  void Arc(double cx, double cy, double r, double a1, double a2) override {
    path_.Arc(cx, cy, r, a1, a2);
  }
  void Rect(double x, double y, double w, double h) override { path_.AddRect(x, y, w, h); }
  void Close() override { path_.Close(); }
  void Fill(Color c, FillRule rule) override { canvas_.FillPath(path_, Paint::Solid(c), rule); }
  void FillLinear(double x0, double y0, double x1, double y1,
                  const std::vector<Stop>& stops) override {
    Paint p;
    p.kind = Paint::Kind::kLinearGradient;
    p.x0 = x0, p.y0 = y0, p.x1 = x1, p.y1 = y1;
    for (const Stop& s : stops) p.AddStop(s.offset, s.color);
    canvas_.FillPath(path_, p);
  }
  void Stroke(Color c, const StrokeStyle& style) override {
    canvas_.StrokePath(path_, style, Paint::Solid(c));
  }
  void DrawImage(const Bitmap& image, double x, double y, double w, double h,
                 Sampling sampling) override {
    canvas_.DrawImageRect(image, x, y, w, h, sampling);
  }
  void Save() override { canvas_.Save(); }
  void Restore() override { canvas_.Restore(); }
  // Points go into path_ untransformed, so the matrix that counts is the one in force when the
  // path is drawn, not when it was built.
  void Transform(double a, double b, double c, double d, double e, double f) override {
    canvas_.Concat({a, b, c, d, e, f});
  }
  void ClipWithPath(FillRule rule) override {
    canvas_.ClipPath(path_, rule);
    // SceneTarget promises an empty path after this clip; without the clear, the next shape would
    // be added to the clip's outline.
    path_.Clear();
  }
  void ClipRect(double x, double y, double w, double h) override { canvas_.ClipRect(x, y, w, h); }

 private:
  Canvas canvas_;
  Path path_;
};

}  // namespace kestin::graphics::test
