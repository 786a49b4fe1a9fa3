// Edges of the matched designs: the Bell's hand-over to the matched bell near and above
// Nyquist, the fallback of a rejected fit, and the matched Notch's zeros.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/design/analog_prototypes.h"
#include "dsp/design/band_design.h"
#include "dsp/design/cut_filters.h"
#include "dsp/design/design_math.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/fit_numerics.h"
#include "dsp/design/matched_fit.h"
#include "dsp/design/response.h"
#include "tests/support/band_factory.h"

namespace kestin {
namespace {

using design_math::kPi;
const BiquadCoefficients kPassThrough{1.0, 0.45, 0.0, 0.45, 0.0};

void ExpectSameCoefficients(const BiquadCoefficients& a, const BiquadCoefficients& b) {
  EXPECT_EQ(a.b0, b.b0);
  EXPECT_EQ(a.b1, b.b1);
  EXPECT_EQ(a.b2, b.b2);
  EXPECT_EQ(a.a1, b.a1);
  EXPECT_EQ(a.a2, b.a2);
}

bool Stable(const BiquadCoefficients& c) {
  return std::fabs(c.a2) < 1.0 && std::fabs(c.a1) < 1.0 + c.a2;
}

double PowerDb(const BiquadCoefficients& c, double phi) {
  return 10.0 * std::log10(BiquadPowerAtPhi(c, phi));
}

double FittedPowerDb(const FittedBandDesign& d, double phi) {
  double p = 1.0;
  for (int i = 0; i < d.fittedCount; ++i) p *= BiquadPowerAtPhi(d.fittedSections[i], phi);
  for (int i = 0; i < d.firstOrderCount; ++i) p *= BiquadPowerAtPhi(d.firstOrderSections[i], phi);
  return 10.0 * std::log10(p);
}

// Largest magnitude difference in dB between two designs, DC to just below Nyquist.
template <typename A, typename B>
double MaxDifferenceDb(A powerA, B powerB) {
  double worst = 0.0;
  for (int k = 0; k <= 200; ++k) {
    const double phi = 0.999999 * k / 200.0;
    worst = std::fmax(worst, std::fabs(powerA(phi) - powerB(phi)));
  }
  return worst;
}

using test::Band;

FittedBandDesign FitBell(double m, double gainDb, double q, double fs) {
  const BandParams band = Band(kTypeBell, m * 0.5 * fs, gainDb, q);
  AnalogSection sections[kMaxSections];
  const int n = DesignAnalogPrototype(band, gainDb, sections);
  return FitBandDesign(band, sections, n, gainDb, fs);
}

double BellJump(double m1, double m2, double gainDb, double q, double fs) {
  const FittedBandDesign a = FitBell(m1, gainDb, q, fs), b = FitBell(m2, gainDb, q, fs);
  return MaxDifferenceDb([&](double phi) { return FittedPowerDb(a, phi); },
                         [&](double phi) { return FittedPowerDb(b, phi); });
}

// Between 0.9 and 1.0 x Nyquist the Bell's fit blends toward the matched bell: its magnitude
// joins the plain fit below and the matched bell above without a step.
TEST(BellNearNyquist, BlendIsContinuousAtBothEnds) {
  for (double fs : {44100.0, 48000.0, 96000.0}) {
    for (double gain : {-18.0, -6.0, 6.0, 18.0}) {
      for (double q : {0.5, 2.0, 8.0}) {
        EXPECT_LT(BellJump(0.9, 0.9 * (1.0 + 1e-10), gain, q, fs), 1e-4)
            << fs << " Hz, " << gain << " dB, Q " << q;
        EXPECT_LT(BellJump(1.0 - 1e-10, 1.0, gain, q, fs), 1e-4)
            << fs << " Hz, " << gain << " dB, Q " << q;
      }
    }
  }
}

// At and above Nyquist the Bell is the matched bell and the exact pass-through first-order part.
TEST(BellNearNyquist, FromNyquistUpIsTheMatchedBellAndPassThrough) {
  const double fs = 48000.0;
  for (double m : {1.0, 1.05, 1.15, 1.5}) {
    for (double gain : {-15.0, 9.0}) {
      for (double q : {0.7, 4.0}) {
        const FittedBandDesign d = FitBell(m, gain, q, fs);
        ASSERT_EQ(d.fittedCount, 1);
        ASSERT_EQ(d.firstOrderCount, 1);
        ExpectSameCoefficients(d.fittedSections[0], MatchBellSection(m * 0.5 * fs, gain, q, fs));
        ExpectSameCoefficients(d.firstOrderSections[0], kPassThrough);
      }
    }
  }
  // The pass-through really passes everything: its zero cancels its pole.
  for (double phi : {0.0, 0.3, 0.7, 1.0})
    EXPECT_DOUBLE_EQ(BiquadPowerAtPhi(kPassThrough, phi), 1.0);
}

// Shelves with a high Q near the top of the band give a fit the acceptance test refuses (found
// by a parameter search); the band then runs the matched section and the pass-through.
TEST(FitFallback, RejectedFitBecomesMatchedSectionAndPassThrough) {
  struct Case {
    int32_t type;
    double fs, f, gainDb, q;
  };
  const Case cases[] = {
      {kTypeLowShelf, 48000.0, 7085.0, -30.0, 18.0},
      {kTypeLowShelf, 44100.0, 8150.0, 24.0, 30.0},
      {kTypeHighShelf, 48000.0, 6160.0, 30.0, 18.0},
      {kTypeTilt, 44100.0, 6160.0, -30.0, 18.0},
  };
  for (const Case& c : cases) {
    const BandParams band = Band(c.type, c.f, c.gainDb, c.q);
    AnalogSection sections[kMaxSections];
    const int n = DesignAnalogPrototype(band, c.gainDb, sections);
    ASSERT_EQ(n, 1);
    ASSERT_NE(sections[0].a2, 0.0);
    const double w0 = 2.0 * kPi * c.f / c.fs;
    const FittedSectionPair fit = FitSectionNumerator(sections[0], c.f, c.fs, nullptr, 0.0);
    ASSERT_FALSE(AcceptFittedSection(fit, sections[0], w0)) << c.type << " at " << c.f << " Hz";

    const FittedBandDesign d = FitBandDesign(band, sections, n, c.gainDb, c.fs);
    ASSERT_EQ(d.fittedCount, 1);
    ASSERT_EQ(d.firstOrderCount, 1);
    ExpectSameCoefficients(d.fittedSections[0], MatchAnalogSection(sections[0], c.f, c.fs));
    ExpectSameCoefficients(d.firstOrderSections[0], kPassThrough);

    // The whole band stays stable and keeps the analog gain at DC.
    FilterDesign design;
    DesignBandFilter(design, band, c.fs);
    for (int i = 0; i < design.sectionCount; ++i) EXPECT_TRUE(Stable(design.biquad[i]));
    const double dc = 20.0 * std::log10(std::abs(EvaluateDigitalResponse(design, 0.0, c.fs)));
    const double dcAnalog = 20.0 * std::log10(std::abs(EvaluateAnalogResponse(design, 0.0)));
    EXPECT_NEAR(dc, dcAnalog, 1e-9) << c.type << " at " << c.f << " Hz";
  }
}

// The matched bell above Nyquist: finite and stable, unity at DC, the analog centre gain at
// Nyquist when centred there, and no step as f0 crosses fs/2 or the blend's end at 1.15 fs/2.
TEST(MatchBellSection, AboveNyquistStaysStableAndContinuous) {
  for (double fs : {44100.0, 48000.0, 192000.0}) {
    for (double gain : {-18.0, -3.0, 12.0}) {
      for (double q : {0.3, 0.7, 4.0, 20.0}) {
        for (double m = 0.9; m <= 2.0; m += 0.01) {
          const BiquadCoefficients c = MatchBellSection(m * 0.5 * fs, gain, q, fs);
          ASSERT_TRUE(std::isfinite(c.b0 + c.b1 + c.b2 + c.a1 + c.a2)) << m;
          EXPECT_TRUE(Stable(c)) << fs << " Hz, m " << m << ", " << gain << " dB, Q " << q;
          EXPECT_NEAR(PowerDb(c, 0.0), 0.0, 1e-9) << m;
        }
        const BiquadCoefficients atNyquist = MatchBellSection(0.5 * fs, gain, q, fs);
        EXPECT_NEAR(PowerDb(atNyquist, 1.0), gain, 1e-9) << fs << " Hz, Q " << q;
        for (double edge : {1.0, 1.15}) {
          const BiquadCoefficients below =
              MatchBellSection(edge * (1 - 1e-12) * 0.5 * fs, gain, q, fs);
          const BiquadCoefficients above =
              MatchBellSection(edge * (1 + 1e-12) * 0.5 * fs, gain, q, fs);
          EXPECT_LT(MaxDifferenceDb([&](double phi) { return PowerDb(below, phi); },
                                    [&](double phi) { return PowerDb(above, phi); }),
                    1e-6)
              << fs << " Hz, edge " << edge << ", " << gain << " dB, Q " << q;
        }
      }
    }
  }
}

// The Notch passes DC at unity gain, from the lowest frequencies up to Nyquist.
TEST(MatchedNotch, UnityAtDc) {
  for (double fs : {44100.0, 48000.0, 96000.0}) {
    for (double q : {0.3, 1.0, 10.0, 40.0}) {
      for (double f : {20.0, 1000.0, 10000.0, 0.45 * fs, 0.5 * fs}) {
        FilterDesign design;
        DesignBandFilter(design, Band(kTypeNotch, f, 0.0, q), fs);
        const double dc = 20.0 * std::log10(std::abs(EvaluateDigitalResponse(design, 0.0, fs)));
        EXPECT_NEAR(dc, 0.0, 1e-6) << fs << " Hz, " << f << " Hz, Q " << q;
      }
    }
  }
}

// The zeros sit on the unit circle at the notch frequency, so the notch is as deep as double
// precision allows (a square root of a rounding residue once left it at -64 dB).
TEST(MatchedNotch, ZerosLieOnTheUnitCircleAtTheNotch) {
  for (double fs : {44100.0, 48000.0, 96000.0}) {
    for (double q : {0.3, 1.0, 10.0, 40.0}) {
      for (double f : {20.0, 1000.0, 10000.0, 0.45 * fs, 0.5 * fs}) {
        const BiquadCoefficients c = MatchAnalogSection(NotchPrototype(q), f, fs);
        // Numerator b0 (1 - 2 cos(w0) z^-1 + z^-2): radius 1 and angle w0.
        EXPECT_NEAR(c.b2 / c.b0, 1.0, 1e-12) << fs << " Hz, " << f << " Hz, Q " << q;
        EXPECT_NEAR(-c.b1 / (2.0 * c.b0), std::cos(2.0 * kPi * f / fs), 1e-12)
            << fs << " Hz, " << f << " Hz, Q " << q;
        FilterDesign design;
        DesignBandFilter(design, Band(kTypeNotch, f, 0.0, q), fs);
        const double depth = 20.0 * std::log10(std::abs(EvaluateDigitalResponse(design, f, fs)));
        EXPECT_LT(depth, -120.0) << fs << " Hz, " << f << " Hz, Q " << q;
      }
    }
  }
}

}  // namespace
}  // namespace kestin
