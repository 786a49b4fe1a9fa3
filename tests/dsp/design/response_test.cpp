/*
 * Checks the complex responses computed for filter designs against values worked out another way.
 * A FilterDesign holds analog sections, read at a frequency relative to referenceHz, and digital
 * state-variable sections, read at a frequency and a sample rate; sectionCount says how many take
 * part. The first tests cover whole designs, using closed formulas and a direct-form evaluation of
 * the same biquads. The later ones take the single section that DesignBandRegionFilter gives for a
 * band and check its gain at a few telling frequencies.
 */
#include "dsp/design/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/design/analog_prototypes.h"
#include "dsp/design/design_math.h"

namespace kestin {
namespace {

using Complex = std::complex<double>;
using design_math::kPi;

BiquadCoefficients Biquad(double b0, double b1, double b2, double a1, double a2) {
  BiquadCoefficients c;
  c.b0 = b0;
  c.b1 = b1;
  c.b2 = b2;
  c.a1 = a1;
  c.a2 = a2;
  return c;
}

// Works straight from the transfer function in powers of z^-1, with a0 taken as 1, so it gives a
// second route to the response of a converted section. At f = 0, z1 is 1 and Biquad(0.2, 0.4, 0.2,
// -0.6, 0.25) gives 0.8 / 0.65, about 1.23.
Complex DirectForm(const BiquadCoefficients& c, double f, double fs) {
  const Complex z1 = std::polar(1.0, -2.0 * kPi * f / fs);
  return (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
}

TEST(Response, EmptyDesignIsExactlyOne) {
  FilterDesign design;
  EXPECT_EQ(design.referenceHz, 1000.0);
  // Entries at or beyond the section count are never read.
  design.analog[0].b0 = 5.0;
  design.svf[0].m0 = 5.0;
  // With a count of zero the product stays at its starting one, so equality is exact even at
  // Nyquist (24000) and above it.
  for (double f : {0.0, 20.0, 1000.0, 23999.0, 24000.0, 30000.0}) {
    EXPECT_EQ(EvaluateDigitalResponse(design, f, 48000.0), Complex(1.0, 0.0)) << f;
    EXPECT_EQ(EvaluateAnalogResponse(design, f), Complex(1.0, 0.0)) << f;
  }
}

TEST(Response, AnalogResponseIsTheCascadeAtTheNormalisedFrequency) {
  // Butterworth: |H|^2 = 1 / (1 + (f / fc)^(2n)) with fc the reference frequency.
  for (int order : {1, 2, 5, 16}) {
    FilterDesign design;
    design.referenceHz = 250.0;
    design.sectionCount = DesignButterworthPrototype(true, order, design.analog);
    for (double f : {10.0, 100.0, 250.0, 400.0, 2000.0}) {
      const double w2n = std::pow(f / 250.0, 2.0 * order);
      // std::norm is the squared magnitude. The tolerance shrinks with the expected value because
      // order 16 at 2000 Hz leaves only about 8^-32, or 1.3e-29, which a fixed 1e-12 could not
      // tell from zero.
      EXPECT_NEAR(std::norm(EvaluateAnalogResponse(design, f)), 1.0 / (1.0 + w2n),
                  1e-12 / (1.0 + w2n))
          << "order " << order << " f " << f;
    }
  }
  // A Bell reaches its gain at its frequency; identity padding changes nothing.
  for (double gain : {-24.0, 6.0, 18.0}) {
    FilterDesign design;
    design.referenceHz = 3150.0;
    BandParams band;
    band.q = 1.5;
    ASSERT_EQ(DesignAnalogPrototype(band, gain, design.analog), 1);
    // The prototype filled one section; the next two keep their defaults and must act as factors
    // of one.
    design.sectionCount = 3;
    const double peak = std::pow(10.0, gain / 20.0);
    EXPECT_NEAR(std::abs(EvaluateAnalogResponse(design, 3150.0)), peak, 1e-13 * peak);
    EXPECT_EQ(EvaluateAnalogResponse(design, 0.0), Complex(1.0, 0.0));
  }
}

TEST(Response, DigitalResponseIsTheProductOfTheSections) {
  const double fs = 44100.0;
  const BiquadCoefficients sections[] = {
      Biquad(0.2, 0.4, 0.2, -0.6, 0.25), Biquad(1.1, -1.7, 0.8, -1.6, 0.7),
      Biquad(0.5, -0.3, 0.0, -0.4, 0.0), Biquad(0.9, 0.1, -0.2, 1.2, 0.5)};
  FilterDesign design;
  design.sectionCount = 4;
  for (int i = 0; i < 4; ++i) design.svf[i] = ConvertBiquadToSvf(sections[i]);
  design.svf[4].m0 = 7.0;  // beyond the count: ignored
  for (int i = 0; i <= 200; ++i) {
    // Logarithmic steps from 1 Hz (i = 0) through about 148 Hz (i = 100) to 0.499 fs, just short
    // of Nyquist.
    const double f = std::pow(0.499 * fs, i / 200.0);
    Complex expected(1.0, 0.0);
    Complex product(1.0, 0.0);
    for (int s = 0; s < 4; ++s) {
      expected *= DirectForm(sections[s], f, fs);
      product *= EvaluateSvfSection(design.svf[s], f, fs);
    }
    const Complex actual = EvaluateDigitalResponse(design, f, fs);
    // Bit equality holds only while the sections are multiplied in index order, as in the loop
    // above; another order may round differently. The direct form takes a different route, hence
    // the relative tolerance on the next check.
    EXPECT_EQ(actual, product) << "f " << f;
    EXPECT_LE(std::abs(actual - expected), 1e-9 * std::abs(expected)) << "f " << f;
    // Above Nyquist the response is that of the mirrored frequency.
    const Complex mirrored = EvaluateDigitalResponse(design, fs - f, fs);
    // The coefficients are real, so fs - f gives the same magnitude with the opposite phase, which
    // is the conjugate.
    EXPECT_LE(std::abs(mirrored - std::conj(actual)), 1e-9 * std::abs(actual)) << "f " << f;
  }
}

TEST(Response, RegionFiltersHaveTheirShapes) {
  struct Case {
    int32_t type;
    double dc;      // |H| at DC
    double corner;  // |H| at the band's frequency
    double top;     // |H| just below Nyquist, to 1e-3
  };
  const double r = std::sqrt(0.5);
  // The shape follows the part of the spectrum a band works on: a low cut gives a low-pass, a high
  // cut a high-pass, and an unknown type such as 99 the band-pass. The corners at sqrt(0.5) hold
  // although q is 2, so q does not shape the low-pass and high-pass cases.
  const Case cases[] = {
      {kTypeLowShelf, 1.0, r, 0.0},   {kTypeLowCut, 1.0, r, 0.0}, {kTypeHighShelf, 0.0, r, 1.0},
      {kTypeHighCut, 0.0, r, 1.0},    {kTypeBell, 0.0, 1.0, 0.0}, {kTypeNotch, 0.0, 1.0, 0.0},
      {kTypeBandPass, 0.0, 1.0, 0.0}, {99, 0.0, 1.0, 0.0},
  };
  const double fs = 48000.0, f = 1000.0, q = 2.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    const SvfCoefficients svf = DesignBandRegionFilter(c.type, f, q, fs);
    EXPECT_EQ(svf.g, std::tan(kPi * f / fs));
    EXPECT_NEAR(std::abs(EvaluateSvfSection(svf, 0.0, fs)), c.dc, 1e-15);
    EXPECT_NEAR(std::abs(EvaluateSvfSection(svf, f, fs)), c.corner, 1e-15);
    EXPECT_NEAR(std::abs(EvaluateSvfSection(svf, 0.4999 * fs, fs)), c.top, 1e-3);
  }
}

TEST(Response, RegionFilterCornerStaysBelowNyquist) {
  const double fs = 48000.0;
  const SvfCoefficients lowCut = DesignBandRegionFilter(kTypeLowCut, 30000.0, 1.0, fs);
  // A corner above 0.49 fs is held there, 23520 Hz at this rate, where g is about 31.8. The
  // tangent grows without bound towards Nyquist and turns negative beyond it.
  EXPECT_DOUBLE_EQ(lowCut.g, std::tan(0.49 * kPi));
  for (int32_t type : {int32_t{kTypeBell}, int32_t{kTypeHighShelf}, int32_t{kTypeNotch}}) {
    for (double f : {23520.0, 24000.0, 100000.0}) {
      const SvfCoefficients svf = DesignBandRegionFilter(type, f, 0.7, fs);
      EXPECT_DOUBLE_EQ(svf.g, std::tan(0.49 * kPi)) << "type " << type << " f " << f;
      for (double probe : {20.0, 1000.0, 20000.0, 23999.0}) {
        const Complex h = EvaluateSvfSection(svf, probe, fs);
        EXPECT_TRUE(std::isfinite(h.real()) && std::isfinite(h.imag()));
      }
    }
  }
}

TEST(Response, TiltRegionPassesEverything) {
  const SvfCoefficients svf = DesignBandRegionFilter(kTypeTilt, 1000.0, 3.0, 48000.0);
  // Default coefficients are the identity section, so a tilt's frequency and q must leave no trace
  // in the result.
  const SvfCoefficients identity;
  EXPECT_EQ(svf.g, identity.g);
  EXPECT_EQ(svf.k, identity.k);
  EXPECT_EQ(svf.m0, identity.m0);
  EXPECT_EQ(svf.m1, identity.m1);
  EXPECT_EQ(svf.m2, identity.m2);
  for (double f : {0.0, 20.0, 1000.0, 12000.0, 23990.0}) {
    EXPECT_EQ(EvaluateSvfSection(svf, f, 48000.0), Complex(1.0, 0.0)) << f;
  }
}

TEST(Response, BellRegionAtQHalfIsFourFifthsAnOctaveUp) {
  // W = 2: |2j / Q| / |1 - 4 + 2j / Q| = 4 / 5. At 50 Hz the warping is below 1e-5.
  const double fs = 48000.0, f = 50.0;
  const SvfCoefficients svf = DesignBandRegionFilter(kTypeBell, f, 0.5, fs);
  EXPECT_NEAR(std::abs(EvaluateSvfSection(svf, f, fs)), 1.0, 1e-15);
  EXPECT_NEAR(std::abs(EvaluateSvfSection(svf, 2.0 * f, fs)), 0.8, 1e-5);
  // An octave down, W = 1/2, gives the same figure: |j| / |0.75 + j| = 1 / 1.25 = 0.8.
  EXPECT_NEAR(std::abs(EvaluateSvfSection(svf, 0.5 * f, fs)), 0.8, 1e-5);
}

}  // namespace
}  // namespace kestin
