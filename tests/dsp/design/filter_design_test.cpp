/*
 * Checks that a biquad rewritten in state-variable form keeps its frequency response, and that a
 * band's requested slope becomes one its type supports. Small builders make stable biquads of
 * varied shape, all scaled to a leading denominator coefficient of 1. Each is converted, then
 * compared across the band with the transfer function evaluated directly from the biquad, within a
 * tolerance that follows the reference's own rounding. The slope rules are checked from a table of
 * inputs and exact results.
 */
#include "dsp/design/filter_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/design/design_math.h"
#include "dsp/design/response.h"

namespace kestin {
namespace {

using Complex = std::complex<double>;
using design_math::kPi;

// Dividing through by a0 leaves the response unchanged and lets DirectForm take the denominator's
// first term as 1. a0 must not be zero.
BiquadCoefficients Normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
  BiquadCoefficients c;
  c.b0 = b0 / a0;
  c.b1 = b1 / a0;
  c.b2 = b2 / a0;
  c.a1 = a1 / a0;
  c.a2 = a2 / a0;
  return c;
}

// Textbook bilinear-transform sections, built here only to have varied stable biquads.
BiquadCoefficients LowPass(double f, double q, double fs) {
  const double w = 2.0 * kPi * f / fs, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  // At DC numerator and denominator both sum to 2 - 2c, so the gain is 1. For 1 kHz, Q 0.7071 at
  // 48 kHz, alpha is about 0.092 and a2 about 0.83, inside the unit circle.
  return Normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

BiquadCoefficients HighPass(double f, double q, double fs) {
  const double w = 2.0 * kPi * f / fs, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  // The negative middle term puts both zeros at z = 1, so the response vanishes at DC and reaches
  // 1 at Nyquist.
  return Normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

BiquadCoefficients Peaking(double f, double q, double gainDb, double fs) {
  const double w = 2.0 * kPi * f / fs, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  // Square root of the linear gain: the numerator's alpha is multiplied by it and the
  // denominator's divided, so the centre gain is a squared. For 12 dB, a is about 1.995 and the
  // gain about 3.98.
  const double a = std::pow(10.0, gainDb / 40.0);
  return Normalised(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

// A pole pair at radius r and angle theta with the given numerator.
BiquadCoefficients Resonator(double r, double theta, double b0, double b1, double b2) {
  // Stable only while r is below 1, since a2 is r squared.
  return Normalised(b0, b1, b2, 1.0, -2.0 * r * std::cos(theta), r * r);
}

struct Reference {
  Complex h;
  // Size of the terms that cancel in the direct form, over |denominator|: rounding in the
  // reference itself is about machine epsilon times this (large for a high-pass near DC).
  double conditioning;
};

Reference DirectForm(const BiquadCoefficients& c, double f, double fs) {
  const Complex z1 = std::polar(1.0, -2.0 * kPi * f / fs);
  const Complex den = 1.0 + c.a1 * z1 + c.a2 * z1 * z1;
  const Complex h = (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / den;
  // The denominator's terms are weighted by |h| because an error there reaches the quotient
  // multiplied by h.
  const double terms = std::abs(c.b0) + std::abs(c.b1) + std::abs(c.b2) +
                       std::abs(h) * (1.0 + std::abs(c.a1) + std::abs(c.a2));
  return {h, terms / std::abs(den)};
}

TEST(ConvertBiquadToSvf, SvfFormHasTheBiquadsResponse) {
  struct Case {
    const char* name;
    BiquadCoefficients biquad;
    double fs;
  };
  // First-order rows have b2 = a2 = 0. The "real poles" row factors into poles at 0.95 and -0.8,
  // which no conjugate pair can give.
  const Case cases[] = {
      {"low-pass 1 kHz", LowPass(1000.0, 0.7071, 48000.0), 48000.0},
      {"low-pass 20 Hz", LowPass(20.0, 0.5, 48000.0), 48000.0},
      {"low-pass near Nyquist", LowPass(21000.0, 3.0, 44100.0), 44100.0},
      {"high-pass 100 Hz", HighPass(100.0, 2.0, 44100.0), 44100.0},
      {"high-pass 8 kHz", HighPass(8000.0, 0.6, 96000.0), 96000.0},
      {"peak +12 dB", Peaking(3000.0, 4.0, 12.0, 48000.0), 48000.0},
      {"dip -20 dB", Peaking(15000.0, 0.3, -20.0, 48000.0), 48000.0},
      {"narrow peak", Peaking(440.0, 40.0, 30.0, 192000.0), 192000.0},
      {"first-order low-pass", Normalised(0.05, 0.05, 0.0, 1.0, -0.9, 0.0), 48000.0},
      {"first-order high-pass", Normalised(0.8, -0.8, 0.0, 1.0, -0.6, 0.0), 48000.0},
      {"first-order shelf", Normalised(1.2, -0.7, 0.0, 1.0, 0.3, 0.0), 48000.0},
      {"poles near Nyquist", Resonator(0.99, 0.98 * kPi, 0.3, -0.1, 0.5), 48000.0},
      {"poles at fs/4", Resonator(0.999, 0.5 * kPi, 1.0, 0.0, -1.0), 48000.0},
      {"real poles", Normalised(0.4, 0.2, 0.1, 1.0, -0.15, -0.76), 48000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SvfCoefficients svf = ConvertBiquadToSvf(c.biquad);
    // Stops at a non-finite coefficient before the sweep, so the failure points to the conversion.
    ASSERT_TRUE(std::isfinite(svf.g) && std::isfinite(svf.k) && std::isfinite(svf.m0) &&
                std::isfinite(svf.m1) && std::isfinite(svf.m2));
    for (int i = 0; i <= 400; ++i) {
      // Log-spaced from 1 Hz to just below Nyquist.
      const double f = std::pow(0.4999 * c.fs, i / 400.0);
      const Reference expected = DirectForm(c.biquad, f, c.fs);
      const Complex actual = EvaluateSvfSection(svf, f, c.fs);
      // The complex difference catches phase errors as well as magnitude ones. The relative term
      // shrinks to nothing where the response nears zero, so the conditioning term keeps the bound
      // above rounding there.
      ASSERT_LE(std::abs(actual - expected.h),
                1e-9 * std::abs(expected.h) + 1e-12 * expected.conditioning)
          << "f " << f;
    }
  }
}

// Compares exactly, without a tolerance: a default biquad must convert to the very values of a
// default SvfCoefficients.
TEST(ConvertBiquadToSvf, IdentityMapsToIdentity) {
  const SvfCoefficients svf = ConvertBiquadToSvf(BiquadCoefficients{});
  const SvfCoefficients identity;
  EXPECT_EQ(svf.g, identity.g);
  EXPECT_EQ(svf.k, identity.k);
  EXPECT_EQ(svf.m0, identity.m0);
  EXPECT_EQ(svf.m1, identity.m1);
  EXPECT_EQ(svf.m2, identity.m2);
}

TEST(ComputeEffectiveSlope, FollowsTheTypesRules) {
  struct Case {
    int32_t type;
    int32_t slope;
    int32_t expected;
  };
  // Shelves are held to 6 through 24. Cuts go down to a multiple of 6 within 6 to 96, so 17 gives
  // 12 and 50 gives 48. A Tilt goes up instead, 7 giving 12, its highest. Other types, including
  // the out-of-range 8 and -1, give 0.
  const Case cases[] = {
      {kTypeLowShelf, 6, 6},
      {kTypeLowShelf, 18, 18},
      {kTypeLowShelf, 24, 24},
      {kTypeLowShelf, 30, 24},
      {kTypeLowShelf, 96, 24},
      {kTypeLowShelf, 0, 6},
      {kTypeHighShelf, 12, 12},
      {kTypeHighShelf, 48, 24},
      {kTypeHighShelf, -12, 6},
      {kTypeLowCut, 6, 6},
      {kTypeLowCut, 30, 30},
      {kTypeLowCut, 36, 36},
      {kTypeLowCut, 50, 48},
      {kTypeLowCut, 3, 6},
      {kTypeLowCut, 200, 96},
      {kTypeHighCut, 72, 72},
      {kTypeHighCut, 96, 96},
      {kTypeHighCut, 17, 12},
      {kTypeTilt, 1, 6},
      {kTypeTilt, 6, 6},
      {kTypeTilt, 7, 12},
      {kTypeTilt, 18, 12},
      {kTypeTilt, 96, 12},
      {kTypeBell, 12, 0},
      {kTypeBell, 96, 0},
      {kTypeNotch, 24, 0},
      {kTypeBandPass, 48, 0},
      {8, 12, 0},
      {-1, 12, 0},
  };
  for (const Case& c : cases) {
    // Only type and slope are set, so the result must depend on nothing else in the band.
    BandParams band;
    band.type = c.type;
    band.slopeDbPerOct = c.slope;
    EXPECT_EQ(ComputeEffectiveSlope(band), c.expected) << "type " << c.type << " slope " << c.slope;
  }
}

}  // namespace
}  // namespace kestin
