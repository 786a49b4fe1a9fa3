/*
 * Evaluates a design's complex response at one frequency, either from its SVF sections or from its
 * analog prototype, by multiplying the sections together. It also builds the single SVF section
 * that isolates a band's region, which EvaluateSvfSection can evaluate in turn. A design without
 * sections gives a response of 1.
 */
#include "dsp/design/response.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/design_math.h"

namespace kestin {
namespace {

using design_math::kPi;
constexpr double kSqrt2 = 1.41421356237309504880;

// Clamped because the count is used as an array bound: a value outside 0 to kMaxSections would
// read past the sections.
int UsedSections(const FilterDesign& design) {
  return std::clamp<int32_t>(design.sectionCount, 0, kMaxSections);
}

// One SVF section at the prewarped frequency c = tan(pi f / fs).
std::complex<double> SvfAt(const SvfCoefficients& svf, double c) {
  // Dividing by g puts the section's corner at w = 1, where the real part of den vanishes and only
  // j k remains.
  const double w = c / svf.g;
  const std::complex<double> num(svf.m2, svf.m1 * w);
  const std::complex<double> den(1.0 - w * w, svf.k * w);
  return svf.m0 + num / den;
}

}  // namespace

std::complex<double> EvaluateSvfSection(const SvfCoefficients& svf, double f, double fs) {
  return SvfAt(svf, std::tan(kPi * f / fs));
}

std::complex<double> EvaluateDigitalResponse(const FilterDesign& design, double f, double fs) {
  const double c = std::tan(kPi * f / fs);
  std::complex<double> h(1.0, 0.0);
  const int n = UsedSections(design);
  for (int i = 0; i < n; ++i) h *= SvfAt(design.svf[i], c);
  return h;
}

std::complex<double> EvaluateAnalogResponse(const FilterDesign& design, double f) {
  const double w = f / design.referenceHz;
  const double w2 = w * w;
  std::complex<double> h(1.0, 0.0);
  const int n = UsedSections(design);
  for (int i = 0; i < n; ++i) {
    const AnalogSection& s = design.analog[i];
    // With s = j w, s^2 is -w2, so the even coefficients form the real part and b1 the imaginary
    // part.
    const std::complex<double> num(s.b0 - w2 * s.b2, w * s.b1);
    const std::complex<double> den(s.a0 - w2 * s.a2, w * s.a1);
    h *= num / den;
  }
  return h;
}

SvfCoefficients DesignBandRegionFilter(int32_t type, double f, double q, double fs) {
  SvfCoefficients svf;
  if (type == kTypeTilt) return svf;
  // Keep the corner below Nyquist so bands at or above it still give a defined section.
  svf.g = std::tan(kPi * std::min(0.49 * fs, f) / fs);
  switch (type) {
    case kTypeLowShelf:
    case kTypeLowCut:
      // k = sqrt(2) is a Q of about 0.707, a Butterworth low-pass that passes the region below f.
      svf.k = kSqrt2;
      svf.m0 = 0.0;
      svf.m1 = 0.0;
      svf.m2 = 1.0;
      break;
    case kTypeHighShelf:
    case kTypeHighCut:
      svf.k = kSqrt2;
      // With m1 = -k and m2 = -1 the sum reduces to s^2 / (s^2 + k s + 1), a high-pass.
      svf.m0 = 1.0;
      svf.m1 = -kSqrt2;
      svf.m2 = -1.0;
      break;
    default:
      svf.k = 1.0 / q;
      svf.m0 = 0.0;
      // m1 equals k, so the band-pass peaks at exactly 1 at its centre for every q; q must not be
      // zero.
      svf.m1 = 1.0 / q;
      svf.m2 = 0.0;
      break;
  }
  return svf;
}

}  // namespace kestin
