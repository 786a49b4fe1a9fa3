// Band designs against their analog prototypes at every corner of the parameter space.
#include "dsp/design/band_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "dsp/design/design_math.h"
#include "dsp/design/design_selection.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/response.h"
#include "tests/support/alloc_counter.h"

namespace kestin {
namespace {

using Complex = std::complex<double>;
using design_math::kPi;

// Horner evaluation in z^-1 with a0 taken as 1; w is in radians per sample.
Complex BiquadAt(const BiquadCoefficients& c, double w) {
  const Complex z1 = std::polar(1.0, -w);
  return (c.b0 + z1 * (c.b1 + z1 * c.b2)) / (1.0 + z1 * (c.a1 + z1 * c.a2));
}

// Digital response from whichever form the type fills: biquads, or SVF for Notch and Band Pass.
Complex DigitalAt(const FilterDesign& d, int type, double f, double fs) {
  if (type == kTypeNotch || type == kTypeBandPass) return EvaluateDigitalResponse(d, f, fs);
  Complex h = 1.0;
  // The biquads are multiplied out here instead of through EvaluateDigitalResponse, so these
  // coefficients are tested directly.
  for (int i = 0; i < d.sectionCount; ++i) h *= BiquadAt(d.biquad[i], 2.0 * kPi * f / fs);
  return h;
}

// Both roots of z^2 + a1 z + a2 lie inside the unit circle exactly when these two conditions hold.
// A first-order section, with a2 = 0, reduces to |a1| < 1, and NaN fails because its comparisons
// are false.
bool StablePoles(double a1, double a2) {
  return std::fabs(a2) < 1.0 && std::fabs(a1) < 1.0 + a2;
}

// The SVF section's poles, as the biquad the trapezoidal integrators make of it.
bool StableSvf(const SvfCoefficients& s) {
  // With g = k = 1, d is 3 and the poles come from a1 = 0, a2 = 1/3. If g or k is 0 the second
  // argument becomes 1 and the check fails, so even a section that only passes the signal needs
  // both above 0.
  const double d = 1.0 + s.k * s.g + s.g * s.g;
  return StablePoles(2.0 * (s.g * s.g - 1.0) / d, (1.0 - s.k * s.g + s.g * s.g) / d);
}

// Covers all three forms of the sections in use, but none beyond sectionCount; CheckDesign looks
// at those.
bool AllFinite(const FilterDesign& d) {
  for (int i = 0; i < d.sectionCount; ++i) {
    const BiquadCoefficients& b = d.biquad[i];
    const SvfCoefficients& s = d.svf[i];
    const AnalogSection& a = d.analog[i];
    for (double v : {b.b0, b.b1, b.b2, b.a1, b.a2, s.g, s.k, s.m0, s.m1, s.m2, a.b0, a.b1, a.b2,
                     a.a0, a.a1, a.a2}) {
      if (!std::isfinite(v)) return false;
    }
  }
  return std::isfinite(d.referenceHz);
}

// Expects the slope already reduced by EffectiveSlope; a raw 96 dB/oct shelf would be given the
// wrong count.
int ExpectedSections(int type, int slope) {
  switch (type) {
    case kTypeBell:
      return 2;
    case kTypeLowShelf:
    case kTypeHighShelf:
      // These are digital counts, not prototype counts: at 12 and 24 dB/oct a shelf has one
      // section more than its prototype, at 6 and 18 the same number.
      return slope == 6 ? 1 : slope == 24 ? 3 : 2;
    case kTypeTilt:
      return slope == 6 ? 1 : 2;
    case kTypeLowCut:
    case kTypeHighCut:
      // The pole pairs rounded up, plus the closing all-pass: 18 dB/oct gives 29 / 12 = 2, plus 1
      // is 3, and 96 gives 8 + 1 = 9.
      return (slope + 11) / 12 + 1;
    case kTypeNotch:
    case kTypeBandPass:
      return 1;
    default:
      return 0;
  }
}

int EffectiveSlope(int type, int slope) {
  if (type == kTypeLowShelf || type == kTypeHighShelf) return std::min(24, slope);
  if (type == kTypeTilt) return slope < 7 ? 6 : 12;
  // Integer division rounds down to a whole order, so 20 would count as 18.
  if (type == kTypeLowCut || type == kTypeHighCut) return slope / 6 * 6;
  return 0;
}

// Power ratio in dB.
double DbDiff(Complex a, Complex b) {
  // std::norm is the squared magnitude, hence 10 and not 20. A zero on either side gives no finite
  // result, so callers must sort out true zeros first.
  return 10.0 * std::log10(std::norm(a) / std::norm(b));
}

std::string Describe(const BandParams& b, double fs) {
  return "type " + std::to_string(b.type) + " f " + std::to_string(b.frequencyHz) + " gain " +
         std::to_string(b.gainDb) + " q " + std::to_string(b.q) + " slope " +
         std::to_string(b.slopeDbPerOct) + " fs " + std::to_string(fs);
}

// The ASSERT macros leave only this function, so a caller that must stop has to test
// HasFatalFailure itself.
void CheckDesign(const FilterDesign& d, const BandParams& band, double fs, const std::string& who) {
  ASSERT_TRUE(AllFinite(d)) << who;
  for (int i = 0; i < d.sectionCount; ++i) {
    // Each design carries both an SVF and a biquad form, and both must be stable because either
    // may be the one that runs.
    ASSERT_TRUE(StableSvf(d.svf[i])) << who << " svf section " << i;
    ASSERT_TRUE(StablePoles(d.biquad[i].a1, d.biquad[i].a2)) << who << " biquad section " << i;
  }
  // Slots past sectionCount must hold unity gain.
  for (int i = d.sectionCount; i < kMaxSections; ++i) {
    ASSERT_EQ(d.biquad[i].b0, 1.0) << who;
    ASSERT_EQ(d.svf[i].m0, 1.0) << who;
  }
  (void)band;
  (void)fs;
}

// Exact in exact arithmetic; what is left is rounding in near-unit-circle poles.
constexpr double kPinDb = 1e-3;
constexpr double kRates[] = {8000, 44100, 96000, 384000};
constexpr double kQs[] = {0.025, 0.7071, 40};
constexpr double kGains[] = {-120, -30, 0, 12, 120};
constexpr int kAllSlopes[] = {6, 12, 18, 24, 30, 36, 48, 72, 96};

// Every type, slope, rate and edge value: finite, stable, the stated section counts, and the
// digital response equal to the analog one at DC and, below 0.45 fs, at the band's frequency.
TEST(BandDesign, CornerTable) {
  // Counts the comparisons made at the band's frequency, so that the skip conditions cannot
  // quietly leave the table without any.
  int pinnedAtReference = 0;
  for (int type = 0; type < kNumBandTypes; ++type) {
    const bool sloped = type == kTypeLowShelf || type == kTypeHighShelf || type == kTypeLowCut ||
                        type == kTypeHighCut || type == kTypeTilt;
    const bool gained =
        type == kTypeBell || type == kTypeLowShelf || type == kTypeHighShelf || type == kTypeTilt;
    for (int slope : kAllSlopes) {
      // Types that ignore the slope run once, at 12 dB/oct; those that ignore the gain likewise
      // run only at 12 dB.
      if (!sloped && slope != 12) continue;
      for (double fs : kRates) {
        // 30 kHz is an ordinary frequency at 96 and 384 kHz but lies above Nyquist at 8 and 44.1
        // kHz, where the design must still be finite and stable.
        const double freqs[] = {15.0, 1000.0, 0.45 * fs, 0.5 * fs, 30000.0};
        for (double f : freqs) {
          for (double q : kQs) {
            for (double gain : kGains) {
              if (!gained && gain != 12) continue;
              BandParams band;
              band.type = type;
              band.frequencyHz = f;
              band.gainDb = gain;
              band.q = q;
              band.slopeDbPerOct = slope;
              const std::string who = Describe(band, fs);
              FilterDesign d;
              DesignBandFilter(d, band, fs);
              CheckDesign(d, band, fs, who);
              // The count follows from type and slope alone; a Bell at 0 dB still has 2 sections.
              ASSERT_EQ(d.sectionCount, ExpectedSections(type, EffectiveSlope(type, slope))) << who;
              FilterDesign e;
              ChooseBandDesign(e, band, fs, nullptr, true);
              CheckDesign(e, band, fs, who + " (engine)");
              // The engine may choose another design with another count, so only bounds are asked
              // for.
              ASSERT_GE(e.sectionCount, 1) << who;
              if (gained) {
                ASSERT_LE(e.sectionCount, 3) << who;
              }
              // Without this return, a failed CheckDesign would let the loop go on evaluating a
              // broken design.
              if (HasFatalFailure()) return;

              // DC: exact wherever the prototype passes DC; a true zero where it does not.
              const Complex aDc = EvaluateAnalogResponse(d, 0.0);
              const Complex dDc = DigitalAt(d, type, 0.0, fs);
              // Low Cut and Band Pass are zero at DC, where a dB ratio has no meaning, so the
              // digital side is held to an absolute limit.
              if (std::abs(aDc) == 0.0) {
                EXPECT_LT(std::abs(dDc), 1e-9) << who;
              } else if (gain != 0.0 || !gained) {
                EXPECT_NEAR(DbDiff(dDc, aDc), 0.0, kPinDb) << who;
              }
              // Reference frequency: exact up to 0.45 fs (a notch is exactly 0 there).
              // Beyond the user range (+-30 dB) the phi-domain fit loses the pins to rounding
              // for resonances that sit within 1e-8 of the unit circle; there only finiteness
              // and stability are asked for.
              if (std::fabs(gain) > 30.0) continue;
              // The 0.45 * fs table entry is computed by the same expression and therefore still
              // counts as inside. Zero gain is left to ZeroGainIsExactlyUnity.
              if (f <= 0.45 * fs && gain != 0.0) {
                const Complex aRef = EvaluateAnalogResponse(d, f);
                const Complex dRef = DigitalAt(d, type, f, fs);
                if (type == kTypeNotch) {
                  EXPECT_LT(std::abs(dRef), 1e-3) << who;  // -60 dB after the SVF form
                } else {
                  EXPECT_NEAR(DbDiff(dRef, aRef), 0.0, kPinDb) << who;
                }
                ++pinnedAtReference;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(pinnedAtReference, 1000);
}

TEST(BandDesign, ZeroGainIsExactlyUnity) {
  for (int type : {kTypeBell, kTypeLowShelf, kTypeHighShelf, kTypeTilt}) {
    // Negative zero compares equal to zero and must take the same path.
    for (double gain : {0.0, -0.0}) {
      BandParams band;
      band.type = type;
      band.gainDb = gain;
      band.slopeDbPerOct = 24;
      FilterDesign d;
      DesignBandFilter(d, band, 48000.0);
      for (double f : {20.0, 1000.0, 23999.0}) {
        EXPECT_EQ(EvaluateDigitalResponse(d, f, 48000.0), Complex(1.0, 0.0)) << type;
      }
      ChooseBandDesign(d, band, 48000.0, nullptr, true);
      // The engine's sections must be literal pass-throughs, with b1 and a1 at 0, and not a
      // numerator and denominator that merely cancel.
      for (int i = 0; i < d.sectionCount; ++i) {
        EXPECT_EQ(d.biquad[i].b0, 1.0);
        EXPECT_EQ(d.biquad[i].b1, 0.0);
        EXPECT_EQ(d.biquad[i].a1, 0.0);
      }
    }
  }
}

TEST(BandDesign, UnknownTypeAndNonFiniteInputGiveFinitePassThrough) {
  BandParams band;
  band.type = 11;
  FilterDesign d;
  DesignBandFilter(d, band, 48000.0);
  // An unknown type yields no sections, and the empty product evaluates to exactly 1.
  EXPECT_EQ(d.sectionCount, 0);
  EXPECT_EQ(EvaluateDigitalResponse(d, 1000.0, 48000.0), Complex(1.0, 0.0));

  const double nan = std::nan("");
  for (int type = 0; type < kNumBandTypes; ++type) {
    // One field at a time is NaN (gain, then frequency, then Q) while the others stay valid, so a
    // failure names its source.
    for (int which = 0; which < 3; ++which) {
      band = BandParams{};
      band.type = type;
      band.gainDb = which == 0 ? nan : 6.0;
      band.frequencyHz = which == 1 ? nan : 1000.0;
      band.q = which == 2 ? nan : 1.0;
      DesignBandFilter(d, band, 48000.0);
      EXPECT_TRUE(AllFinite(d)) << type << " " << which;
      ChooseBandDesign(d, band, 48000.0, nullptr, false);
      EXPECT_TRUE(AllFinite(d)) << type << " " << which;
    }
  }
}

// Cut filters end in a first-order all-pass: a Low Cut's is fixed, a High Cut's completes the
// analog prototype's low-frequency group delay, 1 / sin(pi / (2 n)) / w0 samples.
TEST(CutFilters, AllPassAndGroupDelay) {
  for (int type : {kTypeLowCut, kTypeHighCut}) {
    for (int slope : kAllSlopes) {
      for (double fs : {44100.0, 48000.0, 192000.0}) {
        for (double f : {30.0, 1000.0, 8000.0}) {
          BandParams band;
          band.type = type;
          band.frequencyHz = f;
          band.slopeDbPerOct = slope;
          FilterDesign d;
          DesignBandFilter(d, band, fs);
          // The all-pass is the last section in use; its form (a + z^-1) / (1 + a z^-1) has b0
          // equal to a1 and so magnitude 1 at every w.
          const BiquadCoefficients& ap = d.biquad[d.sectionCount - 1];
          ASSERT_EQ(ap.b1, 1.0);
          ASSERT_EQ(ap.b0, ap.a1);
          ASSERT_EQ(ap.b2, 0.0);
          ASSERT_EQ(ap.a2, 0.0);
          for (double w : {0.01, 1.0, 3.0}) EXPECT_NEAR(std::abs(BiquadAt(ap, w)), 1.0, 1e-12);
          if (type == kTypeLowCut) {
            // Such a section delays low frequencies by (1 - a) / (1 + a) samples, which is 0.001
            // for this a.
            EXPECT_NEAR(ap.a1, 0.999 / 1.001, 1e-15);
            continue;
          }
          // At 24 dB/oct n is 4, and 1 / sin(pi/8) = 2.613; for 1 kHz at 48 kHz w0 is 0.1309, so
          // the target is 19.96 samples.
          const int n = slope / 6;
          const double w0 = 2.0 * kPi * f / fs;
          const double analogDelay = 1.0 / std::sin(kPi / (2.0 * n)) / w0;
          // Far below the corner the phase is practically a straight line through 0, so -phase / w
          // gives the group delay without unwrapping.
          const double w = 1e-4 * w0;
          double withAp = 0.0, withoutAp = 0.0;
          for (int i = 0; i < d.sectionCount; ++i) {
            const double phase = std::arg(BiquadAt(d.biquad[i], w));
            withAp -= phase / w;
            if (i + 1 < d.sectionCount) withoutAp -= phase / w;
          }
          const double added = withAp - withoutAp;
          // The limit sits just above the 0.001 samples of the smallest all-pass delay. Above it,
          // the all-pass must complete the analog delay; at or below it, the other sections must
          // already reach that delay to within 0.0011.
          if (added > 0.0011) {
            EXPECT_NEAR(withAp, analogDelay, 1e-5 * analogDelay) << slope << " " << fs << " " << f;
          } else {
            EXPECT_GE(withoutAp, analogDelay - 0.0011) << slope << " " << fs << " " << f;
          }
        }
      }
    }
  }
}

// The engine's design path (every 32 samples while a band moves) allocates nothing.
TEST(BandDesign, DesignPathDoesNotAllocate) {
  GainStepDesignCache cache;
  FilterDesign d;
  BandParams band;
  // Declared after the cache, the design and the band, so that their construction is not counted.
  test::AllocationScope scope;
  for (int type = 0; type < kNumBandTypes; ++type) {
    band.type = type;
    for (double gain : {-7.3, 0.0, 4.25}) {
      band.gainDb = gain;
      DesignBandFilter(d, band, 48000.0);
      ChooseBandDesign(d, band, 48000.0, &cache, false);
      // The same cache serves every type and gain, so refilling it must not allocate either.
      ChooseBandDesign(d, band, 48000.0, &cache, true);
      ChooseBandDesign(d, band, 48000.0, nullptr, true);
    }
  }
  EXPECT_EQ(scope.Take(), 0u);
}

}  // namespace
}  // namespace kestin
