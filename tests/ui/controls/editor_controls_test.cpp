// The right column's controls through the real plug-in object: knob drags, fine drags, double
// clicks and typed values as host gestures; the OUTPUT knob with Auto Gain on; the editor
// closed mid-drag; the switches; the meter's ballistics on the stepped clock; the drag gesture
// itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plugin/params/param_defs.h"
#include "tests/plugin/recording_param_access.h"
#include "tests/ui/editor_fixture.h"
#include "ui/controls/edit_gestures.h"
#include "ui/controls/meter_switch.h"

namespace kestin::ui {
namespace {

using graphics::Rect;
using test::Balanced;
using test::CountEvents;
using test::EditorFixture;
using Event = kestin::test::RecordingHost::Event;

double Norm(EditorFixture& f, int index) {
  return f.Eq().GetParam(index).Normalized();
}

TEST(KnobGestures, DragsMoveTheParameterInOneBalancedGesture) {
  struct Case {
    bool fine;
    float dy;  // total movement, upwards negative
    double perPixel;
  } cases[] = {{false, 40, 1.0 / 200}, {true, 40, 1.0 / 1000}, {false, -20, 1.0 / 200}};
  for (const Case& c : cases) {
    EditorFixture f;
    f.host->SetParam(kParamWet, 50.0);
    const double start = Norm(f, kParamWet);
    const Rect wet = f.RectOf(kTagWetKnob);
    framework::MouseMod mod = framework::OffscreenWindow::Left();
    mod.S = c.fine;
    f.Edits().clear();
    // On the ring (below the value box), so the drag moves at once.
    f.window->Drag(wet.MW(), wet.B - 6, wet.MW(), wet.B - 6 + c.dy, 4, mod);
    EXPECT_NEAR(Norm(f, kParamWet), start - c.dy * c.perPixel, 1e-9) << c.fine << " " << c.dy;
    EXPECT_EQ(CountEvents(f.Edits(), Event::kBegin, kParamWet), 1);
    EXPECT_EQ(CountEvents(f.Edits(), Event::kEnd, kParamWet), 1);
    EXPECT_EQ(CountEvents(f.Edits(), Event::kPerform, kParamWet), 4);
    EXPECT_TRUE(Balanced(f.Edits()));
  }
}

TEST(KnobGestures, APressOnTheValueTextWaitsForThreePixels) {
  EditorFixture f;
  const Rect wet = f.RectOf(kTagWetKnob);
  const float cx = wet.MW(), cy = wet.MH() - 12;  // inside the value box
  f.window->MouseDown(cx, cy);
  f.window->MouseMove(cx, cy + 1);  // 1
  f.window->MouseMove(cx, cy + 2);  // summed 2: still nothing
  EXPECT_TRUE(f.Edits().empty());
  f.window->MouseMove(cx, cy + 3.5f);  // summed 3.5: all of it at once
  f.window->MouseUp(cx, cy + 3.5f);
  EXPECT_NEAR(Norm(f, kParamWet), 1.0 - 3.5 / 200, 1e-9);
  EXPECT_TRUE(Balanced(f.Edits()));
}

TEST(KnobGestures, DoubleClickResetsAndAClickOnTheValueOpensAnEntryAfter260Ms) {
  EditorFixture f;
  f.host->SetParam(kParamGainScale, 150.0);
  const Rect gain = f.RectOf(kTagGainKnob);
  const float cx = gain.MW(), cy = gain.MH() - 12;
  f.window->Click(cx, cy);
  f.window->Advance(100);
  f.window->Click(cx, cy);  // a double click: the default, no entry
  f.window->Run(400);
  EXPECT_DOUBLE_EQ(f.Value(kParamGainScale), 100.0);
  EXPECT_FALSE(f.G().IsTextEntryOpen());
  EXPECT_TRUE(Balanced(f.Edits()));

  f.window->Advance(1000);
  f.window->Click(cx, cy);
  f.window->Advance(259);
  f.window->Frame();
  EXPECT_FALSE(f.G().IsTextEntryOpen());
  f.window->Advance(1);
  f.window->Frame();
  ASSERT_TRUE(f.G().IsTextEntryOpen());
  EXPECT_EQ(f.G().TextEntryText(), "100");
  f.Edits().clear();
  f.window->PressKey(framework::kKeyReturn);  // confirmed unchanged: nothing is set
  EXPECT_TRUE(f.Edits().empty());

  f.window->Advance(1000);
  f.window->Click(cx, cy);
  f.window->Run(300);
  ASSERT_TRUE(f.G().IsTextEntryOpen());
  f.window->TypeText("75");
  f.window->PressKey(framework::kKeyReturn);
  EXPECT_DOUBLE_EQ(f.Value(kParamGainScale), 75.0);
  EXPECT_EQ(CountEvents(f.Edits(), Event::kBegin, kParamGainScale), 1);
  EXPECT_TRUE(Balanced(f.Edits()));

  f.window->Advance(1000);
  f.window->Click(cx, cy);
  f.window->Run(300);
  f.window->TypeText("loud");  // does not parse: nothing changes
  f.window->PressKey(framework::kKeyReturn);
  EXPECT_DOUBLE_EQ(f.Value(kParamGainScale), 75.0);
}

TEST(KnobGestures, OutputKnobWithAutoGainShowsTheEstimateAndSwitchesItOff) {
  EditorFixture f;
  // A band that boosts, so the estimate is below 0.
  f.host->SetParam(BandParamIndex(0, kBandActive), 1.0);
  f.host->SetParam(BandParamIndex(0, kBandGain), 12.0);
  f.host->SetParam(BandParamIndex(0, kBandFrequency), 1000.0);
  f.host->SetParam(kParamAutoGain, 1.0);
  f.window->Frame();
  const Rect out = f.RectOf(kTagOutputKnob);
  f.Edits().clear();
  f.window->Drag(out.MW(), out.B - 6, out.MW(), out.B - 26);  // 20 pixels up
  EXPECT_DOUBLE_EQ(f.Value(kParamAutoGain), 0.0);
  const double outNorm = Norm(f, kParamOutputGain);
  // 20 pixels are a tenth of the 60 dB range; the drag started from the (negative) estimate,
  // not from Output Gain's 0 dB.
  EXPECT_LT(f.Value(kParamOutputGain), 6.0 - 1.0);
  EXPECT_GT(outNorm, 0.0);
  EXPECT_EQ(CountEvents(f.Edits(), Event::kBegin, kParamOutputGain), 1);
  EXPECT_EQ(CountEvents(f.Edits(), Event::kBegin, kParamAutoGain), 1);
  EXPECT_EQ(CountEvents(f.Edits(), Event::kPerform, kParamAutoGain), 1);
  EXPECT_TRUE(Balanced(f.Edits()));

  // Double click with Auto Gain on: Output Gain's default and Auto Gain off in one gesture.
  f.host->SetParam(kParamAutoGain, 1.0);
  f.window->Advance(1000);
  f.Edits().clear();
  f.window->Click(out.MW(), out.B - 6);
  f.window->Advance(50);
  f.window->Click(out.MW(), out.B - 6);
  EXPECT_DOUBLE_EQ(f.Value(kParamOutputGain), 0.0);
  EXPECT_DOUBLE_EQ(f.Value(kParamAutoGain), 0.0);
  EXPECT_TRUE(Balanced(f.Edits()));
}

TEST(KnobGestures, ClosingTheEditorMidDragEndsTheGesture) {
  for (bool loseCapture : {false, true}) {
    EditorFixture f;
    const Rect wet = f.RectOf(kTagWetKnob);
    f.window->MouseDown(wet.MW(), wet.B - 6);
    f.window->MouseMove(wet.MW(), wet.B - 16);
    f.window->MouseMove(wet.MW(), wet.B - 26);
    ASSERT_EQ(CountEvents(f.Edits(), Event::kBegin, kParamWet), 1);
    ASSERT_EQ(CountEvents(f.Edits(), Event::kEnd, kParamWet), 0);
    if (loseCapture) {
      f.window->LoseCapture();
      EXPECT_EQ(CountEvents(f.Edits(), Event::kEnd, kParamWet), 1);
    }
    f.Close();
    std::string why;
    EXPECT_TRUE(Balanced(f.Edits(), &why)) << why;
    EXPECT_EQ(CountEvents(f.Edits(), Event::kEnd, kParamWet), 1);
  }
}

TEST(Switches, AClickTogglesInOneGestureAndAutomationRedraws) {
  EditorFixture f;
  const Rect bypass = f.RectOf(kTagBypass);
  f.window->Click(bypass.MW(), bypass.MH());
  EXPECT_DOUBLE_EQ(f.Value(kParamBypass), 1.0);
  EXPECT_EQ(CountEvents(f.Edits(), Event::kBegin, kParamBypass), 1);
  EXPECT_EQ(CountEvents(f.Edits(), Event::kEnd, kParamBypass), 1);
  f.window->Advance(100);
  f.window->Click(bypass.MW(), bypass.MH());  // the double click's second press toggles back
  EXPECT_DOUBLE_EQ(f.Value(kParamBypass), 0.0);
  EXPECT_EQ(CountEvents(f.Edits(), Event::kBegin, kParamBypass), 2);
  const Rect autoGain = f.RectOf(kTagAutoGain);
  framework::MouseMod right;
  right.R = true;
  f.window->Advance(1000);
  f.window->Click(autoGain.MW(), autoGain.MH(), right);
  EXPECT_DOUBLE_EQ(f.Value(kParamAutoGain), 0.0);
  EXPECT_TRUE(Balanced(f.Edits()));
}

TEST(MeterBallistics, LevelsFallPeaksHoldAndTheReadoutKeepsTheMaximum) {
  EditorFixture f;
  KestinEQ& eq = f.Eq();
  framework::Control& meter = f.Tag(kTagMeter);
  MeterReading m{};
  f.window->Frame();
  ASSERT_TRUE(ReadMeter(&meter, m));
  EXPECT_TRUE(std::isinf(m.levelDb[0]) && m.levelDb[0] < 0);
  EXPECT_TRUE(std::isinf(m.maxPeakDb));

  eq.engine.outputPeak[0].store(0.5f);  // -6.02 dB
  eq.engine.outputPeak[1].store(1.0f);  // 0 dB
  f.window->Advance(10);
  f.window->Frame();
  ReadMeter(&meter, m);
  EXPECT_NEAR(m.levelDb[0], 20 * std::log10(0.5), 1e-6);
  EXPECT_NEAR(m.peakDb[1], 0.0, 1e-9);
  EXPECT_NEAR(m.maxPeakDb, 0.0, 1e-9);
  EXPECT_EQ(eq.engine.outputPeak[0].load(), 0.0f);  // taken by exchange

  // One second of silence: levels fall 20 dB, peaks hold.
  f.window->Advance(1000);
  f.window->Frame();
  ReadMeter(&meter, m);
  EXPECT_NEAR(m.levelDb[1], -20.0, 1e-9);
  EXPECT_NEAR(m.peakDb[1], 0.0, 1e-9);
  // Past the 2 s hold the peak falls at 20 dB/s, never below the level.
  f.window->Advance(1100);  // hold 2.1 s: falls by this frame's 22 dB
  f.window->Frame();
  ReadMeter(&meter, m);
  EXPECT_NEAR(m.levelDb[1], -42.0, 1e-9);
  EXPECT_NEAR(m.peakDb[1], -22.0, 1e-9);
  f.window->Advance(2000);
  f.window->Frame();
  ReadMeter(&meter, m);
  EXPECT_NEAR(m.peakDb[1], std::max(-62.0, m.levelDb[1]), 1e-9);
  EXPECT_NEAR(m.maxPeakDb, 0.0, 1e-9);

  // Above +6 dBFS: pinned at the top, the readout shows the real value; a click on it clears.
  eq.engine.outputPeak[0].store(4.0f);  // +12 dB
  f.window->Advance(10);
  f.window->Frame();
  ReadMeter(&meter, m);
  EXPECT_NEAR(m.maxPeakDb, 20 * std::log10(4.0), 1e-6);
  const Rect r = f.RectOf(kTagMeter);
  f.window->Click(r.MW(), r.B - 20);  // on the bars: nothing
  ReadMeter(&meter, m);
  EXPECT_GT(m.maxPeakDb, 0.0);
  f.window->Advance(1000);
  f.window->Click(r.MW(), r.T + 9);
  ReadMeter(&meter, m);
  EXPECT_TRUE(std::isinf(m.maxPeakDb));

  // Without new audio, a redraw only when a whole row or the readout's tenth changes.
  f.window->Run(5000);  // everything has fallen to the floor
  f.window->Advance(16);
  f.window->Frame();
  EXPECT_EQ(f.window->LastDirty().Size(), 0);
}

TEST(MeterBallistics, ReopeningDropsThePeaksGatheredWhileClosed) {
  EditorFixture f;
  f.Close();
  f.Eq().engine.outputPeak[0].store(0.9f);
  f.Open();
  f.window->Frame();
  MeterReading m{};
  ReadMeter(&f.Tag(kTagMeter), m);
  EXPECT_TRUE(std::isinf(m.maxPeakDb));
}

TEST(DragGesture, EdgeCases) {
  kestin::test::RecordingParamAccess access;
  ParamGestures gestures{&access, {}};
  DragGesture d;
  d.gestures = &gestures;
  d.access = &access;
  // Without a dead zone the first pixel moves 1/200 at once.
  BeginDrag(d, kParamWet, 50.0, false, {}, false);
  UpdateDrag(d, 1.0f, false);
  EXPECT_NEAR(d.current, 0.5 - 1.0 / 200, 1e-12);
  // From 0.99, 10 pixels up stop at 1; 2 down give 0.99.
  BeginDrag(d, kParamWet, 99.0, false, {}, false);
  UpdateDrag(d, -10.0f, false);
  EXPECT_DOUBLE_EQ(d.current, 1.0);
  UpdateDrag(d, 2.0f, false);
  EXPECT_NEAR(d.current, 0.99, 1e-12);
  // A linked parameter already at 0 receives no set; one that is not gets one.
  access.ClearCalls();
  access.SetLive(kParamAutoGain, 0.0);
  BeginDrag(d, kParamOutputGain, 0.0, false, {kParamAutoGain}, false);
  UpdateDrag(d, -4.0f, false);
  int sets = 0;
  for (const auto& c : access.Calls()) sets += c.what == 's' && c.index == kParamAutoGain;
  EXPECT_EQ(sets, 0);
  // The previous drag's gestures close when the next begins.
  int ends = 0;
  BeginDrag(d, kParamWet, 50.0, false, {}, false);
  for (const auto& c : access.Calls()) ends += c.what == 'e';
  EXPECT_EQ(ends, 3);  // the wet drag's one, then the output drag's two
  EXPECT_TRUE(gestures.openEdits.empty());

  BandParams band;
  band.slopeDbPerOct = 27;
  EXPECT_EQ(BandToParamValues(band, 0)[kBandSlope].value, 3.0);  // 24 and 30 tie: the lower
  band.slopeDbPerOct = 96;
  EXPECT_EQ(BandToParamValues(band, 15)[kBandSlope].value, 8.0);
  EXPECT_EQ(BandToParamValues(band, 15).front().index, 215u);

  access.ClearCalls();
  ResetBand(gestures, 15);
  const auto calls = access.Calls();
  ASSERT_EQ(calls.size(), 42u);
  for (const auto& c : calls) {
    EXPECT_GE(c.index, 215);
    EXPECT_LE(c.index, 228);
  }
}

}  // namespace
}  // namespace kestin::ui
