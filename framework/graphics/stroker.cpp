#include "framework/graphics/stroker.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/det_math.h"

namespace kestin::graphics {
namespace {

constexpr double kTolerance = 0.1;  // device pixels, as for curves

Point Sub(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
Point Add(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
Point Mul(Point a, double k) {
  return {a.x * k, a.y * k};
}
double Dot(Point a, Point b) {
  return a.x * b.x + a.y * b.y;
}
double Cross(Point a, Point b) {
  return a.x * b.y - a.y * b.x;
}
double Len(Point a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}
Point Unit(Point a) {
  const double l = Len(a);
  return l > 0 ? Point{a.x / l, a.y / l} : Point{1, 0};
}
// The normal on the left of travel on a y-down screen is (u.y, -u.x); we call +Normal "left".
Point Normal(Point u) {
  return {u.y, -u.x};
}

void Begin(FlatPath& out) {
  FlatPath::Contour c;
  c.first = static_cast<int>(out.points.size());
  c.closed = true;
  c.hasSegment = true;
  out.contours.push_back(c);
}
void Put(FlatPath& out, Point p) {
  out.points.push_back(p);
  ++out.contours.back().count;
}

}  // namespace

void Stroker::AddArc(Point c, Point from, double angle, FlatPath& out) {
  // Rotates `from` about c by `angle` radians (sign gives the direction) in even steps.
  const double r = Len(Sub(from, c));
  const double rd = std::max(r * scale_, 1e-9);
  const double step = rd > kTolerance ? 2.0 * std::acos(std::max(0.0, 1.0 - kTolerance / rd)) : kPi;
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(angle) / step)), 1, 1000);
  double s, co;
  SinCos(angle / n, s, co);
  Point v = Sub(from, c);
  for (int i = 1; i < n; ++i) {
    v = {v.x * co - v.y * s, v.x * s + v.y * co};
    Put(out, Add(c, v));
  }
}

void Stroker::AddJoin(Point p, Point u0, Point u1, double side, double len0, double len1,
                      FlatPath& out) {
  const Point n0 = Mul(Normal(u0), side * half_), n1 = Mul(Normal(u1), side * half_);
  const double cr = Cross(u0, u1) * side, dt = Dot(u0, u1);
  const Point a = Add(p, n0), b = Add(p, n1);
  // Turning towards this side: the inner corner. Where the two offset lines meet within both
  // segments, their crossing is the corner (no overlap, so edge pixels are exact); otherwise
  // going through the pivot keeps the winding of the overlap positive.
  if (cr < 0.0 || (cr == 0.0 && dt > 0.0)) {
    if (cr == 0.0) {
      Put(out, a);
      Put(out, b);
      return;
    }
    if (1.0 + dt > 1e-12) {
      const double back = half_ * std::sqrt(std::max(0.0, (1.0 - dt) / (1.0 + dt)));
      if (back <= len0 && back <= len1) {
        Put(out, Add(p, Mul(Add(n0, n1), 1.0 / (1.0 + dt))));
        return;
      }
    }
    Put(out, a);
    Put(out, p);
    Put(out, b);
    return;
  }
  Put(out, a);
  switch (style_.join) {
    case LineJoin::kMiter: {
      const double limit = style_.miterLimit;
      if (1.0 + dt > 0.0 && (1.0 + dt) * 0.5 * limit * limit >= 1.0) {
        Put(out, Add(p, Mul(Add(n0, n1), 1.0 / (1.0 + dt))));
      }
      break;
    }
    case LineJoin::kRound: {
      double angle = std::acos(std::clamp(dt, -1.0, 1.0));
      // The short way round from n0 to n1.
      if (Cross(n0, n1) < 0.0) angle = -angle;
      AddArc(p, a, angle, out);
      break;
    }
    case LineJoin::kBevel:
      break;
  }
  Put(out, b);
}

void Stroker::AddCap(Point p, Point u, FlatPath& out) {
  const Point n = Mul(Normal(u), half_);
  switch (style_.cap) {
    case LineCap::kButt:
      break;
    case LineCap::kSquare: {
      const Point e = Mul(u, half_);
      Put(out, Add(Add(p, n), e));
      Put(out, Add(Sub(p, n), e));
      break;
    }
    case LineCap::kRound: {
      // Half a turn from +n through +u to -n.
      const double sign = Cross(n, u) >= 0.0 ? 1.0 : -1.0;
      AddArc(p, Add(p, n), sign * kPi, out);
      break;
    }
  }
}

void Stroker::AddDot(Point p, FlatPath& out) {
  if (style_.cap == LineCap::kButt) return;
  Begin(out);
  if (style_.cap == LineCap::kSquare) {
    Put(out, {p.x - half_, p.y - half_});
    Put(out, {p.x + half_, p.y - half_});
    Put(out, {p.x + half_, p.y + half_});
    Put(out, {p.x - half_, p.y + half_});
    return;
  }
  const Point start{p.x, p.y - half_};
  Put(out, start);
  AddArc(p, start, 2.0 * kPi, out);
}

