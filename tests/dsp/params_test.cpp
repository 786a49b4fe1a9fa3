/*
 * Pins down the parameter record: its default values, how Gain Scale is applied to the bands, and
 * when a band counts as using the external sidechain. ApplyGainScale returns a scaled copy and
 * leaves its argument alone, so the caller's record and the scaled one can be compared side by
 * side.
 */
#include "dsp/params.h"

#include <gtest/gtest.h>

namespace kestin {
namespace {

// Restates the record's defaults on purpose rather than deriving them: they are what a fresh
// plug-in, the parameter table and the stored formats start from, so changing one must mean
// changing this list too, knowingly.
TEST(Params, DefaultsMatchTheSnapshotRecord) {
  const Params p;
  EXPECT_EQ(p.outputGainDb, 0.0);
  EXPECT_EQ(p.autoGain, 0);
  EXPECT_EQ(p.bypass, 0);
  EXPECT_EQ(p.phaseMode, kZeroLatency);
  EXPECT_EQ(p.wetPercent, 100.0);
  EXPECT_EQ(p.gainScalePercent, 100.0);
  const double expected[kNumBands] = {30,    45.4,   68.7,   104.0,  157.3,  238.1,  360.3,  545.3,
                                      825.2, 1248.8, 1889.9, 2860.0, 4328.1, 6549.8, 9912.0, 15000};
  for (int b = 0; b < kNumBands; ++b) {
    const BandParams& band = p.bands[b];
    // The list is rounded to one decimal, hence the tolerance of 0.05. The centres are evenly
    // spaced on a log scale, each about 1.513 times the one before.
    EXPECT_NEAR(band.frequencyHz, expected[b], 0.05) << "band " << b;
    EXPECT_EQ(band.active, 0);
    EXPECT_EQ(band.type, kTypeBell);
    EXPECT_EQ(band.gainDb, 0.0);
    EXPECT_EQ(band.q, 1.0);
    EXPECT_EQ(band.slopeDbPerOct, 12);
    EXPECT_EQ(band.placement, kPlaceStereo);
    EXPECT_EQ(band.dynamics, 0);
    EXPECT_EQ(band.thresholdDb, -20.0);
    EXPECT_EQ(band.rangeDb, -6.0);
    EXPECT_EQ(band.ratio, 100.0);
    EXPECT_EQ(band.attackMs, 10.0);
    EXPECT_EQ(band.releaseMs, 100.0);
    EXPECT_EQ(band.sidechain, kSourceBandInput);
    EXPECT_EQ(band.gainScale, 1.0);
  }
  EXPECT_DOUBLE_EQ(p.bands[15].frequencyHz, 15000.0);
}

TEST(Params, GainScaleScalesStaticGainOnly) {
  struct Case {
    double percent, gainIn, gainOut, factor;
  };
  const Case cases[] = {{0, 12, 0, 0}, {200, 15, 30, 2}, {100, -7.5, -7.5, 1}, {50, 10, 5, 0.5}};
  for (const Case& c : cases) {
    Params p;
    p.gainScalePercent = c.percent;
    p.bands[3].gainDb = c.gainIn;
    // Differs from the default of -6, so a range that was scaled or reset would show. At 200
    // percent the gain goes from 15 to 30 dB while this stays 9.
    p.bands[3].rangeDb = 9;
    const Params s = ApplyGainScale(p);
    EXPECT_DOUBLE_EQ(s.bands[3].gainDb, c.gainOut);
    EXPECT_DOUBLE_EQ(s.bands[3].gainScale, c.factor);
    EXPECT_EQ(s.bands[3].rangeDb, 9);
    EXPECT_EQ(s.gainScalePercent, c.percent);
    EXPECT_EQ(p.bands[3].gainScale, 1.0) << "the unscaled record keeps factor 1";
  }
}

TEST(Params, ExternalSidechainFlagsCountOnlyDynamicTypes) {
  Params p;
  p.bands[4].dynamics = 1;
  p.bands[4].type = kTypeLowShelf;
  p.bands[4].sidechain = kSourceExternal;
  // The second argument restricts the search to active bands; with false, a band that is switched
  // off counts too.
  EXPECT_TRUE(BandsUseExternalSidechain(p, false));
  EXPECT_FALSE(BandsUseExternalSidechain(p, true)) << "inactive band";
  p.bands[4].active = 1;
  EXPECT_TRUE(BandsUseExternalSidechain(p, true));
  // Dynamics and the external source stay set on this active band, so the type alone must turn the
  // answer to false.
  p.bands[4].type = kTypeNotch;
  EXPECT_FALSE(BandsUseExternalSidechain(p, false));
}

}  // namespace
}  // namespace kestin
