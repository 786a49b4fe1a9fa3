#pragma once
// A 2D affine transform: x' = a x + c y + e, y' = b x + d y + f.
// Any thread; allocates nothing.

#include <cmath>

#include "framework/graphics/det_math.h"

namespace kestin::graphics {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct Matrix {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  static Matrix Translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Matrix Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Degrees, clockwise on the screen (y grows downwards).
  static Matrix Rotation(double degrees) {
    double s, co;
    SinCos(DegreesToRadians(degrees), s, co);
    return {co, s, -s, co, 0, 0};
  }

  bool operator==(const Matrix&) const = default;

  Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Point ApplyVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

  // The transform that applies `inner` first and then this one.
  Matrix Then(const Matrix& inner) const {
    return {a * inner.a + c * inner.b,     b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,     b * inner.c + d * inner.d,
            a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
  }

  double Determinant() const { return a * d - b * c; }

  bool Invert(Matrix& out) const {
    const double det = Determinant();
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double inv = 1.0 / det;
    out = {d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
    return true;
  }

  // The largest factor by which the transform stretches a length (for curve tolerances).
  double MaxScale() const {
    const double p = a * a + b * b, q = c * c + d * d, r = a * c + b * d;
    const double mean = 0.5 * (p + q), diff = 0.5 * (p - q);
    return std::sqrt(mean + std::sqrt(diff * diff + r * r));
  }

  bool IsTranslateOnly() const { return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0; }
  bool IsAxisAligned() const { return b == 0.0 && c == 0.0; }
};

}  // namespace kestin::graphics
