/*
 * Records sub-paths as a list of verbs beside a list of points, and turns them into polygons. The
 * drawing calls append to both lists and track a current point; rectangles, arcs and circles are
 * reduced to those same calls, with arcs becoming cubics. A move or line owns one point, a
 * quadratic two, a cubic three and a close none, so readers walk the points with a running index.
 * A line or curve gets a move put before it when no sub-path is open, and Flatten relies on that
 * to have a contour to add to.
 */
#include "framework/graphics/path.h"

#include <algorithm>
#include <cmath>

namespace kestin::graphics {
namespace {

double Length(double x, double y) {
  return std::sqrt(x * x + y * y);
}

// Segments for a curve whose second differences reach `dd`: the chord error of n uniform steps
// is at most dd / (8 n^2) for quadratics and 3 dd / (4 n^2) / ... kept below tol.
int SegmentsFor(double dd, double tolerance, double factor) {
  // Written as a negated test so that a NaN takes the single-segment way out along with zero.
  if (!(dd > 0.0)) return 1;
  // With dd 16, factor 0.25 and tolerance 0.25 the root is 4, so four segments. The factor is 0.25
  // for quadratics and 0.75 for cubics, from their second derivatives of 2 dd and 6 dd.
  const double n = std::ceil(std::sqrt(dd * factor / tolerance));
  return static_cast<int>(std::clamp(n, 1.0, 500.0));
}

void BeginContour(FlatPath& out) {
  FlatPath::Contour c;
  // The contour starts at the point about to be added; an index stays valid when the array grows.
  c.first = static_cast<int>(out.points.size());
  out.contours.push_back(c);
}

void Emit(FlatPath& out, Point p) {
  FlatPath::Contour& c = out.contours.back();
  // A contour's first point is kept even if it equals the last point of the contour before it;
  // later repeats are dropped so that no zero-length edge arises.
  if (c.count > 0) {
    const Point& last = out.points.back();
    if (last.x == p.x && last.y == p.y) return;
  }
  out.points.push_back(p);
  ++c.count;
}

}  // namespace

void Path::Clear() {
  verbs_.clear();
  points_.clear();
  hasCurrent_ = false;
}

void Path::EnsureStarted() {
  // After Close the current point is the start of the closed sub-path, so a line that follows
  // opens a new sub-path there.
  if (!hasCurrent_) MoveTo(current_.x, current_.y);
}

void Path::MoveTo(double x, double y) {
  // Consecutive moves collapse into the last one, so they leave no empty sub-paths behind.
  if (!verbs_.empty() && verbs_.back() == Verb::kMove) {
    points_.back() = {x, y};
  } else {
    verbs_.push_back(Verb::kMove);
    points_.push_back({x, y});
  }
  start_ = current_ = {x, y};
  hasCurrent_ = true;
}

void Path::LineTo(double x, double y) {
  EnsureStarted();
  verbs_.push_back(Verb::kLine);
  points_.push_back({x, y});
  current_ = {x, y};
}

void Path::QuadTo(double cx, double cy, double x, double y) {
  EnsureStarted();
  verbs_.push_back(Verb::kQuad);
  points_.push_back({cx, cy});
  points_.push_back({x, y});
  current_ = {x, y};
}

void Path::CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  EnsureStarted();
  verbs_.push_back(Verb::kCubic);
  points_.push_back({c1x, c1y});
  points_.push_back({c2x, c2y});
  points_.push_back({x, y});
  current_ = {x, y};
}

void Path::Close() {
  // With no sub-path open there is nothing to close, so a second Close in a row adds nothing.
  if (!hasCurrent_ || verbs_.empty()) return;
  if (verbs_.back() != Verb::kClose) verbs_.push_back(Verb::kClose);
  // The next segment starts where this sub-path began.
  current_ = start_;
  hasCurrent_ = false;
}

