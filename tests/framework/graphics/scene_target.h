#pragma once
// One drawing interface with two implementations, ours and Cairo's, so that the same scene
// can be drawn by both rasterizers and compared pixel by pixel.

#include <cstdint>
#include <vector>

#include "framework/graphics/bitmap.h"
#include "framework/graphics/color.h"
#include "framework/graphics/paint.h"
#include "framework/graphics/path.h"
#include "framework/graphics/stroker.h"

namespace kestin::graphics::test {

struct Stop {
  double offset;
  Color color;
};

class SceneTarget {
 public:
  virtual ~SceneTarget() = default;
  // Path building (user coordinates); Arc uses degrees clockwise from 12 o'clock.
  virtual void NewPath() = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void CurveTo(double x1, double y1, double x2, double y2, double x, double y) = 0;
  virtual void Arc(double cx, double cy, double r, double a1, double a2) = 0;
  virtual void Rect(double x, double y, double w, double h) = 0;
  virtual void Close() = 0;
  // Drawing with the current path; the path stays.
  virtual void Fill(Color c, FillRule rule = FillRule::kNonZero) = 0;
  virtual void FillLinear(double x0, double y0, double x1, double y1,
                          const std::vector<Stop>& stops) = 0;
  virtual void Stroke(Color c, const StrokeStyle& style) = 0;
  virtual void DrawImage(const Bitmap& image, double x, double y, double w, double h,
                         Sampling sampling) = 0;
  // State.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void Transform(double a, double b, double c, double d, double e, double f) = 0;
  virtual void ClipWithPath(FillRule rule = FillRule::kNonZero) = 0;  // clears the path
  virtual void ClipRect(double x, double y, double w, double h) = 0;  // leaves the path
};

}  // namespace kestin::graphics::test