void Stroker::StrokeContour(const Point* p, int n, bool closed, FlatPath& out) {
  if (closed && n >= 2 && p[0].x == p[n - 1].x && p[0].y == p[n - 1].y) --n;
  if (n == 1) {
    AddDot(p[0], out);
    return;
  }
  if (n < 2) return;
  auto dir = [&](int i) { return Unit(Sub(p[(i + 1) % n], p[i])); };
  auto len = [&](int i) { return Len(Sub(p[(i + 1) % n], p[i])); };
  if (!closed) {
    // Left side forward, end cap, right side backward, start cap.
    Begin(out);
    Point u = dir(0);
    Put(out, Add(p[0], Mul(Normal(u), half_)));
    for (int i = 1; i < n - 1; ++i) {
      const Point v = dir(i);
      AddJoin(p[i], u, v, 1.0, len(i - 1), len(i), out);
      u = v;
    }
    Put(out, Add(p[n - 1], Mul(Normal(u), half_)));
    AddCap(p[n - 1], u, out);
    Put(out, Sub(p[n - 1], Mul(Normal(u), half_)));
    for (int i = n - 2; i >= 1; --i) {
      // Backwards the segment directions flip and the right side becomes the left.
      AddJoin(p[i], Mul(dir(i), -1.0), Mul(dir(i - 1), -1.0), 1.0, len(i), len(i - 1), out);
    }
    const Point u0 = dir(0);
    Put(out, Sub(p[0], Mul(Normal(u0), half_)));
    AddCap(p[0], Mul(u0, -1.0), out);
    return;
  }
  // Closed: two loops, the left one forward and the right one backward.
  Begin(out);
  for (int i = 0; i < n; ++i) {
    AddJoin(p[i], dir((i + n - 1) % n), dir(i), 1.0, len((i + n - 1) % n), len(i), out);
  }
  Begin(out);
  for (int i = n - 1; i >= 0; --i) {
    AddJoin(p[i], Mul(dir(i), -1.0), Mul(dir((i + n - 1) % n), -1.0), 1.0, len(i),
            len((i + n - 1) % n), out);
  }
}

void Stroker::Dash(const Point* p, int n, bool closed, FlatPath& out) {
  const std::vector<double>& d = style_.dashes;
  double total = 0.0;
  for (double v : d) total += std::max(0.0, v);
  // Start state from the offset.
  size_t k = 0;
  double offset = std::fmod(style_.dashOffset, total);
  if (offset < 0) offset += total;
  while (offset >= std::max(0.0, d[k])) {
    offset -= std::max(0.0, d[k]);
    k = (k + 1) % d.size();
  }
  double left = std::max(0.0, d[k]) - offset;
  bool on = (k % 2) == 0;
  // On a closed contour a dash that runs through the start continues the last one: the first
  // dash waits until the end to be joined with it.
  const bool startsOn = on;
  bool holdingFirst = closed && startsOn;
  first_.clear();
  piece_.clear();
  if (on) piece_.push_back(p[0]);
  auto finish = [&]() {
    if (holdingFirst) {
      first_ = piece_;
      holdingFirst = false;
    } else {
      StrokeContour(piece_.data(), static_cast<int>(piece_.size()), false, out);
    }
  };
  const int segs = closed ? n : n - 1;
  for (int i = 0; i < segs; ++i) {
    Point a = p[i];
    const Point b = p[(i + 1) % n];
    double len = Len(Sub(b, a));
    const Point u = Unit(Sub(b, a));
    while (len > left) {
      a = Add(a, Mul(u, left));
      len -= left;
      if (on) {
        piece_.push_back(a);
        finish();
        piece_.clear();
      } else {
        piece_.clear();
        piece_.push_back(a);
      }
      on = !on;
      k = (k + 1) % d.size();
      left = std::max(0.0, d[k]);
    }
    left -= len;
    if (on) piece_.push_back(b);
  }
  if (on && closed && startsOn) {
    // The last dash ends where the first began: one piece through the start.
    if (holdingFirst) {
      // The whole contour is one dash.
      StrokeContour(p, n, true, out);
      return;
    }
    piece_.insert(piece_.end(), first_.begin() + 1, first_.end());
    StrokeContour(piece_.data(), static_cast<int>(piece_.size()), false, out);
    return;
  }
  if (!first_.empty()) StrokeContour(first_.data(), static_cast<int>(first_.size()), false, out);
  if (on && piece_.size() >= 2) {
    StrokeContour(piece_.data(), static_cast<int>(piece_.size()), false, out);
  }
}

void Stroker::Stroke(const FlatPath& centre, const StrokeStyle& style, double deviceScale,
                     FlatPath& out) {
  out.Clear();
  style_ = style;
  half_ = std::fabs(style.width) * 0.5;
  scale_ = deviceScale > 0 ? deviceScale : 1.0;
  if (!(half_ > 0.0) || !std::isfinite(half_)) return;
  bool dashed = false;
  for (double v : style.dashes) dashed = dashed || v > 0.0;
  if (style.dashes.size() % 2 == 1) dashed = false;
  for (const FlatPath::Contour& c : centre.contours) {
    if (!c.hasSegment) continue;
    // Drop repeated points so that every segment has a direction.
    clean_.clear();
    for (int i = 0; i < c.count; ++i) {
      const Point& q = centre.points[c.first + i];
      if (!clean_.empty() && clean_.back().x == q.x && clean_.back().y == q.y) continue;
      clean_.push_back(q);
    }
    if (dashed && clean_.size() >= 2) {
      Dash(clean_.data(), static_cast<int>(clean_.size()), c.closed, out);
    } else {
      StrokeContour(clean_.data(), static_cast<int>(clean_.size()), c.closed, out);
    }
  }
}

}  // namespace kestin::graphics