void Path::Arc(double cx, double cy, double r, double a1, double a2) {
  // The loop below could not end with an infinite a1, and a NaN would spoil every point.
  if (!std::isfinite(a1) || !std::isfinite(a2)) return;
  while (a2 < a1) a2 += 360.0;
  // Clockwise from 12 o'clock on a y-down screen: (sin t, -cos t).
  auto at = [&](double deg) {
    double s, c;
    SinCos(DegreesToRadians(deg), s, c);
    return Point{cx + r * s, cy - r * c};
  };
  const Point p0 = at(a1);
  // An open sub-path is joined to the arc by a straight line; AddRoundRect gets its edges this
  // way.
  if (hasCurrent_) {
    LineTo(p0.x, p0.y);
  } else {
    MoveTo(p0.x, p0.y);
  }
  const double sweep = a2 - a1;
  // A zero sweep or radius leaves just the line or move made above.
  if (sweep <= 0.0 || r <= 0.0) return;
  // Cubic pieces of at most 90 degrees; control length 4/3 tan(theta/4) r.
  const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / 90.0 - 1e-9)));
  const double step = sweep / pieces;
  double ts, tc;
  SinCos(DegreesToRadians(step) / 4.0, ts, tc);
  // For a 90 degree piece this is about 0.5523 r.
  const double k = 4.0 / 3.0 * (ts / tc) * r;
  for (int i = 0; i < pieces; ++i) {
    // A piece begins at the same expression its predecessor ended at, so the joints match exactly,
    // and the last one ends at a2 itself rather than at a rounded sum.
    const double t0 = a1 + step * i, t1 = (i + 1 == pieces) ? a2 : a1 + step * (i + 1);
    double s0, c0, s1, c1;
    SinCos(DegreesToRadians(t0), s0, c0);
    SinCos(DegreesToRadians(t1), s1, c1);
    const Point q0{cx + r * s0, cy - r * c0}, q1{cx + r * s1, cy - r * c1};
    // Tangent of clockwise motion at angle t: (cos t, sin t).
    CubicTo(q0.x + k * c0, q0.y + k * s0, q1.x - k * c1, q1.y - k * s1, q1.x, q1.y);
  }
}

void Path::AddRect(double x, double y, double w, double h) {
  // For positive sizes the corners run clockwise on the screen, the same direction as Arc, which
  // matters to the non-zero fill rule.
  MoveTo(x, y);
  LineTo(x + w, y);
  LineTo(x + w, y + h);
  LineTo(x, y + h);
  Close();
}

void Path::AddRoundRect(double x, double y, double w, double h, double radius) {
  // The radius is held to half the shorter side: 100 by 20 with radius 15 uses 10, and the short
  // ends become half circles.
  const double r = std::min({radius, std::fabs(w) / 2.0, std::fabs(h) / 2.0});
  if (!(r > 0.0)) {
    AddRect(x, y, w, h);
    return;
  }
  // Forgetting the current point makes the first Arc start with a move instead of a line from
  // earlier drawing. The next three arcs then draw the edges by their joining lines, and Close
  // draws the last.
  hasCurrent_ = false;
  Arc(x + w - r, y + r, r, 0.0, 90.0);
  Arc(x + w - r, y + h - r, r, 90.0, 180.0);
  Arc(x + r, y + h - r, r, 180.0, 270.0);
  Arc(x + r, y + r, r, 270.0, 360.0);
  Close();
}

void Path::AddCircle(double cx, double cy, double r) {
  hasCurrent_ = false;
  Arc(cx, cy, r, 0.0, 360.0);
  Close();
}

