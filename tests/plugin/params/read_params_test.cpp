/*
 * Checks how a flat array of parameter values, addressed by index, becomes the typed Params
 * record. ReadParams fills the whole record and ReadBandParams one band; most tests start from the
 * defaults and overwrite a few entries. Besides the mapping itself, the tests pin down that broken
 * host values end up in range and that reading does not allocate.
 */
#include "plugin/params/read_params.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/support/alloc_counter.h"

namespace kestin {
namespace {

// Returns a new array per call, so a test can overwrite entries without affecting another.
std::array<double, kNumParams> Defaults() {
  std::array<double, kNumParams> values{};
  for (int i = 0; i < kNumParams; ++i) values[i] = ParamDefs()[i].defaultValue;
  return values;
}

// Compares field by field, so a field added to BandParams goes unchecked until it gets a line
// here. The band number is printed because callers run this in a loop.
void ExpectSameBand(const BandParams& a, const BandParams& b, int band) {
  EXPECT_EQ(a.active, b.active) << band;
  EXPECT_EQ(a.type, b.type) << band;
  EXPECT_EQ(a.frequencyHz, b.frequencyHz) << band;
  EXPECT_EQ(a.gainDb, b.gainDb) << band;
  EXPECT_EQ(a.q, b.q) << band;
  EXPECT_EQ(a.slopeDbPerOct, b.slopeDbPerOct) << band;
  EXPECT_EQ(a.placement, b.placement) << band;
  EXPECT_EQ(a.dynamics, b.dynamics) << band;
  EXPECT_EQ(a.thresholdDb, b.thresholdDb) << band;
  EXPECT_EQ(a.rangeDb, b.rangeDb) << band;
  EXPECT_EQ(a.ratio, b.ratio) << band;
  EXPECT_EQ(a.attackMs, b.attackMs) << band;
  EXPECT_EQ(a.releaseMs, b.releaseMs) << band;
  EXPECT_EQ(a.sidechain, b.sidechain) << band;
  EXPECT_EQ(a.gainScale, b.gainScale) << band;
}

// Ties two sources of defaults together: the defaultValue entries of the parameter table and the
// values of a default-constructed Params. Changing one without the other fails here.
TEST(ReadParams, DefaultsGiveTheDefaultRecord) {
  const auto values = Defaults();
  const Params p = ReadParams(values.data());
  const Params d;
  EXPECT_EQ(p.outputGainDb, d.outputGainDb);
  EXPECT_EQ(p.autoGain, d.autoGain);
  EXPECT_EQ(p.bypass, d.bypass);
  EXPECT_EQ(p.phaseMode, d.phaseMode);
  EXPECT_EQ(p.wetPercent, d.wetPercent);
  EXPECT_EQ(p.gainScalePercent, d.gainScalePercent);
  for (int b = 0; b < kNumBands; ++b) ExpectSameBand(p.bands[b], d.bands[b], b);
}

TEST(ReadParams, EveryFieldFromItsIndex) {
  auto values = Defaults();
  values[0] = -4.5;
  values[1] = 1;
  values[2] = 0.5;  // flags are value >= 0.5
  values[3] = 1;
  values[4] = 40;
  values[229] = 150;
  const int i = BandParamIndex(6, 0);
  // Listed by offset within the band, in the order of the checks below. Some entries change on the
  // way: type 7.9 drops its fraction, slope choice 8 becomes 96 dB per octave, and dynamics 0.7
  // counts as on because it reaches 0.5.
  const double band[kParamsPerBand] = {1, 7.9, 2500, -3, 0.5, 8, 4, 0.7, -33, 12, 4, 1.5, 800, 1};
  for (int k = 0; k < kParamsPerBand; ++k) values[i + k] = band[k];
  const Params p = ReadParams(values.data());
  EXPECT_EQ(p.outputGainDb, -4.5);
  EXPECT_EQ(p.autoGain, 1);
  EXPECT_EQ(p.bypass, 1);
  EXPECT_EQ(p.phaseMode, kNaturalPhase);
  EXPECT_EQ(p.wetPercent, 40);
  EXPECT_EQ(p.gainScalePercent, 150);
  const BandParams& b = p.bands[6];
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.type, kTypeTilt);  // truncated
  EXPECT_EQ(b.frequencyHz, 2500);
  EXPECT_EQ(b.gainDb, -3);  // unscaled
  EXPECT_EQ(b.q, 0.5);
  EXPECT_EQ(b.slopeDbPerOct, 96);
  EXPECT_EQ(b.placement, kPlaceSide);
  EXPECT_EQ(b.dynamics, 1);
  EXPECT_EQ(b.thresholdDb, -33);
  EXPECT_EQ(b.rangeDb, 12);
  EXPECT_EQ(b.ratio, 4);
  EXPECT_EQ(b.attackMs, 1.5);
  EXPECT_EQ(b.releaseMs, 800);
  EXPECT_EQ(b.sidechain, kSourceExternal);
  // Gain Scale was set to 150 %, yet the band's factor stays 1.0 and its gain stays -3 rather than
  // -4.5: reading does not apply the scale.
  EXPECT_EQ(b.gainScale, 1.0);
  // The neighbouring band must still hold its defaults, which catches a write or read that is off
  // by a band. The temporary array lives until the end of this full expression, long enough for
  // the read.
  ExpectSameBand(p.bands[5], ReadBandParams(Defaults().data(), 5), 5);
}

// The parameter holds a choice index, while the record holds the slope looked up for it.
TEST(ReadParams, SlopeChoicesGiveDecibelsPerOctave) {
  auto values = Defaults();
  const int slope = BandParamIndex(2, kBandSlope);
  for (int choice = 0; choice < kNumSlopeChoices; ++choice) {
    values[slope] = choice;
    EXPECT_EQ(ReadBandParams(values.data(), 2).slopeDbPerOct, kSlopeDbPerOct[choice]);
  }
}

// Whatever a host sends, enumerations stay inside their lists and reals inside their ranges.
TEST(ReadParams, NonFiniteAndStrayValuesStayInRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Converting NaN, an infinity or 1e300 to an integer type is undefined in C++, so enumerations
  // have to be bounded before the cast, not after.
  for (double stray : {nan, inf, -inf, 1e300, -1e300, -3.0, 1e10}) {
    std::array<double, kNumParams> values;
    values.fill(stray);
    const Params p = ReadParams(values.data());
    EXPECT_TRUE(p.phaseMode == 0 || p.phaseMode == 1) << stray;
    EXPECT_TRUE(std::isfinite(p.outputGainDb) && std::isfinite(p.wetPercent) &&
                std::isfinite(p.gainScalePercent))
        << stray;
    for (const BandParams& b : p.bands) {
      EXPECT_GE(b.type, 0);
      EXPECT_LT(b.type, kNumBandTypes);
      EXPECT_GE(b.placement, 0);
      EXPECT_LT(b.placement, kNumPlacements);
      EXPECT_TRUE(b.sidechain == 0 || b.sidechain == 1);
      EXPECT_GE(b.slopeDbPerOct, 6);
      EXPECT_LE(b.slopeDbPerOct, 96);
      EXPECT_GE(b.frequencyHz, 15.0);
      EXPECT_LE(b.frequencyHz, 30000.0);
      EXPECT_GE(b.q, 0.025);
      EXPECT_GE(b.ratio, 1.0);
      EXPECT_GE(b.attackMs, 0.1);
      EXPECT_GE(b.releaseMs, 1.0);
      // Needed besides the lower bounds above, because positive infinity passes a greater-or-equal
      // check. The frequency is left out as it is already bounded on both sides.
      EXPECT_TRUE(std::isfinite(b.gainDb) && std::isfinite(b.thresholdDb) &&
                  std::isfinite(b.rangeDb) && std::isfinite(b.q) && std::isfinite(b.ratio) &&
                  std::isfinite(b.attackMs) && std::isfinite(b.releaseMs))
          << stray;
    }
  }
  // NaN takes the parameter's default: the engine sees the state it would have by default.
  auto values = Defaults();
  values[BandParamIndex(1, kBandFrequency)] = nan;
  values[BandParamIndex(1, kBandSlope)] = nan;
  const BandParams b = ReadBandParams(values.data(), 1);
  EXPECT_EQ(b.frequencyHz, Params().bands[1].frequencyHz);
  EXPECT_EQ(b.slopeDbPerOct, 12);
}

TEST(ReadParams, AllocatesNothing) {
  const auto values = Defaults();
  test::AllocationScope scope;
  const Params p = ReadParams(values.data());
  // Taken before the other assertion, so that a failure message built there cannot add to the
  // count.
  EXPECT_EQ(scope.Take(), 0u);
  EXPECT_EQ(p.bands[0].q, 1.0);
}

}  // namespace
}  // namespace kestin
