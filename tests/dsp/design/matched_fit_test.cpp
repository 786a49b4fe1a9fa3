// The numeric tools of the matched fit, against closed forms.
#include "dsp/design/matched_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/design/fit_numerics.h"

namespace kestin {
namespace {

TEST(MatchedFitTools, MinPhiPolynomial) {
  EXPECT_DOUBLE_EQ(MinPhiPolynomial(1.0, 1.0, -0.25), 0.75);  // vertex at phi = 0.5
  EXPECT_DOUBLE_EQ(MinPhiPolynomial(1.0, 1.0, 1.0), 1.0);     // concave: ends only
  EXPECT_DOUBLE_EQ(MinPhiPolynomial(2.0, 0.5, 0.0), 0.5);
}

// The numerator's power on the unit circle reproduces the phi form it was made from.
TEST(MatchedFitTools, PhiToNumeratorRoundTrip) {
  const double forms[][3] = {{1.0, 4.0, -0.5}, {0.25, 0.01, -0.05}, {2.0, 2.0, 0.3}};
  for (const auto& p : forms) {
    double b0, b1, b2;
    PhiToNumerator(p[0], p[1], p[2], b0, b1, b2);
    for (double phi : {0.0, 0.1, 0.5, 0.9, 1.0}) {
      const BiquadCoefficients c{b0, b1, b2, 0.0, 0.0};
      const double want = p[0] * (1 - phi) + p[1] * phi + 4 * p[2] * phi * (1 - phi);
      EXPECT_NEAR(BiquadPowerAtPhi(c, phi), want, 1e-12) << phi;
    }
  }
}

TEST(MatchedFitTools, CubicRootPreference) {
  // (x - 2)(x - 0.5)(x + 3): the root above 1 wins.
  EXPECT_NEAR(SolveCubicRoot(3.0, -6.5, 0.5, 1.0), 2.0, 1e-12);
  // (x - 0.5)(x + 3)(x + 0.2): no root above 1, so the negative root largest in magnitude.
  EXPECT_NEAR(SolveCubicRoot(-0.3, -1.0, 2.7, 1.0), -3.0, 1e-12);
  // One real root: x^3 + x - 10 has x = 2.
  EXPECT_NEAR(SolveCubicRoot(-10.0, 1.0, 0.0, 1.0), 2.0, 1e-12);
}

TEST(MatchedFitTools, MinimaxLineSearch) {
  // max(|x - 1|, |2x + 1|, |0.5 x|) is smallest where x - 1 = -(2x + 1): x = 0, F = 1.
  const double c[] = {-1.0, 1.0, 0.0}, d[] = {1.0, 2.0, 0.5};
  EXPECT_NEAR(MinimaxLineSearch(c, d, 3, 5.0), 0.0, 1e-9);
  EXPECT_NEAR(MinimaxLineSearch(c, d, 3, -40.0), 0.0, 1e-9);
  EXPECT_EQ(MinimaxLineSearch(c, d, 0, 7.0), 7.0);
}

TEST(MatchedFitTools, MatchPolePairIsImpulseInvariant) {
  // Underdamped: poles at exp((-zeta +- j sqrt(1 - zeta^2)) wn).
  double a1, a2;
  MatchPolePair(0.3, 0.2, a1, a2);
  EXPECT_NEAR(a2, std::exp(-0.12), 1e-15);
  EXPECT_NEAR(a1, -2.0 * std::exp(-0.06) * std::cos(0.3 * std::sqrt(0.96)), 1e-15);
  // Overdamped: two real poles exp((-zeta +- r) wn).
  MatchPolePair(0.3, 2.0, a1, a2);
  const double r = std::sqrt(3.0);
  EXPECT_NEAR(a1, -(std::exp((-2.0 - r) * 0.3) + std::exp((r - 2.0) * 0.3)), 1e-15);
}

// A fit that the acceptance rule rejects makes the band fall back to its matched section and
// a first-order section that passes everything.
TEST(MatchedFitTools, RejectedFitIsRefused) {
  const AnalogSection bell{1.0, 2.0, 1.0, 1.0, 0.5, 1.0};
  FittedSectionPair pair = FitSectionNumerator(bell, 1000.0, 48000.0, nullptr, 0.0);
  EXPECT_TRUE(AcceptFittedSection(pair, bell, 2.0 * 3.14159265358979323846 * 1000.0 / 48000.0));
  pair.valid = 0;
  EXPECT_FALSE(AcceptFittedSection(pair, bell, 0.13));
  pair.valid = 1;
  pair.firstOrder.a1 = 0.96;
  EXPECT_FALSE(AcceptFittedSection(pair, bell, 0.13));
}

}  // namespace
}  // namespace kestin
