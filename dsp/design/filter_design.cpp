/*
 * Converts biquads to the state-variable form and reduces a requested slope to the one that is
 * built. Both are pure calculations without shared state.
 */
#include "dsp/design/filter_design.h"

#include <algorithm>
#include <cmath>

namespace kestin {

SvfCoefficients ConvertBiquadToSvf(const BiquadCoefficients& biquad) {
  // P and M are the denominator at z = 1 and z = -1; both positive for a stable section.
  const double p = 1.0 + biquad.a1 + biquad.a2;
  const double m = 1.0 - biquad.a1 + biquad.a2;
  SvfCoefficients svf;
  svf.g = std::sqrt(p / m);
  svf.k = 2.0 * (1.0 - biquad.a2) / (m * svf.g);
  // The m terms match the gain at z = -1 and z = 1. A pass-through biquad gives g = 1, k = 2, m0 =
  // 1, m1 = m2 = 0.
  svf.m0 = (biquad.b0 - biquad.b1 + biquad.b2) / m;
  svf.m1 = 2.0 * (biquad.b0 - biquad.b2) / (m * svf.g) - svf.m0 * svf.k;
  svf.m2 = (biquad.b0 + biquad.b1 + biquad.b2) / p - svf.m0;
  return svf;
}

int32_t ComputeEffectiveSlope(const BandParams& band) {
  const int32_t s = band.slopeDbPerOct;
  switch (band.type) {
    case kTypeLowShelf:
    case kTypeHighShelf:
      return std::clamp<int32_t>(s, 6, 24);
    case kTypeLowCut:
    case kTypeHighCut:
      // The integer division rounds down to a multiple of 6, so 20 becomes 18.
      return std::clamp<int32_t>(s, 6, 96) / 6 * 6;
    case kTypeTilt:
      return s < 7 ? 6 : 12;
    default:
      return 0;
  }
}

}  // namespace kestin
