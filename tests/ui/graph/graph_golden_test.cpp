// Golden images of the graph (grid, labels, curves, fills, ranges, dynamic curves, nodes,
// strips, note strip, solo shading) rendered alone from the real editor's controls, so that
// other controls lying over the graph do not move them. Tolerance: a channel may differ by 8
// (rounding of the anti-aliased edges between compilers and maths libraries) on at most 0.2 %
// of the pixels; everything else must match. On failure the actual image and a diff are
// written to the test output folder; KESTIN_UPDATE_GOLDEN=1 rewrites the golden files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/graphics/png_image.h"
#include "tests/framework/graphics/test_images.h"
#include "tests/ui/graph/graph_fixture.h"
// The Windows headers that the fixture brings rename FindResource; ours is a plain function.
#ifdef FindResource
#undef FindResource
#endif
#include "tests/ui/golden_image.h"
#include "tests/ui/ui_test_support.h"

namespace kestin::ui::test {
namespace {

constexpr int kChannelLimit = 8;
constexpr double kShareLimit = 0.002;

struct GraphGolden : GraphFixture {
  // The graph, the two strips and the node layer drawn alone, cropped to the graph.
  graphics::Bitmap Render() {
    Win().Frame();
    auto g = MakeGraphics(editor.G().Width(), editor.G().Height());
    g->BeginFrame();
    const graphics::Rect r = TheGraph().GetRECT();
    g->SetDrawRegion(r);
    g->FillRect(graphics::Color::FromRgb(0x0C0D10), r);
    TheGraph().Draw(*g);
    for (int tag : {kTagWarpSlider, kTagRangeSlider, kTagNodeLayer}) {
      framework::Control& c = editor.Tag(tag);
      g->SetDrawRegion(c.GetRECT().Intersect(r));
      c.Draw(*g);
    }
    graphics::Bitmap out(static_cast<int>(r.W()), static_cast<int>(r.H()));
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.Row(y)[x] = g->Pixels().At(x + static_cast<int>(r.L), y + static_cast<int>(r.T));
    return out;
  }

  void Check(const std::string& name) {
    test::ExpectGolden(Render(), name, {kChannelLimit, kShareLimit});
  }
};

TEST_F(GraphGolden, OneBell) {
  PlaceBell(0, 1000.0, 6.0);
  Check("graph_one_bell");
}

TEST_F(GraphGolden, FourBandsSelectedAndHovered) {
  PlaceBell(0, 250.0, 4.0);
  SetBand(1, {{kBandActive, 1}, {kBandType, kTypeLowCut}, {kBandFrequency, 40.0}, {kBandSlope, 3}});
  SetBand(2, {{kBandActive, 1},
              {kBandType, kTypeHighShelf},
              {kBandFrequency, 6000.0},
              {kBandGain, -5.0},
              {kBandPlacement, kPlaceMid}});
  SetBand(3, {{kBandActive, 1},
              {kBandType, kTypeNotch},
              {kBandFrequency, 2500.0},
              {kBandQ, 4.0},
              {kBandPlacement, kPlaceLeft}});
  Win().Click(Node(0).x, Node(0).y);  // selects band 1
  Win().Advance(600);
  Win().MouseMove(Node(2).x + 2.0f, Node(2).y);  // hovers band 3
  EXPECT_EQ(Model().selectedBand, 0);
  EXPECT_EQ(Model().hoveredBand, 2);
  Check("graph_four_bands");
}

// All eight types twice, every placement, dynamics moving, Wet below 100 %, notes and ranges.
void SixteenBands(GraphFixture& f) {
  for (int b = 0; b < 16; ++b) {
    const int32_t type = b % 8;
    f.SetBand(b, {{kBandActive, b == 13 ? 0 : 1},
                  {kBandType, type},
                  {kBandFrequency, 25.0 * std::pow(1.55, b)},
                  {kBandGain, (b % 3 - 1) * 5.0},
                  {kBandQ, 0.7 + 0.2 * (b % 4)},
                  {kBandSlope, b % 9},
                  {kBandPlacement, b % 5},
                  {kBandDynamics, type <= kTypeHighShelf ? 1 : 0},
                  {kBandRange, b % 2 == 0 ? -6.0 : 4.0}});
  }
  for (int b = 0; b < 16; ++b)
    f.editor.Eq().engine.bandGainDb[b].store(static_cast<float>(b % 2 == 0 ? -2.5 : 1.5));
  f.editor.Eq().viewState.showAllRanges.store(true);
}

TEST_F(GraphGolden, SixteenBandsDynamicWetNotes) {
  SixteenBands(*this);
  editor.Eq().GetParam(kParamWet).Set(70.0);
  editor.Eq().viewState.notes.store(true);
  Win().Advance(600);
  Win().Click(Node(8).x, Node(8).y);  // band 9, a dynamic Bell: its range handle shows
  Win().Advance(30);
  EXPECT_EQ(Model().selectedBand, 8);
  Check("graph_sixteen_bands");
}

TEST_F(GraphGolden, SoloedBandShadesTheRest) {
  SixteenBands(*this);
  editor.Eq().viewState.frequencyWarp.store(0.5);
  editor.Eq().viewState.dbRange.store(24.0);
  Model().soloBand = 10;  // band 11, a High Shelf
  Win().Advance(30);
  Check("graph_soloed");
}

}  // namespace
}  // namespace kestin::ui::test
