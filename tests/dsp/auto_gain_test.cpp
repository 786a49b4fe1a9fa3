// Auto gain: the level correction for named band settings, and the cache that redesigns only
// what changed.
#include "dsp/auto_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/support/alloc_counter.h"
#include "tests/support/band_factory.h"

namespace kestin {
namespace {

using test::Band;

struct GainCase {
  const char* name;
  BandParams bands[4];
  int count;
  double low, high;  // the estimate lies within [low, high]
};

TEST(AutoGain, EstimatesForNamedSettings) {
  const BandParams cut = Band(kTypeHighCut, 15.0, 0.0, 0.7, 96);
  const GainCase cases[] = {
      {"no band", {}, 0, 0.0, 0.0},
      {"narrow bell +6 dB", {Band(kTypeBell, 1000, 6, 8)}, 1, -1.0, -0.01},
      {"high shelf +6 dB", {Band(kTypeHighShelf, 2000, 6, 0.7)}, 1, -6.0, -0.5},
      {"low shelf -6 dB", {Band(kTypeLowShelf, 2000, -6, 0.7)}, 1, 0.5, 6.0},
      {"bell 0 dB", {Band(kTypeBell, 1000, 0, 1)}, 1, 0.0, 0.0},
      {"steep cut over the whole grid", {cut, cut, cut, cut}, 4, 30.0, 30.0},
  };
  for (const GainCase& c : cases) {
    auto estimator = std::make_unique<AutoGainEstimator>();
    BandParams bands[kNumBands];
    for (int i = 0; i < c.count; ++i) bands[2 * i + 1] = c.bands[i];
    const double g = EstimateAutoGain(*estimator, bands, 48000.0);
    EXPECT_GE(g, c.low) << c.name;
    EXPECT_LE(g, c.high) << c.name;
  }
}

// A flat gain of G dB over the whole grid must be undone exactly: a shelf cannot do that, but
// a cut through the whole grid saturates, and a +6 dB shelf well below 20 Hz is +6 dB everywhere.
TEST(AutoGain, AShelfBelowTheGridIsUndoneExactly) {
  auto estimator = std::make_unique<AutoGainEstimator>();
  BandParams bands[kNumBands];
  bands[0] = Band(kTypeHighShelf, 15.0, 6.0, 0.7, 24);
  const double g = EstimateAutoGain(*estimator, bands, 48000.0);
  EXPECT_NEAR(g, -6.0, 0.05);
}

TEST(AutoGain, TheCacheFollowsTheBands) {
  auto estimator = std::make_unique<AutoGainEstimator>();
  BandParams bands[kNumBands];
  bands[4] = Band(kTypeBell, 500, 9, 0.5);
  const double first = EstimateAutoGain(*estimator, bands, 48000.0);
  ASSERT_LT(first, -1.0);
  // Unchanged bands and rate: the stored result, nothing redesigned (a planted value survives).
  estimator->lastResultDb = 12.5;
  {
    test::AllocationScope scope;
    EXPECT_EQ(EstimateAutoGain(*estimator, bands, 48000.0), 12.5);
    EXPECT_EQ(scope.Take(), 0u);
  }
  // A change to an inactive band is no change.
  bands[9].gainDb = -12.0;
  EXPECT_EQ(EstimateAutoGain(*estimator, bands, 48000.0), 12.5);
  // A new rate redesigns every active band.
  const double powerBefore = estimator->bands[4].power[95];
  EXPECT_NE(EstimateAutoGain(*estimator, bands, 96000.0), 12.5);
  EXPECT_NE(estimator->bands[4].power[95], powerBefore);
  // Switched off: counts no more at once, though its powers stay.
  const double kept = estimator->bands[4].power[40];
  bands[4].active = 0;
  EXPECT_EQ(EstimateAutoGain(*estimator, bands, 96000.0), 0.0);
  EXPECT_EQ(estimator->bands[4].power[40], kept);
  // A NaN rate always counts as a change.
  EXPECT_EQ(EstimateAutoGain(*estimator, bands, 96000.0), 0.0);
  estimator->lastResultDb = 7.0;
  EstimateAutoGain(*estimator, bands, NAN);
  EXPECT_NE(estimator->lastResultDb, 7.0);
}

}  // namespace
}  // namespace kestin