void Path::AddPath(const Path& other, const Matrix& m) {
  // Index of the next unread point in the other path; it must advance by exactly what each verb
  // owns. Mapping control points is enough, since an affine transform of a curve is the curve of
  // the transformed points.
  size_t pi = 0;
  for (Verb v : other.verbs_) {
    switch (v) {
      case Verb::kMove: {
        const Point p = m.Apply(other.points_[pi++]);
        MoveTo(p.x, p.y);
        break;
      }
      case Verb::kLine: {
        const Point p = m.Apply(other.points_[pi++]);
        LineTo(p.x, p.y);
        break;
      }
      case Verb::kQuad: {
        const Point c = m.Apply(other.points_[pi]), p = m.Apply(other.points_[pi + 1]);
        pi += 2;
        QuadTo(c.x, c.y, p.x, p.y);
        break;
      }
      case Verb::kCubic: {
        const Point c1 = m.Apply(other.points_[pi]), c2 = m.Apply(other.points_[pi + 1]),
                    p = m.Apply(other.points_[pi + 2]);
        pi += 3;
        CubicTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
        break;
      }
      case Verb::kClose:
        Close();
        break;
    }
  }
}

void Path::Flatten(const Matrix& m, double tolerance, FlatPath& out) const {
  out.Clear();
  size_t pi = 0;
  Point last{};
  bool open = false;
  for (Verb v : verbs_) {
    switch (v) {
      case Verb::kMove:
        // Points are mapped before curves are divided, so the tolerance holds in output units
        // whatever the scale of m.
        last = m.Apply(points_[pi++]);
        BeginContour(out);
        Emit(out, last);
        open = true;
        break;
      case Verb::kLine:
        last = m.Apply(points_[pi++]);
        // Set apart from Emit, which may drop the point: a line back to its own start leaves one
        // point but still counts as a segment.
        out.contours.back().hasSegment = true;
        Emit(out, last);
        break;
      case Verb::kQuad: {
        const Point c = m.Apply(points_[pi]), p = m.Apply(points_[pi + 1]);
        pi += 2;
        out.contours.back().hasSegment = true;
        const int n =
            SegmentsFor(Length(last.x - 2 * c.x + p.x, last.y - 2 * c.y + p.y), tolerance, 0.25);
        // Interior points only; the end is emitted as p itself, free of rounding from the curve
        // formula.
        for (int i = 1; i < n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1.0 - t;
          Emit(out, {u * u * last.x + 2 * u * t * c.x + t * t * p.x,
                     u * u * last.y + 2 * u * t * c.y + t * t * p.y});
        }
        Emit(out, p);
        last = p;
        break;
      }
      case Verb::kCubic: {
        const Point c1 = m.Apply(points_[pi]), c2 = m.Apply(points_[pi + 1]),
                    p = m.Apply(points_[pi + 2]);
        pi += 3;
        out.contours.back().hasSegment = true;
        // The second derivative of a cubic runs linearly between its two ends, so the larger
        // second difference bounds the whole curve.
        const double dd = std::max(Length(last.x - 2 * c1.x + c2.x, last.y - 2 * c1.y + c2.y),
                                   Length(c1.x - 2 * c2.x + p.x, c1.y - 2 * c2.y + p.y));
        const int n = SegmentsFor(dd, tolerance, 0.75);
        for (int i = 1; i < n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1.0 - t;
          const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
          Emit(out, {w0 * last.x + w1 * c1.x + w2 * c2.x + w3 * p.x,
                     w0 * last.y + w1 * c1.y + w2 * c2.y + w3 * p.y});
        }
        Emit(out, p);
        last = p;
        break;
      }
      case Verb::kClose:
        if (open) {
          FlatPath::Contour& c = out.contours.back();
          c.closed = true;
          // Drop a repeated start point: the polygon closes by itself.
          if (c.count > 1) {
            const Point& first = out.points[c.first];
            const Point& end = out.points.back();
            if (first.x == end.x && first.y == end.y) {
              out.points.pop_back();
              --c.count;
            }
          }
          last = out.points[c.first];
          open = false;
        }
        break;
    }
  }
}

bool Path::Bounds(const Matrix& m, double& x0, double& y0, double& x1, double& y1) const {
  // The outputs are left untouched when there are no points.
  if (points_.empty()) return false;
  x0 = y0 = 1e300;
  x1 = y1 = -1e300;
  // A curve lies within the hull of its control points, so the box contains it but may be larger
  // than needed.
  for (const Point& q : points_) {
    const Point p = m.Apply(q);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return true;
}

}  // namespace kestin::graphics
