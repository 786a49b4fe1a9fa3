// Golden images of the band panel and the band readout, cut from the offscreen editor at
// 1280 x 720 (panel scale 0.828): a Bell with dynamics (meter reading, delete hovered, Solo on),
// the same in the mini layout with Delta on, a Low Shelf with dynamics at display scale 2, a Low
// Cut, a Tilt in the mini layout, a Bell with its dynamics off during a knob drag, and the
// readout beside a hovered node. The PNGs in tests/ui/panel/golden were looked at before they
// were committed. Tolerance as for the first screen: a pixel differs when a channel differs by
// more than 4; at most 0.05 % of the pixels may.
// KESTIN_UPDATE_GOLDEN=1 writes the current images as the new golden images instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/graphics/png_image.h"
#include "tests/framework/graphics/test_images.h"
#include "tests/ui/golden_image.h"
#include "tests/ui/panel/panel_fixture.h"

namespace kestin::ui::test {
namespace {

constexpr int kChannelLimit = 4;
constexpr double kShareLimit = 0.0005;

graphics::Bitmap Crop(const graphics::Bitmap& from, const graphics::Rect& r, float scale) {
  const int l = std::max(0, static_cast<int>(std::floor(r.L * scale)) - 2);
  const int t = std::max(0, static_cast<int>(std::floor(r.T * scale)) - 2);
  const int w = std::min(from.width, static_cast<int>(std::ceil(r.R * scale)) + 2) - l;
  const int h = std::min(from.height, static_cast<int>(std::ceil(r.B * scale)) + 2) - t;
  graphics::Bitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.Row(y)[x] = from.At(l + x, t + y);
  return out;
}

void ExpectGolden(const graphics::Bitmap& actual, const std::string& name) {
  test::ExpectGolden(actual, name, {kChannelLimit, kShareLimit});
}

struct PanelGolden : PanelFixture {
  void Shoot(const std::string& name) {
    Win().Frame();
    const graphics::Bitmap& frame = Win().FullFrame();
    ExpectGolden(Crop(frame, ThePanel().GetRECT(), editor.G().TotalScale()), name);
  }
  void Dynamics(int band, double range, float gain, float peak) {
    SetBand(band, {{kBandDynamics, 1}, {kBandRange, range}, {kBandSidechain, kSourceExternal}});
    editor.host->sidechainLeft = editor.host->sidechainRight = true;
    editor.host->Fill(0, 0.0, 256);
    editor.host->Process(256);
    editor.Eq().engine.bandGainDb[band].store(gain);
    editor.Eq().engine.bandGainPeakDb[band].store(peak);
  }
};

TEST_F(PanelGolden, BellWithDynamicsDeleteHoveredSoloOn) {
  PlaceBell(3, 1000.0, 4.0);
  Select(3);
  Dynamics(3, -6.0, -4.0f, -4.5f);
  ClickItem(kItemSolo);
  const NodePointF d = Centre(kItemDelete);
  Win().MouseMove(d.x, d.y);
  Shoot("panel_bell_dynamics");
}

TEST_F(PanelGolden, LowShelfWithDynamicsAtDisplayScaleTwo) {
  editor.Close();
  editor.Open(2.0f);
  SetBand(1, {{kBandActive, 1},
              {kBandType, kTypeLowShelf},
              {kBandFrequency, 150.0},
              {kBandGain, -5.0},
              {kBandSlope, 0}});
  Select(1);
  Dynamics(1, -12.0, -7.3f, -8.8f);
  Win().MouseMove(10, 300);
  Shoot("panel_low_shelf_dynamics_x2");
}

TEST_F(PanelGolden, BellWithDynamicsMiniDeltaOnBoostMeter) {
  editor.Eq().viewState.panelMini.store(true);
  PlaceBell(11, 3000.0, -6.0);
  Select(11);
  Dynamics(11, 6.0, 2.0f, 4.0f);
  ClickItem(kItemDelta);
  Win().MouseMove(10, 300);
  Shoot("panel_bell_dynamics_mini");
}

TEST_F(PanelGolden, LowCutNormal) {
  SetBand(0, {{kBandActive, 1}, {kBandType, kTypeLowCut}, {kBandFrequency, 80.0}, {kBandSlope, 3}});
  Select(0);
  Win().MouseMove(10, 300);
  Shoot("panel_low_cut");
}

TEST_F(PanelGolden, TiltMiniSizeHovered) {
  editor.Eq().viewState.panelMini.store(true);
  SetBand(7, {{kBandActive, 1}, {kBandType, kTypeTilt}, {kBandFrequency, 600.0}, {kBandGain, 3.0}});
  Select(7);
  const NodePointF s = Centre(kItemSize);
  Win().MouseMove(s.x, s.y);
  Shoot("panel_tilt_mini");
}

TEST_F(PanelGolden, BellWithDynamicsOffAndAKnobPressed) {
  PlaceBell(5, 250.0, -3.0);
  Select(5);
  // A drag in progress on Q (pressed, not yet released).
  const NodePointF q = Centre(kItemQ);
  Win().MouseDown(q.x + 25, q.y + 25);
  Win().MouseMove(q.x + 25, q.y + 5);
  Shoot("panel_bell_pressed");
  Win().MouseUp(q.x + 25, q.y + 5);
}

TEST_F(PanelGolden, ReadoutBesideAHoveredNode) {
  SetBand(2, {{kBandActive, 1},
              {kBandType, kTypeHighShelf},
              {kBandFrequency, 4000.0},
              {kBandGain, 5.0},
              {kBandSlope, 2},
              {kBandPlacement, kPlaceMid}});
  const NodePointF n = Node(2);
  Win().MouseMove(n.x, n.y);
  Win().Frame();
  ASSERT_FALSE(Readout().IsHidden());
  EXPECT_EQ(Readout().Band(), 2);
  EXPECT_EQ(Readout().Lines()[1], "+5.0 dB \xC2\xB7 Q 1.00 \xC2\xB7 18 dB/oct");
  const graphics::Bitmap& frame = Win().FullFrame();
  ExpectGolden(Crop(frame, Readout().GetRECT(), editor.G().TotalScale()), "band_readout");
  // Moving off every node hides it.
  Win().MouseMove(n.x + 200, 100);
  Win().Frame();
  EXPECT_TRUE(Readout().IsHidden());
}

}  // namespace
}  // namespace kestin::ui::test
