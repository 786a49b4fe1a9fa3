// The band panel through the real plug-in in the offscreen window: following the selection,
// knob drags, click-to-type with its timing, wheel steps, round buttons, listening requests
// with what they do to the rendered sound, the background drag and the size toggle, the
// no-signal warning and the gain-reduction meter.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plugin/settings/settings_files.h"
#include "tests/support/signals.h"
#include "tests/ui/panel/panel_fixture.h"
#include "ui/text/text_fit.h"

namespace kestin::ui::test {
namespace {

using Ev = kestin::test::RecordingHost::Event;

struct PanelControl : PanelFixture {
  void SetUp() override {
    PlaceBell(3, 1000.0, 4.0);
    Select(3);
  }
  int P(int band, int offset) { return BandParamIndex(band, offset); }
  void ClickValue(int32_t id) {
    Win().Advance(600);
    const NodePointF v = ValuePoint(id);
    Win().Click(v.x, v.y);
    Win().Frame();
  }
};

// The function CreateBandPanel hands to the display tick is the PanelTick over the controls it
// made, and running it brings a new selection into the panel and the readout.
TEST_F(PanelControl, CreationReturnsThePanelTick) {
  BandPanelControls made;
  const EditorLayout layout = ComputeEditorLayout(1280, 720);
  const std::function<void()> tick =
      CreateBandPanel(editor.G(), &Model(), &TheGraph(), &layout, editor.Eq().engine.bandGainDb,
                      editor.Eq().engine.bandGainPeakDb, &made);
  const PanelTick* panelTick = tick.target<PanelTick>();
  ASSERT_NE(panelTick, nullptr);
  EXPECT_EQ(panelTick->panel, made.panel);
  EXPECT_EQ(panelTick->readout, made.readout);
  PlaceBell(3, 1000.0, 4.0);
  Model().selectedBand = 3;
  Model().hoveredBand = 3;
  EXPECT_TRUE(made.panel->IsHidden());
  tick();
  EXPECT_FALSE(made.panel->IsHidden());
  EXPECT_EQ(made.panel->Band(), 3);
  EXPECT_EQ(made.readout->Band(), 3);
}

TEST_F(PanelControl, FollowsTheSelectionAndSitsWhereItsPlacementSays) {
  Panel& panel = ThePanel();
  EXPECT_FALSE(panel.IsHidden());
  EXPECT_EQ(panel.Band(), 3);
  const graphics::Rect r = panel.GetRECT();
  EXPECT_NEAR(r.L, 183.14f, 0.01f);
  EXPECT_NEAR(r.T, 525.64f, 0.01f);
  EXPECT_NEAR(r.W(), 819.72f, 0.01f);
  EXPECT_NEAR(r.H(), 176.36f, 0.01f);
  EXPECT_EQ(panel.GetTargetRECT(), r);
  // A Low Cut narrows it at once.
  SetBand(3, {{kBandType, kTypeLowCut}});
  EXPECT_NEAR(panel.GetRECT().W(), 512 * 0.828f, 0.01f);
  EXPECT_EQ(panel.GetRECT().T, r.T);
  Select(-1);
  EXPECT_TRUE(panel.IsHidden());
  EXPECT_TRUE(Edits().empty());
}

TEST_F(PanelControl, KnobDragIsOneBalancedGesture) {
  const NodePointF c = Centre(kItemQ);
  const double before = Value(3, kBandQ);
  Win().Drag(c.x + 30, c.y + 30, c.x + 30, c.y - 20);  // off the value text: no dead zone
  EXPECT_GT(Value(3, kBandQ), before);
  ExpectBalanced();
  EXPECT_EQ(CountEvents(Edits(), Ev::kBegin, P(3, kBandQ)), 1);
  EXPECT_EQ(EditedIndices(), std::vector<int>{P(3, kBandQ)});
  EXPECT_FALSE(editor.G().IsTextEntryOpen());
}

TEST_F(PanelControl, ClosingTheEditorMidDragClosesTheGesture) {
  const NodePointF c = Centre(kItemFrequency);
  Win().MouseDown(c.x + 40, c.y + 40);
  Win().MouseMove(c.x + 40, c.y + 20);
  Win().MouseMove(c.x + 40, c.y);
  EXPECT_EQ(CountEvents(Edits(), Ev::kBegin, P(3, kBandFrequency)), 1);
  editor.Close();
  ExpectBalanced();
}

TEST_F(PanelControl, AClickOnTheValueTypesAfter260MsAndADoubleClickResets) {
  ClickValue(kItemGain);
  Win().Advance(250);
  Win().Frame();
  EXPECT_FALSE(editor.G().IsTextEntryOpen());
  Win().Advance(10);
  Win().Frame();
  ASSERT_TRUE(editor.G().IsTextEntryOpen());
  EXPECT_EQ(editor.G().TextEntryText(), "+4.0");
  EXPECT_EQ(ThePanel().TextParam(), P(3, kBandGain));
  Win().TypeText("-6.5");
  Win().PressKey(framework::kKeyReturn);
  Win().Frame();
  EXPECT_EQ(Value(3, kBandGain), -6.5);
  EXPECT_EQ(ThePanel().TextParam(), -1);
  ExpectBalanced();

  // A second click within 260 ms is a double click: the default, and no entry.
  Edits().clear();
  Win().Advance(600);
  const NodePointF v = ValuePoint(kItemGain);
  Win().Click(v.x, v.y);
  Win().Advance(100);
  Win().Click(v.x, v.y);
  Win().Run(500);
  EXPECT_FALSE(editor.G().IsTextEntryOpen());
  EXPECT_EQ(Value(3, kBandGain), 0.0);
  ExpectBalanced();

  // The frequency opens in hertz; the mini layout types on any click of the value box.
  ClickValue(kItemFrequency);
  Win().Run(300);
  ASSERT_TRUE(editor.G().IsTextEntryOpen());
  EXPECT_EQ(editor.G().TextEntryText(), "1000");
  Win().PressKey(framework::kKeyEscape);
  Win().Frame();
  EXPECT_EQ(ThePanel().TextParam(), -1);
}

// A frequency of 1.00 kHz opens its entry as 1000: while it is open the unit under it reads Hz,
// in both layouts, and kHz again once it closes.
TEST_F(PanelControl, AnOpenEntryShowsTheUnitOfWhatItHolds) {
  auto unitsDrawn = [&] {
    const LayoutRect& r = Geom().freqRect;
    std::vector<std::string> units;
    SetDrawnTextProbe([&](const DrawnText& d) {
      const bool inFreq = d.bounds.MW() > r.x && d.bounds.MW() < r.x + r.w && d.bounds.MH() > r.y &&
                          d.bounds.MH() < r.y + r.h;
      if (inFreq && (d.text == "Hz" || d.text == "kHz")) units.push_back(d.text);
      return true;
    });
    Win().FullFrame();
    SetDrawnTextProbe({});
    return units;
  };
  for (bool mini : {false, true}) {
    editor.Eq().viewState.panelMini.store(mini);
    Win().Frame();
    EXPECT_EQ(unitsDrawn(), std::vector<std::string>{"kHz"}) << mini;
    ClickValue(kItemFrequency);
    Win().Run(300);
    ASSERT_TRUE(editor.G().IsTextEntryOpen());
    EXPECT_EQ(editor.G().TextEntryText(), "1000");
    EXPECT_EQ(unitsDrawn(), std::vector<std::string>{"Hz"}) << mini;
    Win().PressKey(framework::kKeyEscape);
    Win().Frame();
    EXPECT_EQ(unitsDrawn(), std::vector<std::string>{"kHz"}) << mini;
  }
}

TEST_F(PanelControl, ABandChangeClosesAnOpenEntryWithoutApplyingIt) {
  PlaceBell(5, 300.0, -2.0);
  ClickValue(kItemGain);
  Win().Run(300);
  ASSERT_TRUE(editor.G().IsTextEntryOpen());
  Win().TypeText("9");
  Edits().clear();
  Select(5);
  EXPECT_FALSE(editor.G().IsTextEntryOpen());
  EXPECT_EQ(ThePanel().TextParam(), -1);
  Win().PressKey(framework::kKeyReturn);  // nothing left to confirm
  Win().Frame();
  EXPECT_EQ(Value(3, kBandGain), 4.0);
  EXPECT_EQ(Value(5, kBandGain), -2.0);
  EXPECT_TRUE(Edits().empty());
  // The deleted-band case: band 3's entry open, band 3 deleted from the panel.
  Select(3);
  ClickValue(kItemGain);
  Win().Run(300);
  ASSERT_TRUE(editor.G().IsTextEntryOpen());
  Win().TypeText("7");
  ThePanel().OnMouseDown(Centre(kItemDelete).x, Centre(kItemDelete).y, Win().Left());
  Win().Frame();
  EXPECT_EQ(Model().selectedBand, -1);
  EXPECT_FALSE(editor.G().IsTextEntryOpen());
  EXPECT_EQ(Value(3, kBandActive), Default(3, kBandActive));
  EXPECT_EQ(Value(3, kBandGain), Default(3, kBandGain));
  ExpectBalanced();
}

TEST_F(PanelControl, WheelStepsKnobsAndSlopeButNotKnobsDuringAnEntry) {
  SetBand(3, {{kBandType, kTypeHighShelf}, {kBandSlope, 1}});
  const NodePointF q = Centre(kItemQ);
  const double q0 = Value(3, kBandQ);
  Win().Wheel(q.x, q.y, 1);
  Win().Frame();
  EXPECT_GT(Value(3, kBandQ), q0);
  const NodePointF slope = Centre(kItemSlope);
  Win().Wheel(slope.x, slope.y, 1);
  Win().Frame();
  EXPECT_EQ(Value(3, kBandSlope), 2);
  ExpectBalanced();
  EXPECT_EQ(CountEvents(Edits(), Ev::kBegin, P(3, kBandQ)), 1);

  ClickValue(kItemGain);
  Win().Run(300);
  ASSERT_TRUE(editor.G().IsTextEntryOpen());
  Edits().clear();
  Win().Wheel(q.x, q.y, 1);
  Win().Wheel(slope.x, slope.y, 1);
  EXPECT_EQ(EditedIndices(), std::vector<int>{P(3, kBandSlope)});
  EXPECT_EQ(Value(3, kBandSlope), 3);
  Win().Wheel(slope.x, slope.y, 1);  // 24 dB/oct is a shelf's last position
  EXPECT_EQ(Value(3, kBandSlope), 3);
  ExpectBalanced();
}

TEST_F(PanelControl, RoundButtonsAndTheSlopeDrag) {
  ClickItem(kItemEnable);
  EXPECT_EQ(Value(3, kBandActive), 0.0);
  ClickItem(kItemEnable);
  EXPECT_EQ(Value(3, kBandActive), 1.0);
  ClickItem(kItemDynamics);
  EXPECT_EQ(Value(3, kBandDynamics), 1.0);
  ExpectBalanced();
  // A Low Cut's slope dragged from 6 to 96 dB/oct: one gesture.
  SetBand(3, {{kBandType, kTypeLowCut}, {kBandSlope, 0}});
  const LayoutRect& s = Geom().slopeRect;
  Win().Drag(s.x + 9, s.y + s.h - 9, s.x + 9, s.y, 6);
  EXPECT_EQ(Value(3, kBandSlope), 8);
  EXPECT_EQ(CountEvents(Edits(), Ev::kBegin, P(3, kBandSlope)), 1);
  ExpectBalanced();
  // Delete resets the band and clears the selection; the panel hides on the next frame.
  Edits().clear();
  ClickItem(kItemDelete);
  EXPECT_EQ(Model().selectedBand, -1);
  EXPECT_TRUE(ThePanel().IsHidden());
  EXPECT_EQ(Value(3, kBandType), Default(3, kBandType));
  ExpectBalanced();
}

TEST_F(PanelControl, TypeAndPlaceOpenTheListAndAChoiceIsOneGesture) {
  ClickItem(kItemType);
  ASSERT_FALSE(TheMenu().IsHidden());
  const graphics::Rect row = TheMenu().RowRect(kTypeHighShelf);
  Win().Advance(600);
  Win().Click(row.MW(), row.MH());
  Win().Frame();
  EXPECT_TRUE(TheMenu().IsHidden());
  EXPECT_EQ(Value(3, kBandType), kTypeHighShelf);
  EXPECT_EQ(EditedIndices(), std::vector<int>{P(3, kBandType)});
  ExpectBalanced();
  ClickItem(kItemPlacement);
  ASSERT_FALSE(TheMenu().IsHidden());
  const graphics::Rect side = TheMenu().RowRect(kPlaceSide);
  Win().Advance(600);
  Win().Click(side.MW(), side.MH());
  EXPECT_EQ(Value(3, kBandPlacement), kPlaceSide);
  // A resize closes an open list.
  ClickItem(kItemType);
  ASSERT_FALSE(TheMenu().IsHidden());
  Win().HostResize(1100, 650);
  Win().Frame();
  EXPECT_TRUE(TheMenu().IsHidden());
  ExpectBalanced();
}

TEST_F(PanelControl, SoloAndDeltaRequestsFollowTheButtonsAndTheBandsLife) {
  ClickItem(kItemSolo);
  EXPECT_EQ(SoloRequest(), 1 * 16 + 3);
  EXPECT_EQ(Model().soloBand, 3);
  ClickItem(kItemDelta);
  EXPECT_EQ(SoloRequest(), 2 * 16 + 3);
  EXPECT_EQ(Model().soloBand, -1);
  ClickItem(kItemDelta);
  EXPECT_EQ(SoloRequest(), 0 * 16 + 3);
  EXPECT_EQ(ThePanel().ListenModeOf(), kListenOff);
  // Another selection keeps the listening.
  ClickItem(kItemSolo);
  PlaceBell(6, 5000.0, 3.0);
  Select(6);
  EXPECT_EQ(SoloRequest(), 1 * 16 + 3);
  EXPECT_EQ(Model().soloBand, 3);
  // Deleting the soloed band ends it on the next frame.
  Select(3);
  ClickItem(kItemDelete);
  Win().Frame();
  EXPECT_EQ(SoloRequest(), 0 * 16 + 3);
  EXPECT_EQ(Model().soloBand, -1);
  EXPECT_TRUE(Edits().size() > 0);
  ExpectBalanced();
}

// RMS of the output after settling, for a sine at hz on both inputs.
double RenderedRms(kestin::test::HeadlessHost& host, double hz) {
  const int n = 256;
  double phase = 0.0;
  std::vector<double> out;
  for (int block = 0; block < 120; ++block) {
    for (int i = 0; i < n; ++i) {
      const double v = 0.25 * std::sin(phase);
      phase += 2.0 * std::numbers::pi * hz / 48000.0;
      host.in[0][i] = host.in[1][i] = v;
      host.in[2][i] = host.in[3][i] = 0.0;
    }
    host.Process(n);
    if (block >= 80) out.insert(out.end(), host.out[0].begin(), host.out[0].begin() + n);
  }
  return kestin::test::Rms(out);
}

TEST_F(PanelControl, SoloAndDeltaAreHeardAndClosingTheEditorEndsThem) {
  SetBand(3, {{kBandGain, 12.0}, {kBandQ, 4.0}});
  kestin::test::HeadlessHost& host = *editor.host;
  host.Fill(0, 0.0, 256);
  const double open100 = RenderedRms(host, 100.0);
  const double open1000 = RenderedRms(host, 1000.0);
  EXPECT_NEAR(open100, 0.25 / std::sqrt(2.0), 0.01);       // outside the band: untouched
  EXPECT_NEAR(open1000, 4 * 0.25 / std::sqrt(2.0), 0.05);  // +12 dB
  ClickItem(kItemSolo);
  EXPECT_LT(RenderedRms(host, 100.0), 0.2 * open100);  // only the band's region is heard
  EXPECT_GT(RenderedRms(host, 1000.0), 0.5 * open100);
  ClickItem(kItemDelta);
  EXPECT_LT(RenderedRms(host, 100.0), 0.1 * open100);  // only what the band adds
  EXPECT_NEAR(RenderedRms(host, 1000.0), open1000 - 0.25 / std::sqrt(2.0), 0.08);
  editor.Close();
  EXPECT_EQ(SoloRequest(), 0);
  EXPECT_NEAR(RenderedRms(host, 100.0), open100, 0.01);
}

TEST_F(PanelControl, BackgroundDragMovesThePanelAndTheSizeButtonTogglesMini) {
  const std::string folder = editor.Eq().viewState.settingsFolder;
  const LayoutRect& panel = Geom().panelRect;
  const float x = panel.x + panel.w - 5, y = panel.y + panel.h / 2;  // no item there
  ASSERT_EQ(PanelItemAt(Geom(), x, y), kItemNone);
  Win().Advance(600);
  Win().MouseDown(x, y);
  Win().MouseMove(x, y - 10);
  EXPECT_FALSE(editor.Eq().viewState.panelTop.load());
  Win().MouseMove(x, y - 17);
  Win().MouseUp(x, y - 17);
  EXPECT_TRUE(editor.Eq().viewState.panelTop.load());
  EXPECT_EQ(ReadDisplaySettings(folder).panelTop, 1);
  // The slide, frame by frame on the stepped clock: smoothstep over 320 ms, never past its ends.
  const float bottom = ThePanel().GetRECT().T;
  float last = bottom;
  for (int frame = 0; frame < 30; ++frame) {
    Win().Run(1000.0 / 60.0);
    const float top = ThePanel().GetRECT().T;
    EXPECT_LE(top, last);
    EXPECT_GE(top, 61.0f);
    last = top;
    if (frame == 9) {  // about halfway: near the middle, as smoothstep is symmetric
      EXPECT_NEAR(top, (bottom + 61.0f) / 2, 0.15f * (bottom - 61.0f));
    }
  }
  EXPECT_EQ(ThePanel().GetRECT().T, 61.0f);
  EXPECT_TRUE(ThePanel().Placement().pinned);

  ClickItem(kItemSize);
  EXPECT_TRUE(editor.Eq().viewState.panelMini.load());
  EXPECT_EQ(ReadDisplaySettings(folder).panelMini, 1);
  Win().Frame();
  EXPECT_TRUE(Geom().mini);
  EXPECT_NEAR(ThePanel().GetRECT().H(), 78 * 0.828f, 0.01f);
  EXPECT_TRUE(Edits().empty());
}

TEST_F(PanelControl, NoSignalWarningAfterThreeSecondsOfSilentExternalSideChain) {
  SetBand(3, {{kBandDynamics, 1}, {kBandSidechain, kSourceExternal}});
  kestin::test::HeadlessHost& host = *editor.host;
  host.sidechainLeft = host.sidechainRight = true;
  host.Fill(0, 0.0, 256);
  host.Fill(1, 0.0, 256);
  host.Fill(2, 0.0, 256);
  host.Fill(3, 0.0, 256);
  host.Process(256);
  Win().Run(2900);
  EXPECT_FALSE(ThePanel().SignalWarning());
  Win().Run(200);
  host.Process(256);
  Win().Run(100);
  EXPECT_TRUE(ThePanel().SignalWarning());
  host.Fill(2, 0.3, 256);
  host.Fill(3, 0.3, 256);
  for (int i = 0; i < 8; ++i) host.Process(256);
  Win().Run(100);
  EXPECT_FALSE(ThePanel().SignalWarning());
}

TEST_F(PanelControl, TheMeterFollowsADynamicBandFedThroughTheSideChain) {
  SetBand(3, {{kBandDynamics, 1},
              {kBandSidechain, kSourceExternal},
              {kBandThreshold, -40.0},
              {kBandRange, -9.0},
              {kBandRatio, 100.0}});
  kestin::test::HeadlessHost& host = *editor.host;
  host.sidechainLeft = host.sidechainRight = true;
  host.Fill(0, 0.0, 256);
  host.Fill(1, 0.0, 256);
  double phase = 0.0;
  for (int block = 0; block < 200; ++block) {  // a loud 1 kHz tone on the side-chain only
    for (int i = 0; i < 256; ++i) {
      host.in[2][i] = host.in[3][i] = 0.5 * std::sin(phase);
      phase += 2.0 * std::numbers::pi * 1000.0 / 48000.0;
    }
    host.Process(256);
  }
  Win().Run(100);
  const MeterDisplay& m = ThePanel().Meter();
  EXPECT_FALSE(m.boost);
  EXPECT_GT(m.reduction, 6.0f);
  EXPECT_LE(m.reduction, 9.0f);
  EXPECT_GE(m.peak, m.reduction - 0.1f);
  EXPECT_EQ(m.scaleMax, 9.0f);
  // Double-clicking the meter's number resets the peak.
  const LayoutRect& t = Geom().thresholdRect;
  const float cx = t.x + t.w / 2, cy = t.y + t.h / 2, s = Geom().scale;
  host.Fill(2, 0.0, 256);
  host.Fill(3, 0.0, 256);
  for (int i = 0; i < 400; ++i) host.Process(256);
  Win().Advance(600);
  Win().Click(cx + 10 * s, cy - 85 * s);
  Win().Click(cx + 10 * s, cy - 85 * s);
  Win().Run(100);
  EXPECT_LT(ThePanel().Meter().peak, 1.0f);
  EXPECT_TRUE(Edits().empty());
}

TEST(MeterDisplay, ReadingsRoundingAndScale) {
  struct Case {
    bool dynamics;
    float range, gain, peak;
    MeterDisplay expected;
  } cases[] = {
      {true, -6, -4, -4.5f, {false, 4.0f, 4.5f, 6}},
      {true, 6, 2.02f, 2.96f, {true, 2.0f, 3.0f, 3}},
      {true, -6, 1, 1, {false, 0, 0, 3}},  // the wrong direction shows nothing
      {false, -6, -4, -4, {false, 0, 0, 3}},
      {true, -30, -3.04f, -3.06f, {false, 3.05f, 3.1f, 6}},
      {true, -30, -3.02f, -3.04f, {false, 3.0f, 3.0f, 3}},
      {true, -30, -29.9f, -30, {false, 29.9f, 30, 30}},
  };
  for (const Case& c : cases) {
    const MeterDisplay m = ComputeMeterDisplay(c.dynamics, c.range, c.gain, c.peak);
    EXPECT_EQ(m.boost, c.expected.boost);
    EXPECT_NEAR(m.reduction, c.expected.reduction, 1e-5);
    EXPECT_NEAR(m.peak, c.expected.peak, 1e-5);
    EXPECT_EQ(m.scaleMax, c.expected.scaleMax) << c.gain;
  }
  EXPECT_EQ(FormatMeterValue(4.46f, false, 1), "-4.5");
  EXPECT_EQ(FormatMeterValue(0, false, 0), "0");
  EXPECT_EQ(FormatMeterValue(0.04f, true, 1), "0.0");
  EXPECT_EQ(FormatMeterValue(0.4f, true, 0), "0");
  EXPECT_EQ(FormatMeterValue(6, true, 0), "+6");
  EXPECT_EQ(FormatMeterValue(2, false, 0), "-2");
}

}  // namespace
}  // namespace kestin::ui::test
