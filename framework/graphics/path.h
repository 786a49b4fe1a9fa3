#pragma once
// A vector path: sub-paths of lines, quadratic and cubic curves, arcs (stored as cubics).
// UI thread (or any thread that owns the path); allocates only when its arrays grow.

#include <vector>

#include "framework/graphics/matrix.h"

namespace kestin::graphics {

enum class FillRule { kNonZero, kEvenOdd };

// A flattened path: polygons in one point array.
struct FlatPath {
  struct Contour {
    int first = 0;  // index into points
    int count = 0;
    bool closed = false;
    bool hasSegment = false;  // false for a lone move
  };
  std::vector<Point> points;
  std::vector<Contour> contours;
  void Clear() {
    points.clear();
    contours.clear();
  }
};

class Path {
 public:
  enum class Verb : unsigned char { kMove, kLine, kQuad, kCubic, kClose };

  void Clear();
  bool Empty() const { return verbs_.empty(); }

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void QuadTo(double cx, double cy, double x, double y);
  void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // Circular arc around (cx, cy); angles in degrees clockwise from 12 o'clock, running
  // clockwise from a1 to a2 (a2 below a1 is raised by whole turns). Starts with a line from the
  // current point, or a move when the path has none.
  void Arc(double cx, double cy, double r, double a1, double a2);
  void Close();

  void AddRect(double x, double y, double w, double h);
  void AddRoundRect(double x, double y, double w, double h, double radius);
  void AddCircle(double cx, double cy, double r);

  // Appends this path with every point mapped through m.
  void AddPath(const Path& other, const Matrix& m);

  // Polygons under m, within `tolerance` (in the units after m).
  void Flatten(const Matrix& m, double tolerance, FlatPath& out) const;

  // Bounds of the points (control points included) under m; false when empty.
  bool Bounds(const Matrix& m, double& x0, double& y0, double& x1, double& y1) const;

  const std::vector<Verb>& Verbs() const { return verbs_; }
  const std::vector<Point>& Points() const { return points_; }
  bool HasCurrentPoint() const { return hasCurrent_; }

 private:
  void EnsureStarted();
  std::vector<Verb> verbs_;
  std::vector<Point> points_;
  Point start_{};
  Point current_{};
  bool hasCurrent_ = false;
};

}  // namespace kestin::graphics
