/*
 * Checks the normalised analog sections against closed forms, on a frequency axis where 1 is the
 * band's corner or centre. A design function fills an AnalogSection array and returns how many
 * sections it used; the tests then read the coefficients or hand array and count to Cascade,
 * MagnitudeAt or HighLimit. Notch and Band Pass prototypes come back as one section by value and
 * are evaluated the same way with a count of 1. Values that should come out without rounding are
 * compared with EXPECT_EQ, the others within a tolerance. The tests share no state.
 */
#include "dsp/design/analog_prototypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "dsp/design/design_math.h"
#include "tests/support/band_factory.h"

namespace kestin {
namespace {

using Complex = std::complex<double>;
using design_math::kPi;

// The cascade's rational function at an arbitrary point s of the normalised s-plane.
Complex Cascade(const AnalogSection* sections, int count, Complex s) {
  // Starting from 1 makes an empty cascade evaluate to unity gain.
  Complex h(1.0, 0.0);
  for (int i = 0; i < count; ++i) {
    const AnalogSection& c = sections[i];
    // Coefficients are stored in ascending powers of s, so b0 / a0 alone is the gain at s = 0.
    h *= (c.b0 + c.b1 * s + c.b2 * s * s) / (c.a0 + c.a1 * s + c.a2 * s * s);
  }
  return h;
}

// Evaluates on the imaginary axis, s = jw, with w as a multiple of the band's frequency.
double MagnitudeAt(const AnalogSection* sections, int count, double w) {
  return std::abs(Cascade(sections, count, Complex(0.0, w)));
}

double Db(double magnitude) {
  return 20.0 * std::log10(magnitude);
}

// The cascade's limit for s -> infinity, from the leading coefficients.
double HighLimit(const AnalogSection* sections, int count) {
  double h = 1.0;
  for (int i = 0; i < count; ++i) {
    const AnalogSection& c = sections[i];
    // A first-order section has b2 and a2 at 0, and dividing those would give NaN, so its limit
    // comes from the s terms. A first-order section therefore needs a nonzero a1.
    h *= c.a2 != 0.0 ? c.b2 / c.a2 : c.b1 / c.a1;
  }
  return h;
}

// The prototypes read type, Q and slope only; the gain is passed on its own.
BandParams Band(int32_t type, double q, int32_t slope) {
  return test::Band(type, 1000.0, 0.0, q, slope);
}

TEST(AnalogPrototypes, BellPeaksAtItsGainAndIsFlatAtBothEnds) {
  const double gains[] = {-30.0, -12.0, -3.0, 0.5, 6.0, 12.0, 30.0};
  const double qs[] = {0.025, 0.5, 0.7071, 2.0, 40.0};
  for (double gain : gains) {
    for (double q : qs) {
      SCOPED_TRACE(testing::Message() << "gain " << gain << " Q " << q);
      AnalogSection s[kMaxSections];
      ASSERT_EQ(DesignAnalogPrototype(Band(kTypeBell, q, 12), gain, s), 1);
      const double peak = std::pow(10.0, gain / 20.0);
      // The peak runs from 0.032 at -30 dB to 31.6 at +30 dB, so the tolerance is scaled by it to
      // stay equally strict for cuts and boosts.
      EXPECT_NEAR(MagnitudeAt(s, 1, 1.0), peak, 1e-12 * peak);
      EXPECT_EQ(std::abs(Cascade(s, 1, 0.0)), 1.0);
      EXPECT_EQ(HighLimit(s, 1), 1.0);
      // Peak and cut are symmetric on a log frequency axis.
      EXPECT_NEAR(MagnitudeAt(s, 1, 3.0), MagnitudeAt(s, 1, 1.0 / 3.0), 1e-12 * peak);
    }
  }
}

TEST(AnalogPrototypes, BellCoefficientsForTwelveDbAtQTwo) {
  AnalogSection s[kMaxSections];
  ASSERT_EQ(DesignAnalogPrototype(Band(kTypeBell, 2.0, 12), 12.0, s), 1);
  EXPECT_EQ(s[0].b0, 1.0);
  EXPECT_NEAR(s[0].b1, 0.99763, 5e-6);
  EXPECT_EQ(s[0].b2, 1.0);
  EXPECT_EQ(s[0].a0, 1.0);
  EXPECT_NEAR(s[0].a1, 0.25059, 5e-6);
  EXPECT_EQ(s[0].a2, 1.0);
  EXPECT_NEAR(MagnitudeAt(s, 1, 1.0), 3.981, 5e-4);
}

TEST(AnalogPrototypes, ShelvesReachHalfGainAtTheCornerAndFullGainOnThePlateau) {
  const double gains[] = {-30.0, -6.0, 0.25, 6.0, 18.0, 30.0};
  const double qs[] = {0.3, 0.7071, 2.0, 10.0};
  for (bool high : {false, true}) {
    for (int order = 1; order <= 4; ++order) {
      for (double gain : gains) {
        for (double q : qs) {
          SCOPED_TRACE(testing::Message() << (high ? "high" : "low") << " order " << order
                                          << " gain " << gain << " Q " << q);
          AnalogSection s[kMaxSections];
          const int count = DesignShelfPrototype(high, gain, q, order, s);
          // One section per pole pair and one more for an odd order: order 3 gives 1 + 1 = 2.
          ASSERT_EQ(count, order / 2 + order % 2);
          for (int i = 0; i < count; ++i) {
            // The first-order section of an odd order must be the last one; the pole pairs come
            // before it.
            const bool firstOrder = order % 2 == 1 && i == count - 1;
            EXPECT_EQ(s[i].a2 == 0.0 && s[i].b2 == 0.0, firstOrder) << "section " << i;
          }
          const double full = std::pow(10.0, gain / 20.0);
          // Half gain is meant in dB, and Q must not move it: an 18 dB shelf passes 9 dB at w = 1
          // for every Q in the table.
          EXPECT_NEAR(Db(MagnitudeAt(s, count, 1.0)), gain / 2.0, 1e-10);
          const double dc = std::abs(Cascade(s, count, 0.0));
          const double top = HighLimit(s, count);
          EXPECT_NEAR(dc, high ? 1.0 : full, 1e-12 * full);
          EXPECT_NEAR(top, high ? full : 1.0, 1e-12 * full);
          // The plateaus are reached: two decades out the shelf is within 0.05 dB of them.
          EXPECT_NEAR(Db(MagnitudeAt(s, count, 0.01)), high ? 0.0 : gain, 0.05);
          EXPECT_NEAR(Db(MagnitudeAt(s, count, 100.0)), high ? gain : 0.0, 0.05);
        }
      }
    }
  }
}

TEST(AnalogPrototypes, ShelfSectionCountsFollowTheEffectiveSlope) {
  struct Case {
    int32_t slope;
    int sections;
    bool endsFirstOrder;
  };
  // Slopes of 6 to 24 dB/oct map to orders 1 to 4. At 18 the order is 3, a pole pair followed by a
  // first-order section; from 24 on, the count stays at 2.
  const Case cases[] = {{6, 1, true},   {12, 1, false}, {18, 2, true},
                        {24, 2, false}, {30, 2, false}, {36, 2, false},
                        {48, 2, false}, {72, 2, false}, {96, 2, false}};
  for (int32_t type : {kTypeLowShelf, kTypeHighShelf}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "type " << type << " slope " << c.slope);
      AnalogSection s[kMaxSections];
      const int count = DesignAnalogPrototype(Band(type, 0.7071, c.slope), 9.0, s);
      ASSERT_EQ(count, c.sections);
      EXPECT_EQ(s[count - 1].a2 == 0.0, c.endsFirstOrder);
      // Built at the effective slope: 30 dB/oct and more is the 24 dB/oct shelf.
      AnalogSection reference[kMaxSections];
      // Slope 18 gives order 3, while 30 and 96 are both limited to 24 and give order 4.
      const int order = std::min<int32_t>(c.slope, 24) / 6;
      ASSERT_EQ(DesignShelfPrototype(type == kTypeHighShelf, 9.0, 0.7071, order, reference), count);
      for (int i = 0; i < count; ++i) {
        // Exact equality is fair because gain, Q and order are the same on both sides; a
        // difference means that the band's slope or Q was mapped to something else.
        EXPECT_EQ(s[i].b1, reference[i].b1);
        EXPECT_EQ(s[i].a1, reference[i].a1);
      }
    }
  }
}

