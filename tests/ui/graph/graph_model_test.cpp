// Which bands are in use, through a parameter access over the real parameter table.
#include <gtest/gtest.h>

#include "plugin/params/param_ids.h"
#include "tests/plugin/recording_param_access.h"
#include "ui/graph/band_edit_model.h"

namespace kestin::ui {
namespace {

// access is declared before gestures because gestures takes its address. The snapshot returns the
// same Params on each call, so a band's use can change only through the values set in access.
struct ModelFixture : ::testing::Test {
  test::RecordingParamAccess access;
  ParamGestures gestures{&access, {}};
  BandEditModel model;
  int snapshots = 0;
  void SetUp() override {
    model.gestures = &gestures;
    model.snapshot = [this](double& fs) {
      ++snapshots;
      fs = 44100.0;
      Params p;
      p.wetPercent = 42.0;
      return p;
    };
  }
};

TEST_F(ModelFixture, EveryParameterOfABandCountsForUse) {
  RefreshBandModel(model);
  EXPECT_EQ(snapshots, 1);
  EXPECT_EQ(model.sampleRate, 44100.0);
  EXPECT_EQ(model.params.wetPercent, 42.0);
  for (bool used : model.inUse) EXPECT_FALSE(used);
  for (int k = 0; k < kParamsPerBand; ++k) {
    // The parameters are spread over the bands, so that use is tested on more than band 0.
    const int32_t band = k % kNumBands;
    const int32_t index = BandParamIndex(band, k);
    const double def = access.GetDefault(index);
    // 0.001 off the default is still free; a bit more is in use.
    access.SetLive(index, def + 0.0009);
    RefreshBandModel(model);
    EXPECT_FALSE(model.inUse[band]) << k;
    // The type moves by a whole step; the other parameters go just past the 0.001 limit.
    access.SetLive(index, def + (k == kBandType ? 1.0 : 0.0011));
    RefreshBandModel(model);
    EXPECT_TRUE(model.inUse[band]) << k;
    for (int other = 0; other < kNumBands; ++other)
      if (other != band) {
        EXPECT_FALSE(model.inUse[other]) << k << " " << other;
      }
    // Without this the band would stay in use and fail the check of the other bands in the next
    // round.
    access.SetLive(index, def);
  }
}

TEST_F(ModelFixture, SelectionFallsWithItsBand) {
  access.SetLive(BandParamIndex(4, kBandSidechain), 1.0);  // only the side-chain choice
  access.SetLive(BandParamIndex(6, kBandActive), 1.0);
  model.selectedBand = 4;
  model.hoveredBand = 9;
  model.dragBand = 9;
  model.soloBand = 9;
  RefreshBandModel(model);
  EXPECT_TRUE(model.inUse[4]);
  EXPECT_EQ(model.selectedBand, 4);
  // Band 4 was in use through this one value. At 0 it is free, and the next refresh drops the
  // selection, though band 6 is still active.
  access.SetLive(BandParamIndex(4, kBandSidechain), 0.0);
  RefreshBandModel(model);
  EXPECT_EQ(model.selectedBand, -1);
  // Nothing else is touched here.
  EXPECT_EQ(model.hoveredBand, 9);
  EXPECT_EQ(model.dragBand, 9);
  EXPECT_EQ(model.soloBand, 9);
}

}  // namespace
}  // namespace kestin::ui
