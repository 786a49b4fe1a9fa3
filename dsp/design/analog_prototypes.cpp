/*
 * Turns a band's type, gain, Q and order into cascades of transfer functions in s, with the band's
 * frequency at s = j. The shelf and Butterworth designers write pole pairs first, least damped
 * leading, and a single real pole last; tilt reuses the shelf. Exact zeros matter in the results:
 * the digital matching reads a2 == 0 as first order and b0 == 0 as a section without DC.
 */
#include "dsp/design/analog_prototypes.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/design_math.h"

namespace kestin {
namespace {

using design_math::kPi;
constexpr double kSqrt2 = 1.41421356237309504880;

// Orders above this would not fit a design's section array.
constexpr int kMaxOrder = 2 * kMaxSections;

int ClampOrder(int order) {
  return std::clamp(order, 0, kMaxOrder);
}

// Butterworth damping of pole pair k for order n.
double ButterworthDamping(int k, int n) {
  return 2.0 * std::sin(static_cast<double>(2 * k + 1) * kPi / (2.0 * n));
}

AnalogSection MakeSection(double b0, double b1, double b2, double a0, double a1, double a2) {
  AnalogSection s;
  s.b0 = b0;
  s.b1 = b1;
  s.b2 = b2;
  s.a0 = a0;
  s.a1 = a1;
  s.a2 = a2;
  return s;
}

int TiltOrder(int32_t slopeDbPerOct) {
  return slopeDbPerOct < 7 ? 1 : 2;
}

}  // namespace

int DesignShelfPrototype(bool highShelf, double gainDb, double q, int order, AnalogSection* out) {
  const int n = ClampOrder(order);
  if (n == 0) return 0;
  // Each pole pair contributes e^4 at the shelf end and a single pole e^2, so the cascade reaches
  // e^(2n), the full gain. For 12 dB and n = 2, e is about 1.41 and e^4 about 3.98, which is 12
  // dB. Order 0 has to leave earlier, as it would divide by zero here.
  const double e = std::pow(10.0, gainDb / (40.0 * n));
  const double e2 = e * e;
  int count = 0;
  for (int k = 0; k < n / 2; ++k) {
    double d = ButterworthDamping(k, n);
    // Q shapes only the least damped pole pair; Q = 1/sqrt(2) keeps the Butterworth value.
    if (k == 0) d /= kSqrt2 * q;
    out[count++] = highShelf ? MakeSection(1.0, d * e, e2, 1.0, d / e, 1.0 / e2)
                             : MakeSection(e2, d * e, 1.0, 1.0 / e2, d / e, 1.0);
  }
  if (n % 2 == 1) {
    out[count++] = highShelf ? MakeSection(1.0, e, 0.0, 1.0, 1.0 / e, 0.0)
                             : MakeSection(e, 1.0, 0.0, 1.0 / e, 1.0, 0.0);
  }
  return count;
}

int DesignButterworthPrototype(bool lowPass, int order, AnalogSection* out) {
  const int n = ClampOrder(order);
  int count = 0;
  for (int k = 0; k < n / 2; ++k) {
    const double d = ButterworthDamping(k, n);
    out[count++] =
        lowPass ? MakeSection(1.0, 0.0, 0.0, 1.0, d, 1.0) : MakeSection(0.0, 0.0, 1.0, 1.0, d, 1.0);
  }
  if (n % 2 == 1) {
    out[count++] = lowPass ? MakeSection(1.0, 0.0, 0.0, 1.0, 1.0, 0.0)
                           : MakeSection(0.0, 1.0, 0.0, 1.0, 1.0, 0.0);
  }
  return count;
}

int DesignAnalogPrototype(const BandParams& band, double gainDb, AnalogSection* out) {
  switch (band.type) {
    case kTypeBell: {
      // At s = j only b1 / a1 = a^2 remains: 12 dB makes a about 2.0 and the peak about 3.98.
      const double a = std::pow(10.0, gainDb / 40.0);
      out[0] = MakeSection(1.0, a / band.q, 1.0, 1.0, 1.0 / (a * band.q), 1.0);
      return 1;
    }
    case kTypeLowShelf:
    case kTypeHighShelf:
      return DesignShelfPrototype(band.type == kTypeHighShelf, gainDb, band.q,
                                  ComputeEffectiveSlope(band) / 6, out);
    default: {
      // Tilt: a high shelf lowered by half its gain, so it pivots around 0 dB.
      const int count =
          DesignShelfPrototype(true, gainDb, band.q, TiltOrder(band.slopeDbPerOct), out);
      // Both tilt orders yield one section, so scaling out[0] covers the cascade; 6 dB of gain
      // ends at -3 dB low and +3 dB high.
      const double scale = std::pow(10.0, -gainDb / 40.0);
      out[0].b0 *= scale;
      out[0].b1 *= scale;
      out[0].b2 *= scale;
      return count;
    }
  }
}

AnalogSection NotchPrototype(double q) {
  // MatchSection recognises a notch by exact comparison, so b0 = a0, b2 = a2 and b1 = 0 must hold
  // without rounding.
  return MakeSection(1.0, 0.0, 1.0, 1.0, 1.0 / q, 1.0);
}

AnalogSection BandPassPrototype(double q) {
  return MakeSection(0.0, 1.0 / q, 0.0, 1.0, 1.0 / q, 1.0);
}

}  // namespace kestin