// Numerator and denominator must match bit for bit, so that their ratio is exactly 1 at every
// frequency. The Q of 1.3 is off the Butterworth value on purpose: it may shape the poles, but the
// zeros have to follow.
TEST(AnalogPrototypes, ShelfAtZeroGainIsIdentityValued) {
  for (bool high : {false, true}) {
    for (int order = 1; order <= 4; ++order) {
      AnalogSection s[kMaxSections];
      const int count = DesignShelfPrototype(high, 0.0, 1.3, order, s);
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "order " << order << " section " << i);
        EXPECT_EQ(s[i].b0, s[i].a0);
        EXPECT_EQ(s[i].b1, s[i].a1);
        EXPECT_EQ(s[i].b2, s[i].a2);
      }
    }
  }
}

TEST(AnalogPrototypes, ShelfQShapesOnlyTheFirstPolePair) {
  AnalogSection butterworth[kMaxSections];
  AnalogSection peaked[kMaxSections];
  ASSERT_EQ(DesignShelfPrototype(false, 12.0, 1.0 / std::sqrt(2.0), 4, butterworth), 2);
  ASSERT_EQ(DesignShelfPrototype(false, 12.0, 3.0, 4, peaked), 2);
  // The first pair's damping goes with 1/Q, so raising Q from 1/sqrt(2) to 3 divides a1 by 3
  // sqrt(2), about 4.24. The second pair must not see Q at all.
  EXPECT_NEAR(butterworth[0].a1 / peaked[0].a1, 3.0 * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(butterworth[1].a1, peaked[1].a1);
  // Butterworth poles on radius 1/e: a0 a2 = 1/e^2 per pair, damping 2 sin(pi/8) (scaled by 1/e).
  const double e = std::pow(10.0, 12.0 / 160.0);
  // With Q at 1/sqrt(2) the first pair keeps its plain Butterworth damping: 2 sin(22.5 degrees) =
  // 0.765 for this pair and 2 sin(67.5 degrees) = 1.848 for the next.
  EXPECT_NEAR(butterworth[0].a1 * e, 2.0 * std::sin(kPi / 8.0), 1e-12);
  EXPECT_NEAR(butterworth[1].a1 * e, 2.0 * std::sin(3.0 * kPi / 8.0), 1e-12);
}

TEST(AnalogPrototypes, ButterworthMatchesItsClosedFormForEveryOrder) {
  const double ws[] = {0.01, 0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 10.0, 100.0};
  for (bool lowPass : {true, false}) {
    for (int order = 1; order <= 16; ++order) {
      SCOPED_TRACE(testing::Message() << (lowPass ? "low" : "high") << "-pass order " << order);
      AnalogSection s[kMaxSections];
      const int count = DesignButterworthPrototype(lowPass, order, s);
      ASSERT_EQ(count, order / 2 + order % 2);
      for (double w : ws) {
        // Squared magnitudes are compared, 1 / (1 + w^2n) for low-pass and w^2n / (1 + w^2n) for
        // high-pass. Order 2 at w = 2 gives 1/17 and 16/17.
        const double w2n = std::pow(w, 2.0 * order);
        const double expected = (lowPass ? 1.0 : w2n) / (1.0 + w2n);
        const double h = MagnitudeAt(s, count, w);
        // The tolerance has to be relative: order 16 at w = 100 is down to 1e-64, where a fixed
        // one would accept any tiny value.
        EXPECT_NEAR(h * h, expected, 1e-11 * expected) << "W " << w;
      }
    }
  }
}

TEST(AnalogPrototypes, ButterworthSectionOrderAndDampings) {
  AnalogSection s[kMaxSections];
  ASSERT_EQ(DesignButterworthPrototype(true, 16, s), 8);
  for (int k = 0; k < 8; ++k) {
    // Sections run from the least damped pair to the most damped: 2 sin(pi/32) = 0.196 first, 2
    // sin(15 pi/32) = 1.990 last.
    EXPECT_DOUBLE_EQ(s[k].a1, 2.0 * std::sin((2 * k + 1) * kPi / 32.0)) << "section " << k;
    EXPECT_EQ(s[k].a2, 1.0);
    EXPECT_EQ(s[k].b0, 1.0);
  }
  ASSERT_EQ(DesignButterworthPrototype(true, 3, s), 2);
  // Order 3 is a pair with damping 2 sin(pi/6) = 1, then the first-order section 1 / (1 + s).
  EXPECT_DOUBLE_EQ(s[0].a1, 1.0);
  EXPECT_EQ(s[0].a2, 1.0);
  EXPECT_EQ(s[1].a1, 1.0);
  EXPECT_EQ(s[1].a2, 0.0);
  ASSERT_EQ(DesignButterworthPrototype(false, 1, s), 1);
  EXPECT_EQ(s[0].b0, 0.0);
  EXPECT_EQ(s[0].b1, 1.0);
  EXPECT_EQ(s[0].a2, 0.0);
  // Order 0 is accepted and yields no sections, which Cascade evaluates as unity.
  EXPECT_EQ(DesignButterworthPrototype(false, 0, s), 0);
}

TEST(AnalogPrototypes, TiltPivotsAroundZeroDb) {
  struct Case {
    int32_t slope;
    bool firstOrder;
  };
  // The switch lies between 6 and 7 dB/oct: up to 6 the tilt is first order, from 7 on it is
  // second order, and steeper settings change nothing more.
  const Case cases[] = {{1, true}, {6, true}, {7, false}, {12, false}, {18, false}, {96, false}};
  const double gains[] = {-30.0, -6.0, 3.0, 6.0, 30.0};
  for (const Case& c : cases) {
    for (double gain : gains) {
      for (double q : {0.5, 0.7071, 4.0}) {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope << " gain " << gain << " Q " << q);
        AnalogSection s[kMaxSections];
        const int count = DesignAnalogPrototype(Band(kTypeTilt, q, c.slope), gain, s);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(s[0].a2 == 0.0, c.firstOrder);
        // The gain is split across both ends: 6 dB means -3 dB at DC, +3 dB at the top and 0 dB at
        // w = 1, whatever Q is.
        EXPECT_NEAR(Db(std::abs(Cascade(s, count, 0.0))), -gain / 2.0, 1e-10);
        EXPECT_NEAR(Db(HighLimit(s, count)), gain / 2.0, 1e-10);
        EXPECT_NEAR(Db(MagnitudeAt(s, count, 1.0)), 0.0, 1e-10);
      }
    }
  }
  AnalogSection s[kMaxSections];
  const int count = DesignAnalogPrototype(Band(kTypeTilt, 1.0, 6), 6.0, s);
  EXPECT_NEAR(std::abs(Cascade(s, count, 0.0)), std::pow(10.0, -6.0 / 40.0), 1e-15);
}

