#include "framework/graphics/det_math.h"

#include <cmath>

namespace kestin::graphics {
namespace {

// Taylor series on |r| <= pi/4; the last terms are below 1e-17 there.
double SinSmall(double r) {
  const double r2 = r * r;
  double t = 1.0 / 1307674368000.0;  // 1/15!
  t = t * r2 - 1.0 / 6227020800.0;
  t = t * r2 + 1.0 / 39916800.0;
  t = t * r2 - 1.0 / 362880.0;
  t = t * r2 + 1.0 / 5040.0;
  t = t * r2 - 1.0 / 120.0;
  t = t * r2 + 1.0 / 6.0;
  return r - r * r2 * t;
}

double CosSmall(double r) {
  const double r2 = r * r;
  double t = 1.0 / 20922789888000.0;  // 1/16!
  t = t * r2 - 1.0 / 87178291200.0;
  t = t * r2 + 1.0 / 479001600.0;
  t = t * r2 - 1.0 / 3628800.0;
  t = t * r2 + 1.0 / 40320.0;
  t = t * r2 - 1.0 / 720.0;
  t = t * r2 + 1.0 / 24.0;
  t = t * r2 - 1.0 / 2.0;
  return 1.0 + r2 * t;
}

}  // namespace

void SinCos(double x, double& sine, double& cosine) {
  // Reduce by multiples of pi/2 with a two-part constant (exact for the angles drawing uses).
  constexpr double kPiOver2Hi = 1.57079632673412561417;
  constexpr double kPiOver2Lo = 6.07710050650619224932e-11;
  const double k = std::floor(x * (2.0 / kPi) + 0.5);
  const double r = (x - k * kPiOver2Hi) - k * kPiOver2Lo;
  const double s = SinSmall(r);
  const double c = CosSmall(r);
  const long long quadrant = static_cast<long long>(k) & 3;
  switch (quadrant) {
    case 0:
      sine = s;
      cosine = c;
      break;
    case 1:
      sine = c;
      cosine = -s;
      break;
    case 2:
      sine = -s;
      cosine = -c;
      break;
    default:
      sine = -c;
      cosine = s;
      break;
  }
}

}  // namespace kestin::graphics
