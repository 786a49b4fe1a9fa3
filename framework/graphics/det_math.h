#pragma once
// Sine and cosine from our own polynomials, so that the Linux and Windows builds (different C
// libraries) give bit-identical geometry and therefore identical pixels.
// Any thread; allocates nothing.

namespace kestin::graphics {

constexpr double kPi = 3.14159265358979323846;

void SinCos(double radians, double& sine, double& cosine);

inline double DegreesToRadians(double degrees) {
  return degrees * (kPi / 180.0);
}

}  // namespace kestin::graphics
