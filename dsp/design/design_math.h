#pragma once
// Small numeric helpers shared by the filter design files. Pure, any thread.
#include <cmath>
#include <numbers>

#include "dsp/design/filter_design.h"

namespace kestin::design_math {

inline constexpr double kPi = std::numbers::pi;

// The top of the audio band that the fits and accuracy checks work up to, in Hz and as an
// angular frequency (rad/s; over fs it is radians per sample).
inline constexpr double kAudioTopHz = 20000.0;
inline constexpr double kAudioTopRadiansPerSecond = 2.0 * kPi * kAudioTopHz;

inline double Sq(double x) {
  return x * x;
}

// phi = sin^2(w / 2), the domain the digital fit works in.
inline double PhiOf(double w) {
  return Sq(std::sin(0.5 * w));
}

// |S(jW)|^2 of one analog section at normalised frequency W.
inline double AnalogPower(const AnalogSection& s, double w) {
  const double w2 = w * w;
  return (w2 * s.b1 * s.b1 + Sq(s.b0 - w2 * s.b2)) / (Sq(s.a0 - w2 * s.a2) + w2 * s.a1 * s.a1);
}

}  // namespace kestin::design_math
