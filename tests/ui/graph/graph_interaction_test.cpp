// Node editing on the real editor: scripted pointer and key events in the offscreen window,
// parameters read back through the plug-in object, every gesture log balanced.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/graph/graph_fixture.h"
#include "ui/graph/node_interaction.h"

namespace kestin::ui::test {
namespace {

using GraphEdit = GraphFixture;

// The bands made by earlier clicks stay in place, so the expected band counts up by one with each
// case: the 60 Hz click fills band 0, the 16000 Hz click band 4.
TEST_F(GraphEdit, DoubleClickCreatesTheProposedBandAtTheClick) {
  struct Case {
    double hz, db;
    int32_t type;
    bool gainBearing;
  };
  const Case cases[] = {{60.0, 3.0, kTypeLowCut, false},
                        {150.0, -4.0, kTypeLowShelf, true},
                        {1000.0, 3.0, kTypeBell, true},
                        {11000.0, 5.0, kTypeHighShelf, true},
                        {16000.0, 2.0, kTypeHighCut, false}};
  int band = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    const float x = XOf(c.hz), y = YOf(c.db);
    DoubleClick(x, y);
    // The click's own frequency, not the proposed one.
    EXPECT_NEAR(Value(band, kBandFrequency), c.hz, c.hz * 2e-3);
    EXPECT_EQ(Value(band, kBandActive), 1.0);
    EXPECT_EQ(Value(band, kBandType), c.type);
    EXPECT_NEAR(Value(band, kBandGain), c.gainBearing ? c.db : 0.0, 0.02);
    for (int k : {kBandQ, kBandSlope, kBandPlacement, kBandDynamics, kBandRange})
      EXPECT_EQ(Value(band, k), Default(band, k)) << k;
    // Only these, in this order, each as one gesture.
    std::vector<int> expected{BandParamIndex(band, kBandFrequency),
                              BandParamIndex(band, kBandActive)};
    // No type gesture is expected for a Bell, so the 1000 Hz click gives three edits (frequency,
    // active, gain), while the 150 Hz click gives four.
    if (c.type != kTypeBell) expected.push_back(BandParamIndex(band, kBandType));
    if (c.gainBearing) expected.push_back(BandParamIndex(band, kBandGain));
    EXPECT_EQ(EditedIndices(), expected);
    ExpectBalanced();
    EXPECT_EQ(Model().selectedBand, band);
    Edits().clear();
    ++band;
  }
}

TEST_F(GraphEdit, NoNewBandOnANodeOrWithAllSixteenInUse) {
  PlaceBell(0, 1000.0, 6.0);
  const NodePointF p = Node(0);
  // Three pixels away still counts as on the node, so the double click must not take the free band
  // 1.
  DoubleClick(p.x + 3.0f, p.y);
  EXPECT_EQ(Value(1, kBandActive), 0.0);
  EXPECT_TRUE(Edits().empty());
  // Bands 1 to 15 run from 60 Hz to about 17.5 kHz at -3 dB. The click at 500 Hz and 9 dB is thus
  // clear of every node, and what stops a new band is that none is free.
  for (int b = 1; b < 16; ++b) PlaceBell(b, 40.0 * std::pow(1.5, b), -3.0);
  DoubleClick(XOf(500.0), YOf(9.0));
  EXPECT_TRUE(Edits().empty());
}

TEST_F(GraphEdit, PressWithoutMovementSelectsAndOpensNoGesture) {
  PlaceBell(3, 2000.0, 4.0);
  const NodePointF p = Node(3);
  Win().Click(p.x, p.y);
  Win().Frame();
  EXPECT_EQ(Model().selectedBand, 3);
  EXPECT_TRUE(Edits().empty());
  // A click on empty space (clear of the band panel at the bottom) clears it.
  Win().Advance(600);
  Win().Click(XOf(100.0), YOf(8.0));
  EXPECT_EQ(Model().selectedBand, -1);
  EXPECT_TRUE(Edits().empty());
}

TEST_F(GraphEdit, DragMovesFrequencyAndGainWithTheModifiers) {
  struct Case {
    const char* what;
    bool shift;
    bool notes;
    int32_t type;
  };
  const Case cases[] = {{"plain", false, false, kTypeBell},
                        {"shift", true, false, kTypeBell},
                        {"notes", false, true, kTypeBell},
                        {"notch", false, false, kTypeNotch}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The note switch and band 5 are set afresh in each case, so the snapping of the "notes" case
    // does not reach the "notch" case.
    editor.Eq().viewState.notes.store(c.notes);
    SetBand(5, {{kBandActive, 1}, {kBandType, c.type}, {kBandFrequency, 1000.0}, {kBandGain, 0}});
    const GraphGeometry geo = Geo();
    const NodePointF p = Node(5);
    const float dx = 60.0f, dy = -50.0f;
    framework::MouseMod mod = framework::OffscreenWindow::Left();
    mod.S = c.shift;
    Win().Drag(p.x, p.y, p.x + dx, p.y + dy, 5, mod);
    Win().Frame();
    // With shift the node follows a tenth of the pointer's path: 60 px right and 50 px up count as
    // 6 px and 5 px.
    const double e = c.shift ? 0.1 : 1.0;
    const double hz =
        XToFrequency({geo.left, geo.width}, p.x + static_cast<float>(e * dx), geo.warp);
    const double got = Value(5, kBandFrequency);
    if (c.notes) {
      // The expected note is that of the unsnapped end position, so snapping at the steps in
      // between must leave no trace.
      EXPECT_NEAR(got, SnapToSemitone(hz), 1e-6 * hz);
      const double semis = 12.0 * std::log2(got / 440.0);
      EXPECT_NEAR(semis, std::round(semis), 1e-6);
    } else {
      EXPECT_NEAR(got, hz, hz * 1e-3);
    }
    const bool gainBearing = c.type != kTypeNotch;
    // 0 dB lies at mid-height, and dbRange is reached 45 % of the height away from it. On a graph
    // 400 px high with a 12 dB range, 50 px up are 50 / 400 / 0.45 * 12 = 3.33 dB. Upward dy is
    // negative, hence the sign.
    const double db = gainBearing ? -(e * dy / geo.height) / 0.45 * geo.dbRange : 0.0;
    EXPECT_NEAR(Value(5, kBandGain), db, 0.01);
    // One gesture per parameter across the whole drag.
    const int freq = BandParamIndex(5, kBandFrequency), gain = BandParamIndex(5, kBandGain);
    EXPECT_EQ(CountEvents(Edits(), Event::kBegin, freq), 1);
    EXPECT_EQ(CountEvents(Edits(), Event::kEnd, freq), 1);
    EXPECT_EQ(CountEvents(Edits(), Event::kBegin, gain), gainBearing ? 1 : 0);
    // The 5 passed to Drag comes back as five performs between one begin and one end.
    EXPECT_EQ(CountEvents(Edits(), Event::kPerform, freq), 5);
    std::vector<int> expected{freq};
    if (gainBearing) expected.push_back(gain);
    EXPECT_EQ(EditedIndices(), expected);
    ExpectBalanced();
    EXPECT_FALSE(Model().dragging);
    EXPECT_EQ(Model().dragBand, -1);
  }
}

// A drag that started each step from the snapped value would round every one-pixel move back to
// 440 Hz and never leave it. The unsnapped position has to be carried along between moves.
TEST_F(GraphEdit, SnappedDragStillAccumulatesSmallMovements) {
  editor.Eq().viewState.notes.store(true);
  PlaceBell(2, 440.0, 0.0);
  const NodePointF p = Node(2);
  Win().MouseDown(p.x, p.y);
  // A semitone is several pixels wide; one-pixel steps keep the note at first, then move it.
  std::vector<double> sent;
  for (int i = 1; i <= 40; ++i) {
    Win().MouseMove(p.x + static_cast<float>(i), p.y);
    sent.push_back(Value(2, kBandFrequency));
  }
  Win().MouseUp(p.x + 40.0f, p.y);
  EXPECT_NEAR(sent.front(), 440.0, 1e-6);
  // After 40 px the node must be about three semitones up or more, 440 * 2^(3/12) = 523.25 Hz; the
  // factor 0.999 leaves room for rounding.
  EXPECT_GT(sent.back(), 440.0 * std::pow(2.0, 3.0 / 12.0) * 0.999);
  ExpectBalanced();
}

TEST_F(GraphEdit, WheelChangesQOnABellAndSlopeOnACut) {
  PlaceBell(0, 1000.0, 3.0);
  SetBand(1, {{kBandActive, 1}, {kBandType, kTypeLowCut}, {kBandFrequency, 60.0}});
  // Over empty space with nothing selected: nothing.
  Win().Wheel(XOf(5000.0), YOf(-9.0), 1.0f);
  EXPECT_TRUE(Edits().empty());
  const NodePointF bell = Node(0);
  const double q0 = Value(0, kBandQ);
  // One wheel unit multiplies Q by 2^(1/6), about 1.12, and the units add up: +1 and then -3 leave
  // q0 * 2^(-2/6), about 0.79 of q0.
  Win().Wheel(bell.x, bell.y, 1.0f);
  EXPECT_NEAR(Value(0, kBandQ), q0 * std::pow(2.0, 1.0 / 6.0), 1e-9);
  Win().Wheel(bell.x, bell.y, -3.0f);
  EXPECT_NEAR(Value(0, kBandQ), q0 * std::pow(2.0, -2.0 / 6.0), 1e-9);
  ExpectBalanced();
  const NodePointF cut = Node(1);
  const double slope0 = Value(1, kBandSlope);
  Win().Wheel(cut.x, cut.y, 5.0f);  // one choice per event, whatever the size
  EXPECT_EQ(Value(1, kBandSlope), slope0 + 1);
  // Twelve more events run past the last slope; the index has to stop at kNumSlopeChoices - 1 and
  // not wrap round.
  for (int i = 0; i < 12; ++i) Win().Wheel(cut.x, cut.y, 1.0f);
  EXPECT_EQ(Value(1, kBandSlope), kNumSlopeChoices - 1);
  Edits().clear();
  Win().Wheel(cut.x, cut.y, 1.0f);  // at the end: no change, no gesture
  EXPECT_TRUE(Edits().empty());
  // With a selection, the wheel over empty space works on the selected band.
  Win().Advance(600);
  Win().Click(bell.x, bell.y);
  const double q1 = Value(0, kBandQ);
  Win().Wheel(XOf(8000.0), YOf(-9.0), 1.0f);
  EXPECT_NEAR(Value(0, kBandQ), q1 * std::pow(2.0, 1.0 / 6.0), 1e-9);
}

TEST_F(GraphEdit, DeleteFreesTheSelectedBand) {
  framework::KeyPress del;
  del.code = framework::kKeyDelete;
  EXPECT_FALSE(Win().KeyDown(del));  // no selection: not handled
  SetBand(7, {{kBandActive, 1},
              {kBandType, kTypeHighShelf},
              {kBandFrequency, 9000.0},
              {kBandGain, -5.0},
              {kBandPlacement, kPlaceSide},
              {kBandQ, 2.0}});
  // The press on this node also selects band 7, and that selection is what the Backspace further
  // down acts on.
  const NodePointF p = Node(7);
  // Dragging: handled, nothing removed.
  Win().MouseDown(p.x, p.y);
  Win().MouseMove(p.x + 4.0f, p.y + 4.0f);
  EXPECT_TRUE(Win().KeyDown(del));
  EXPECT_EQ(Value(7, kBandActive), 1.0);
  Win().MouseUp(p.x + 4.0f, p.y + 4.0f);
  Edits().clear();
  framework::KeyPress back;
  back.code = framework::kKeyBackspace;
  EXPECT_FALSE(Win().KeyUp(back));
  EXPECT_TRUE(Win().KeyDown(back));
  for (int k = 0; k < kParamsPerBand; ++k) EXPECT_NEAR(Value(7, k), Default(7, k), 1e-9) << k;
  EXPECT_EQ(Model().selectedBand, -1);
  EXPECT_FALSE(Model().inUse[7]);
  // The reset touches fourteen parameters, not just the six that the test set.
  EXPECT_EQ(EditedIndices().size(), 14u);
  ExpectBalanced();
}

TEST_F(GraphEdit, AltClickSwitchesABandAndKeepsTheSelection) {
  PlaceBell(4, 300.0, 2.0);
  PlaceBell(9, 3000.0, -2.0);
  Win().Click(Node(9).x, Node(9).y);
  framework::MouseMod alt = framework::OffscreenWindow::Left();
  alt.A = true;
  Win().Advance(600);
  Win().Click(Node(4).x, Node(4).y, alt);
  EXPECT_EQ(Value(4, kBandActive), 0.0);
  EXPECT_EQ(Model().selectedBand, 9);
  EXPECT_TRUE(Model().inUse[4]);  // switched off but changed: still in use
  ExpectBalanced();
  Win().Advance(600);
  // Band 4 is off but still in use, so its node can be hit again and the same click turns it back
  // on.
  Win().Click(Node(4).x, Node(4).y, alt);
  EXPECT_EQ(Value(4, kBandActive), 1.0);
  Win().Advance(600);
  Win().Click(XOf(60.0), YOf(-10.0), alt);  // empty space deselects
  EXPECT_EQ(Model().selectedBand, -1);
}

TEST_F(GraphEdit, RangeHandleDragChangesRangeOnly) {
  SetBand(6, {{kBandActive, 1},
              {kBandType, kTypeBell},
              {kBandFrequency, 800.0},
              {kBandGain, 2.0},
              {kBandDynamics, 1},
              {kBandRange, -6.0}});
  // The handle can be grabbed only while its band is selected, so the node is clicked first. The
  // handle then sits at gain plus range, 2 - 6 = -4 dB.
  Win().Click(Node(6).x, Node(6).y);
  Win().Frame();
  const float hy = RangeHandleY(Model(), Geo());
  EXPECT_NEAR(hy, YOf(2.0 - 6.0), 1e-3);
  Win().Advance(600);
  Win().Drag(Node(6).x + 1.0f, hy, Node(6).x + 1.0f, hy + 30.0f, 3);
  // Dragging down lowers the range: 30 px on a 400 px high graph with a 12 dB range are 2 dB, from
  // -6 to -8.
  const double expected = -6.0 - 30.0 / Geo().height / 0.45 * Geo().dbRange;
  EXPECT_NEAR(Value(6, kBandRange), expected, 0.01);
  EXPECT_NEAR(Value(6, kBandGain), 2.0, 1e-9);
  EXPECT_NEAR(Value(6, kBandFrequency), 800.0, 1e-6);
  EXPECT_EQ(EditedIndices(), std::vector<int>{BandParamIndex(6, kBandRange)});
  ExpectBalanced();
}

TEST_F(GraphEdit, NodeUnderTheWarpStripIsStillGrabbed) {
  const graphics::Rect strip = Slider(0).GetRECT();
  const float x = strip.MW() + 20.0f, y = strip.MH();
  // A Bell whose node lies under the strip.
  const GraphGeometry geo = Geo();
  PlaceBell(0, XToFrequency({geo.left, geo.width}, x, geo.warp), YToGain(geo, y));
  const double warp = editor.Eq().viewState.frequencyWarp.load();
  Win().Drag(Node(0).x, Node(0).y, Node(0).x + 10.0f, Node(0).y + 20.0f, 2);
  // If the strip took the press, the warp would move and the gain would stay.
  EXPECT_EQ(editor.Eq().viewState.frequencyWarp.load(), warp);
  EXPECT_LT(Value(0, kBandGain), YToGain(geo, y) - 0.5);  // 20 px down: -0.78 dB
  ExpectBalanced();
}

// No mouse up is sent, so the open frequency and gain gestures can get their ends only from the
// closing editor.
TEST_F(GraphEdit, ClosingTheEditorMidDragClosesTheGestures) {
  PlaceBell(1, 500.0, 0.0);
  Win().MouseDown(Node(1).x, Node(1).y);
  Win().MouseMove(Node(1).x + 5.0f, Node(1).y - 5.0f);
  editor.Close();
  ExpectBalanced();
}

// Hit testing on a model of its own: exact distances, ties and the selection's priority.
TEST(NodeHitTest, NearestTiesAndSelection) {
  BandEditModel model;
  const GraphGeometry geo{0.0f, 0.0f, 1000.0f, 400.0f, 0.0, 12.0, false};
  const AxisRect axis{0.0f, 1000.0f};
  auto place = [&](int b, float x) {
    model.inUse[b] = true;
    model.params.bands[b].type = kTypeNotch;  // on the 0 dB line, y = 200
    model.params.bands[b].frequencyHz = XToFrequency(axis, x, 0.0);
  };
  place(2, 500.0f);
  place(5, 504.0f);
  // The x positions are read back because 500 and 504 px pass through a frequency and may return
  // slightly rounded; the tie and the 10 px edge below need the exact values.
  const float x2 = NodePoint(model, 2, geo).x, x5 = NodePoint(model, 5, geo).x;
  EXPECT_EQ(HitTestNode(model, x2 + 1.0f, 200.0f, geo), 2);         // nearer to 2
  EXPECT_EQ(HitTestNode(model, x5 - 1.0f, 200.0f, geo), 5);         // nearer to 5
  EXPECT_EQ(HitTestNode(model, 0.5f * (x2 + x5), 200.0f, geo), 5);  // tie: the higher band
  model.selectedBand = 2;
  // The point lies on band 5 itself and 4 px from band 2, and still band 2 wins.
  EXPECT_EQ(HitTestNode(model, x5, 200.0f, geo), 2);  // selected and within 10 px
  // The edge: 10 px is a hit, beyond it none.
  model.selectedBand = -1;
  EXPECT_EQ(HitTestNode(model, x2, 200.0f - 10.0f, geo), 2);
  EXPECT_EQ(HitTestNode(model, x2 - 10.0f, 200.0f, geo), 2);
  EXPECT_EQ(HitTestNode(model, x2 - 10.01f, 200.0f, geo), -1);
  EXPECT_EQ(HitTestNode(model, x5 + 10.01f, 200.0f, geo), -1);
  // A band not in use is never hit.
  model.inUse[5] = false;
  // The point is 2 px from band 5 and 6 px from band 2; with band 5 free, the farther node is hit.
  EXPECT_EQ(HitTestNode(model, x5 + 2.0f, 200.0f, geo), 2);
}

TEST(NodeHitTest, RangeHandleOnlyOnTheSelectedDynamicBand) {
  BandEditModel model;
  const GraphGeometry geo{0.0f, 0.0f, 1000.0f, 400.0f, 0.0, 12.0, false};
  model.inUse[3] = true;
  BandParams& band = model.params.bands[3];
  band.type = kTypeBell;
  band.gainDb = 0.0;
  // 12 dB take 45 % of 400 px, so 6 dB are 6 / 12 * 180 = 90 px.
  band.rangeDb = -6.0;  // handle 90 px below the node
  band.dynamics = 1;
  const NodePointF p = NodePoint(model, 3, geo);
  EXPECT_FALSE(HitTestRangeHandle(model, p.x, p.y + 90.0f, geo));  // not selected
  model.selectedBand = 3;
  EXPECT_TRUE(HitTestRangeHandle(model, p.x, p.y + 90.0f, geo));
  EXPECT_TRUE(HitTestRangeHandle(model, p.x + 8.0f, p.y + 90.0f, geo));
  EXPECT_FALSE(HitTestRangeHandle(model, p.x + 8.1f, p.y + 90.0f, geo));
  band.type = kTypeTilt;  // gain-bearing but never dynamic
  EXPECT_FALSE(HitTestRangeHandle(model, p.x, p.y + 90.0f, geo));
  // A handle lying on its node: the node wins.
  band.type = kTypeBell;
  // This puts the handle 0.1 / 12 * 180 = 1.5 px below the node, so the point tested is within
  // reach of both.
  band.rangeDb = -0.1;
  EXPECT_FALSE(HitTestRangeHandle(model, p.x, p.y, geo));
}

}  // namespace
}  // namespace kestin::ui::test
