// Which design the engine runs: the per-section design against the analog bell, the settled
// comparison with the fitted design, and the gain-step cache.
#include "dsp/design/design_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/design/band_design.h"
#include "dsp/design/design_math.h"
#include "dsp/design/filter_design.h"
#include "tests/support/band_factory.h"

namespace kestin {
namespace {

using Complex = std::complex<double>;
using design_math::kPi;

double BiquadPower(const BiquadCoefficients& c, double f, double fs) {
  const Complex z1 = std::polar(1.0, -2.0 * kPi * f / fs);
  return std::norm((c.b0 + z1 * (c.b1 + z1 * c.b2)) / (1.0 + z1 * (c.a1 + z1 * c.a2)));
}

double DesignPower(const FilterDesign& d, double f, double fs) {
  double p = 1.0;
  for (int i = 0; i < d.sectionCount; ++i) p *= BiquadPower(d.biquad[i], f, fs);
  return p;
}

// The analog bell in closed form: (s^2 + s A / Q + 1) / (s^2 + s / (A Q) + 1), A = 10^(g / 40).
double BellPower(double f, double f0, double gainDb, double q) {
  const double a = std::pow(10.0, gainDb / 40.0), w = f / f0;
  return std::norm(Complex(1.0 - w * w, w * a / q) / Complex(1.0 - w * w, w / (a * q)));
}

bool WithinDb(double p1, double p2, double db) {
  return std::fabs(10.0 * std::log10(p1 / p2)) <= db;
}

using test::Band;

// A Bell runs on its single matched section when that stays within 0.07 dB of the analog bell
// at the 24 check points up to 16 kHz and 0.8 dB above, or sits at or above Nyquist; when
// settled, only if it also agrees with the fitted design to 0.008 dB at 48 points.
TEST(DesignSelection, BellPerSectionThresholds) {
  int perSection = 0, fitted = 0, settledPerSection = 0, settledFitted = 0;
  for (double fs : {44100.0, 48000.0, 96000.0}) {
    for (double f0 :
         {200.0, 1000.0, 3000.0, 6000.0, 10000.0, 15000.0, 20000.0, 0.5 * fs, 30000.0}) {
      for (double q : {0.3, 1.0, 4.0, 12.0}) {
        for (double gain : {-18.0, -6.0, -1.0, 1.0, 6.0, 18.0}) {
          const BandParams band = Band(kTypeBell, f0, gain, q);
          FilterDesign per;
          DesignBandFilterPerSection(per, band, fs);
          ASSERT_EQ(per.sectionCount, 1);
          bool accurate = f0 >= 0.5 * fs;
          if (!accurate) {
            accurate = true;
            const double top = std::min(0.4999 * fs, 20000.0);
            for (int i = 0; i < 24; ++i) {
              const double f = 1000.0 * std::pow(top / 1000.0, i / 23.0);
              accurate = accurate && WithinDb(BiquadPower(per.biquad[0], f, fs),
                                              BellPower(f, f0, gain, q), f <= 16000.0 ? 0.07 : 0.8);
            }
          }
          EXPECT_EQ(CheckDesignAccuracy(band, per, fs), accurate) << f0 << " " << q << " " << gain;

          FilterDesign moving;
          ChooseBandDesign(moving, band, fs, nullptr, false);
          EXPECT_EQ(moving.sectionCount, accurate ? 1 : 2) << f0 << " " << q << " " << gain;
          (accurate ? perSection : fitted)++;

          FilterDesign direct, settled;
          DesignBandFilter(direct, band, fs);
          bool agree = accurate;
          const double top = std::min(0.4999 * fs, 20000.0);
          for (int i = 0; i < 48 && agree; ++i) {
            const double f = 20.0 * std::pow(top / 20.0, i / 47.0);
            agree = WithinDb(DesignPower(per, f, fs), DesignPower(direct, f, fs), 0.008);
          }
          ChooseBandDesign(settled, band, fs, nullptr, true);
          EXPECT_EQ(settled.sectionCount, agree ? 1 : 2) << f0 << " " << q << " " << gain;
          if (accurate) (agree ? settledPerSection : settledFitted)++;
        }
      }
    }
  }
  EXPECT_GT(perSection, 0);
  EXPECT_GT(fitted, 0);
  EXPECT_GT(settledPerSection, 0);
  EXPECT_GT(settledFitted, 0);
}

// Only gain 0, a Bell or a 6 dB/oct shelf may run per section; a 12 dB/oct shelf never does.
TEST(DesignSelection, ShelfChoice) {
  for (int type : {kTypeLowShelf, kTypeHighShelf}) {
    const BandParams steep = Band(type, 1000.0, 6.0, 0.7071, 12);
    FilterDesign chosen, direct;
    ChooseBandDesign(chosen, steep, 48000.0, nullptr, false);
    DesignBandFilter(direct, steep, 48000.0);
    ASSERT_EQ(chosen.sectionCount, 2);
    EXPECT_EQ(chosen.biquad[0].b1, direct.biquad[0].b1);

    const BandParams gentle = Band(type, 1000.0, 6.0, 0.7071, 6);
    FilterDesign per;
    ChooseBandDesign(chosen, gentle, 48000.0, nullptr, false);
    DesignBandFilterPerSection(per, gentle, 48000.0);
    ASSERT_EQ(chosen.sectionCount, 1);
    EXPECT_EQ(chosen.biquad[0].a1, per.biquad[0].a1);
  }
}

// Between two 0.5 dB steps the cache blends the neighbours only where the blend at the middle
// stays within 0.02 dB of the middle's own fit; otherwise it designs directly.
TEST(GainStepCache, MidpointBlendWithinTolerance) {
  int blended = 0, direct = 0;
  for (int type : {kTypeBell, kTypeLowShelf, kTypeHighShelf}) {
    for (double f0 : {60.0, 1000.0, 9000.0, 19000.0, 23000.0}) {
      for (double q : {0.5, 4.0, 30.0}) {
        for (int slope : {12, 24}) {
          GainStepDesignCache cache;
          BandParams band = Band(type, f0, 0.1, q, slope);
          FilterDesign result, reference;
          DesignWithGainStepCache(cache, result, band, 48000.0);  // keys the cache
          for (double gain : {-20.75, -3.25, 2.25, 11.75, 27.25}) {
            band.gainDb = gain;
            DesignWithGainStepCache(cache, result, band, 48000.0);
            DesignBandFilter(reference, band, 48000.0);
            ASSERT_EQ(result.sectionCount, reference.sectionCount);
            const int slot = (static_cast<int>(std::floor(2.0 * gain)) % 32 + 32) % 32;
            ASSERT_NE(cache.pairCheck[slot], 0);
            if (cache.pairCheck[slot] == 2) {
              ++direct;
              for (int i = 0; i < result.sectionCount; ++i) {
                EXPECT_EQ(result.biquad[i].b0, reference.biquad[i].b0);
                EXPECT_EQ(result.biquad[i].a1, reference.biquad[i].a1);
              }
              continue;
            }
            ++blended;
            for (int i = 0; i < 32; ++i) {
              const double f = 20.0 * std::pow(1000.0, i / 31.0);
              EXPECT_TRUE(WithinDb(DesignPower(result, f, 48000.0),
                                   DesignPower(reference, f, 48000.0), 0.0201))
                  << type << " " << f0 << " " << q << " " << gain << " at " << f;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(blended, 0);
  EXPECT_GT(direct, 0);
}

TEST(GainStepCache, StepsSlotsAndKeying) {
  GainStepDesignCache cache;
  BandParams band = Band(kTypeLowShelf, 1000.0, 1.0, 0.7071, 12);
  FilterDesign result, at3, at35;
  DesignWithGainStepCache(cache, result, band, 48000.0);
  ASSERT_TRUE(cache.valid);

  // On a step: that step's fit alone, the same as the direct design.
  band.gainDb = 3.0;
  DesignWithGainStepCache(cache, result, band, 48000.0);
  DesignBandFilter(at3, band, 48000.0);
  for (int i = 0; i < result.sectionCount; ++i) EXPECT_EQ(result.biquad[i].b1, at3.biquad[i].b1);

  // 3.25 dB: steps 6 and 7 blended half and half.
  band.gainDb = 3.5;
  DesignBandFilter(at35, band, 48000.0);
  band.gainDb = 3.25;
  DesignWithGainStepCache(cache, result, band, 48000.0);
  EXPECT_EQ(cache.stepKeys[6], 6);
  EXPECT_EQ(cache.stepKeys[7], 7);
  ASSERT_EQ(cache.pairCheck[6], 1);
  for (int i = 0; i < result.sectionCount; ++i) {
    EXPECT_NEAR(result.biquad[i].b0, 0.5 * (at3.biquad[i].b0 + at35.biquad[i].b0), 1e-12);
    EXPECT_NEAR(result.biquad[i].a1, 0.5 * (at3.biquad[i].a1 + at35.biquad[i].a1), 1e-12);
  }

  // -0.25 dB: step -1 lives in slot 31.
  band.gainDb = -0.25;
  DesignWithGainStepCache(cache, result, band, 48000.0);
  EXPECT_EQ(cache.stepKeys[31], -1);
  EXPECT_TRUE(cache.stepValid[31]);
  EXPECT_EQ(cache.stepKeys[0], 0);

  // Anything but the gain re-keys the cache and designs directly.
  band.q = 2.0;
  DesignWithGainStepCache(cache, result, band, 48000.0);
  DesignBandFilter(at3, band, 48000.0);
  EXPECT_EQ(cache.key.q, 2.0);
  for (int i = 0; i < kGainStepSlots; ++i) EXPECT_FALSE(cache.stepValid[i]);
  for (int i = 0; i < result.sectionCount; ++i) EXPECT_EQ(result.biquad[i].b2, at3.biquad[i].b2);

  // A Tilt never touches its cache.
  GainStepDesignCache tiltCache;
  ChooseBandDesign(result, Band(kTypeTilt, 1000.0, 5.0, 1.0, 12), 48000.0, &tiltCache, false);
  EXPECT_FALSE(tiltCache.valid);
}

}  // namespace
}  // namespace kestin
