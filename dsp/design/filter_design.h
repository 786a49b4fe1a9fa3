#pragma once
// Records in which one band's design is handed around, and the small conversions on them.
// Every function here is pure and may run on any thread at the same time; none allocates.
#include <cstdint>

#include "dsp/params.h"

namespace kestin {

inline constexpr int kMaxSections = 9;

// H(s) = (b0 + b1 s + b2 s^2) / (a0 + a1 s + a2 s^2), s normalised to the design's reference
// frequency. a2 = b2 = 0 makes a first-order section.
struct AnalogSection {
  double b0 = 1.0, b1 = 0.0, b2 = 0.0;
  double a0 = 1.0, a1 = 0.0, a2 = 0.0;
};

// Topology-preserving state-variable section. With W = tan(pi f / fs) / g:
// H = m0 + (m2 + j m1 W) / (1 - W^2 + j k W).
struct SvfCoefficients {
  double g = 1.0;
  double k = 2.0;
  double m0 = 1.0;
  double m1 = 0.0;
  double m2 = 0.0;
};

// Direct form: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct BiquadCoefficients {
  double b0 = 1.0, b1 = 0.0, b2 = 0.0;
  double a1 = 0.0, a2 = 0.0;
};

struct FilterDesign {
  double referenceHz = 1000.0;
  int32_t sectionCount = 0;
  AnalogSection analog[kMaxSections];
  SvfCoefficients svf[kMaxSections];
  BiquadCoefficients biquad[kMaxSections];
};

// Exact mapping of a stable biquad onto the SVF form.
SvfCoefficients ConvertBiquadToSvf(const BiquadCoefficients& biquad);

// The slope (dB/oct) a band's design really builds; 0 for types without a slope.
int32_t ComputeEffectiveSlope(const BandParams& band);

}  // namespace kestin
