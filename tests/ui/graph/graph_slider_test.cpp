// The warp and dB-range strips and the display tick's cadence, on the real editor.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/graph/graph_fixture.h"

namespace kestin::ui::test {
namespace {

using GraphStrips = GraphFixture;

// Clicks map linearly across the strip's width less an 8 px margin at each end, and clicks inside
// a margin clamp to -1 or 1.
TEST_F(GraphStrips, WarpStripPositions) {
  GraphSlider& s = Slider(0);
  const graphics::Rect r = s.GetRECT();
  struct Case {
    float x;
    double warp;
  };
  // The travel spans two units of warp, so a quarter of it past the left margin gives -1 + 0.25 *
  // 2 = -0.5.
  const float w = r.W() - 16.0f;
  const Case cases[] = {{r.MW(), 0.0},
                        {r.L + 8.0f, -1.0},
                        {r.L + 2.0f, -1.0},
                        {r.R - 8.0f, 1.0},
                        {r.L + 8.0f + 0.25f * w, -0.5},
                        {r.R - 1.0f, 1.0}};
  for (const Case& c : cases) {
    // The wait keeps successive clicks from pairing into a double click, which would reset the
    // strip instead of setting it.
    Win().Advance(600);
    Win().Click(c.x, r.MH());
    EXPECT_NEAR(editor.Eq().viewState.frequencyWarp.load(), c.warp, 1e-6) << c.x;
  }
}

// With Shift held, the press must not jump to the pointer, and the drag then adds a tenth of the
// normal change to the stored value. On a strip 216 px wide the travel is 200 px, so 40 px adds
// 0.1 * 2 * 40 / 200 = 0.04.
TEST_F(GraphStrips, ShiftKeepsTheValueAndDragsAtATenth) {
  GraphSlider& s = Slider(0);
  const graphics::Rect r = s.GetRECT();
  editor.Eq().viewState.frequencyWarp.store(0.2);
  framework::MouseMod shift = framework::OffscreenWindow::Left();
  shift.S = true;
  Win().MouseDown(r.L + 20.0f, r.MH(), shift);
  EXPECT_EQ(editor.Eq().viewState.frequencyWarp.load(), 0.2);
  Win().MouseMove(r.L + 60.0f, r.MH(), shift);
  Win().MouseUp(r.L + 60.0f, r.MH(), shift);
  EXPECT_NEAR(editor.Eq().viewState.frequencyWarp.load(), 0.2 + 0.1 * 2.0 * 40.0 / (r.W() - 16.0f),
              1e-6);
}

// The drag must remember how far the pointer went past the limit. If it accumulated from the held
// value instead, coming back 3 dB from the lowest point would already read 6 + 3 = 9.
TEST_F(GraphStrips, RangeDragPastTheEndComesBackLate) {
  GraphSlider& s = Slider(1);
  const graphics::Rect r = s.GetRECT();
  // The travel covers 24 dB upward from 6 dB at the bottom margin; y grows downward, so adding to
  // it lowers the range.
  const float perDb = (r.H() - 16.0f) / 24.0f;
  const float start = r.B - 8.0f - 6.0f * perDb;  // 12 dB
  Win().MouseDown(r.MW(), start);
  EXPECT_NEAR(editor.Eq().viewState.dbRange.load(), 12.0, 1e-5);
  Win().MouseMove(r.MW(), start + 10.0f * perDb);  // to -> 2 dB: held at 6
  EXPECT_EQ(editor.Eq().viewState.dbRange.load(), 6.0);
  Win().MouseMove(r.MW(), start + 7.0f * perDb);  // back to 5 dB: still 6
  EXPECT_EQ(editor.Eq().viewState.dbRange.load(), 6.0);
  Win().MouseMove(r.MW(), start + 4.0f * perDb);  // 8 dB
  EXPECT_NEAR(editor.Eq().viewState.dbRange.load(), 8.0, 1e-4);
  Win().MouseUp(r.MW(), start + 4.0f * perDb);
}

TEST_F(GraphStrips, DoubleClickResetsAndTheGridFollows) {
  Win().FullFrame();
  editor.Eq().viewState.dbRange.store(24.0);
  Win().Frame();
  const int64_t grids = TheGraph().curves.counts.grid;
  EXPECT_EQ(TheGraph().dbRange, 24.0);
  const graphics::Rect r = Slider(1).GetRECT();
  // Separates the pair below from earlier clicks; with no time between them, the two clicks count
  // as one double click.
  Win().Advance(600);
  Win().Click(r.MW(), r.MH());
  Win().Click(r.MW(), r.MH());
  EXPECT_EQ(editor.Eq().viewState.dbRange.load(), 12.0);
  Win().Frame();
  EXPECT_EQ(TheGraph().dbRange, 12.0);
  // The dB range moves no frequency: the grid stays.
  EXPECT_EQ(TheGraph().curves.counts.grid, grids);
  // The strip redrew with the graph under it.
  bool graphDrawn = false;
  for (const graphics::Rect& d : Win().LastDirty()) graphDrawn |= d == TheGraph().GetRECT();
  EXPECT_TRUE(graphDrawn);
}

// The count must rise by exactly one, so a single warp change may not cost repeated rebuilds.
TEST_F(GraphStrips, WarpChangeRebuildsTheGridOnTheNextFrame) {
  Win().FullFrame();
  const int64_t grids = TheGraph().curves.counts.grid;
  Win().Advance(600);
  Win().Click(Slider(0).GetRECT().L + 30.0f, Slider(0).GetRECT().MH());
  Win().Frame();
  EXPECT_EQ(TheGraph().curves.counts.grid, grids + 1);
}

TEST_F(GraphStrips, DisplayTickFollowsOneBandAtATime) {
  // The bells run from 30 Hz to about 13.1 kHz (30 * 1.5^15), and the third argument cycles
  // through -1, 0 and 1.
  for (int b = 0; b < 16; ++b) PlaceBell(b, 30.0 * std::pow(1.5, b), b % 3 - 1.0);
  Win().FullFrame();
  // Taken by value because the counters keep running; a reference would make every difference
  // below zero.
  const CurveBuildCounts before = TheGraph().curves.counts;
  editor.Eq().GetParam(BandParamIndex(9, kBandGain)).Set(4.5);
  Win().Advance(17);
  Win().Frame();
  const CurveBuildCounts& after = TheGraph().curves.counts;
  for (int b = 0; b < 16; ++b) EXPECT_EQ(after.band[b] - before.band[b], b == 9 ? 1 : 0) << b;
  EXPECT_EQ(after.total - before.total, 1);
  EXPECT_EQ(after.grid, before.grid);
  // Nothing changed: nothing rebuilt and the graph not redrawn.
  const CurveBuildCounts settled = after;
  Win().Advance(17);
  Win().Frame();
  EXPECT_EQ(TheGraph().curves.counts.total, settled.total);
  for (const graphics::Rect& d : Win().LastDirty()) EXPECT_FALSE(d == TheGraph().GetRECT());
}

// The engine's gain reaches the curve inputs only when an analyzer update is due, not on each
// frame.
TEST_F(GraphStrips, DynamicGainIsPickedUpAtTheAnalyzerCadence) {
  SetBand(2,
          {{kBandActive, 1}, {kBandType, kTypeBell}, {kBandFrequency, 1000.0}, {kBandDynamics, 1}});
  // Long enough that this frame runs the update, which starts the 25 ms interval: 5 ms later is
  // too early, 30 ms is past it.
  Win().Advance(100);
  Win().Frame();
  editor.Eq().engine.bandGainDb[2].store(-3.004f);
  Win().Advance(5);  // not due yet
  Win().Frame();
  EXPECT_EQ(TheGraph().inputs.dynamicGainDb[2], 0.0);
  Win().Advance(25);
  Win().Frame();
  EXPECT_EQ(TheGraph().inputs.dynamicGainDb[2], -3.0);  // in steps of 0.01 dB
  EXPECT_FALSE(TheGraph().curves.dynamicDb[2].empty());
}

}  // namespace
}  // namespace kestin::ui::test

namespace kestin::ui::test {
namespace {

TEST_F(GraphFixture, AnalyzerRunsAtTheFirstTickThenEvery25Ms) {
  // The editor's first frames ran it already: its last run is the clock of some frame.
  const SpectrumAnalyzer& analyzer = GetBackground(editor.G())->analyzer;
  // Longer than the interval, so this frame is certain to run the analyzer and its time becomes
  // the reference.
  Win().Advance(100);
  Win().Frame();
  const int64_t first = analyzer.lastUpdate;
  EXPECT_EQ(first, Win().NowNs());
  Win().Advance(10);
  Win().Frame();
  EXPECT_EQ(analyzer.lastUpdate, first);
  // 24.9 ms since the last run, just short of due; the next 0.1 ms reaches 25 ms exactly, so the
  // limit itself counts as due.
  Win().Advance(14.9);
  Win().Frame();
  EXPECT_EQ(analyzer.lastUpdate, first);
  Win().Advance(0.1);
  Win().Frame();
  EXPECT_EQ(analyzer.lastUpdate, first + 25'000'000);
}

}  // namespace
}  // namespace kestin::ui::test