// DesignAnalogPrototype does not reject a type it has no design for but falls through to the tilt.
// That includes the Notch, whose real prototype has to be fetched from NotchPrototype.
TEST(AnalogPrototypes, OtherTypesAreBuiltAsTilt) {
  AnalogSection tilt[kMaxSections];
  AnalogSection other[kMaxSections];
  const int count = DesignAnalogPrototype(Band(kTypeTilt, 2.0, 12), 8.0, tilt);
  for (int32_t type : {int32_t{kTypeNotch}, int32_t{42}}) {
    ASSERT_EQ(DesignAnalogPrototype(Band(type, 2.0, 12), 8.0, other), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(other[i].b0, tilt[i].b0);
      EXPECT_EQ(other[i].b1, tilt[i].b1);
      EXPECT_EQ(other[i].a1, tilt[i].a1);
    }
  }
}

TEST(AnalogPrototypes, NotchNullsAndBandPassIsUnityAtTheCentre) {
  for (double q : {0.025, 0.3, 0.7071, 1.0, 5.0, 40.0}) {
    SCOPED_TRACE(testing::Message() << "Q " << q);
    const AnalogSection notch = NotchPrototype(q);
    const AnalogSection bandPass = BandPassPrototype(q);
    // At s = j the numerator 1 + s^2 cancels to exactly 0, so no tolerance is needed; the Band
    // Pass has the same value above and below the line there and gives exactly 1.
    EXPECT_EQ(MagnitudeAt(&notch, 1, 1.0), 0.0);
    EXPECT_EQ(Cascade(&bandPass, 1, Complex(0.0, 1.0)), Complex(1.0, 0.0));
    EXPECT_EQ(std::abs(Cascade(&notch, 1, 0.0)), 1.0);
    EXPECT_EQ(HighLimit(&notch, 1), 1.0);
    EXPECT_EQ(std::abs(Cascade(&bandPass, 1, 0.0)), 0.0);
    // Both are 3 dB down at the band edges, which are a bandwidth of 1/Q apart.
    const double half = 0.5 / q;
    // The edges are reciprocal and 1/Q apart: Q = 1 gives 0.618 and 1.618.
    for (double w : {std::sqrt(1.0 + half * half) - half, std::sqrt(1.0 + half * half) + half}) {
      EXPECT_NEAR(MagnitudeAt(&notch, 1, w), std::sqrt(0.5), 1e-12) << "W " << w;
      EXPECT_NEAR(MagnitudeAt(&bandPass, 1, w), std::sqrt(0.5), 1e-12) << "W " << w;
    }
  }
}

}  // namespace
}  // namespace kestin
