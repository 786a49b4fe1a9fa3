#pragma once
// Turns the centre lines of a flattened path into the outline polygons of its stroke, with
// joins, caps and dashes. The polygons are filled with the nonzero rule; they all wind the same
// way, so overlapping pieces never cancel.
// The owner's thread; allocates only when its arrays grow.

#include <vector>

#include "framework/graphics/path.h"

namespace kestin::graphics {

enum class LineJoin { kMiter, kRound, kBevel };
enum class LineCap { kButt, kRound, kSquare };

struct StrokeStyle {
  double width = 1.0;
  LineJoin join = LineJoin::kMiter;
  LineCap cap = LineCap::kButt;
  double miterLimit = 10.0;  // longest miter as a multiple of the width
  // On and off lengths, in the same units as the width; empty or all zero for a solid line.
  std::vector<double> dashes;
  double dashOffset = 0.0;
};

class Stroker {
 public:
  // `centre` and the result are in the same (user) units; `deviceScale` is how many device
  // pixels one unit spans, for the number of segments in round joins and caps.
  void Stroke(const FlatPath& centre, const StrokeStyle& style, double deviceScale, FlatPath& out);

 private:
  void StrokeContour(const Point* p, int n, bool closed, FlatPath& out);
  void Dash(const Point* p, int n, bool closed, FlatPath& out);
  // len0 and len1: lengths of the segments before and after the pivot.
  void AddJoin(Point pivot, Point u0, Point u1, double side, double len0, double len1,
               FlatPath& out);
  void AddCap(Point p, Point u, FlatPath& out);  // from the left side to the right side
  void AddArc(Point centre, Point from, double angle, FlatPath& out);
  void AddDot(Point p, FlatPath& out);

  StrokeStyle style_;
  double half_ = 0.5;
  double scale_ = 1.0;
  std::vector<Point> clean_;
  std::vector<Point> piece_;
  std::vector<Point> first_;
};

}  // namespace kestin::graphics
