// The analyzer through the real plug-in with its editor open offscreen: audio processed by the
// module reaches the ring, the display tick runs the analyzer on the editor's clock, and the
// graph draws the output trace with its peak in the column of the tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/layout.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/framework/graphics/test_images.h"
#include "tests/ui/editor_fixture.h"
#include "ui/editor_chrome.h"
#include "ui/graph/frequency_axis.h"

namespace kestin::ui {
namespace {

// Main input and, with sidechain set, the side-chain input carry the tone.
void ProcessSine(test::EditorFixture& f, double hz, uint64_t& n, int frames,
                 bool sidechain = false) {
  for (int done = 0; done < frames; done += 200) {
    for (int i = 0; i < 200; ++i, ++n) {
      const double s =
          0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / 48000.0);
      f.host->in[0][i] = f.host->in[1][i] = s;
      f.host->in[2][i] = f.host->in[3][i] = sidechain ? s : 0.0;
    }
    f.host->Process(200);
  }
}

TEST(AnalyzerEditor, SineThroughTheModuleShowsItsPeakAtItsColumn) {
  test::EditorFixture f;
  f.window->Run(100);
  const graphics::Bitmap before = f.window->FullFrame();
  uint64_t n = 0;
  for (int tick = 0; tick < 80; ++tick) {  // 2 s of audio and editor frames in step
    ProcessSine(f, 2000.0, n, 1200);
    f.window->Run(25);
  }
  const SpectrumAnalyzer& analyzer = GetBackground(f.G())->analyzer;
  const graphics::Rect graph = f.RectOf(kTagGraph);
  for (int ch : {0, 2}) {  // input and output, both shown by default
    const std::vector<float>& y = analyzer.traces[ch].level;
    ASSERT_EQ(y.size(), static_cast<std::size_t>(graph.W())) << ch;
    const int peak = static_cast<int>(std::min_element(y.begin(), y.end()) - y.begin());
    const float expected = FrequencyToX({graph.L, graph.W()}, 2000.0, 0.0) - graph.L;
    EXPECT_NEAR(peak, expected, 1.5) << ch;
    // Amplitude 0.5 reads -6 dB, the default tilt of 3 dB/oct adds 3 dB one octave above
    // 1 kHz; the tone lies a third of a bin off a bin centre, which Hann scalloping may cost up
    // to 1.4 dB.
    const float level = -(y[static_cast<std::size_t>(peak)] - graph.T) / graph.H() * 90.0f;
    EXPECT_LE(level, -3.0f + 0.1f) << ch;
    EXPECT_GE(level, -3.0f - 1.5f) << ch;
  }
  EXPECT_TRUE(analyzer.traces[1].level.empty());  // no side-chain in use
  // The drawn frame: the area under the output's peak now carries its cyan fill.
  const graphics::Bitmap& after = f.window->FullFrame();
  graphics::test::WritePng(graphics::test::OutputFolder() + "/analyzer_editor_sine.png", after);
  const float scale = f.G().TotalScale();
  const std::vector<float>& y = analyzer.traces[2].level;
  const int peak = static_cast<int>(std::min_element(y.begin(), y.end()) - y.begin());
  const int px = static_cast<int>((graph.L + peak) * scale);
  const int py = static_cast<int>((y[static_cast<std::size_t>(peak)] + 6.0f) * scale);
  const uint32_t was = before.At(px, py), now = after.At(px, py);
  EXPECT_NE(was, now);
  EXPECT_GT(now & 0xFF, (now >> 16) & 0xFF);  // blue over red
  EXPECT_EQ(f.Eq().analyzerRing.readCount.load(), f.Eq().analyzerRing.writeCount.load());
}

TEST(AnalyzerEditor, SidechainTraceOnlyWhileOneIsInUse) {
  test::EditorFixture f;
  uint64_t n = 0;
  const auto run = [&](int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
      ProcessSine(f, 1000.0, n, 1200, true);
      f.window->Run(25);
    }
    return !GetBackground(f.G())->analyzer.traces[1].level.empty();
  };
  f.host->sidechainLeft = f.host->sidechainRight = true;
  EXPECT_FALSE(run(20));  // connected, but no band listens to it
  // A dynamic Bell band keyed by the external side-chain puts it in use.
  for (const auto& [offset, value] : {std::pair{kBandActive, 1.0},
                                      {kBandDynamics, 1.0},
                                      {kBandSidechain, double{kSourceExternal}}})
    ASSERT_TRUE(f.host->SetParam(BandParamIndex(0, offset), value));
  EXPECT_TRUE(run(20));
  AnalyzerSettings s = f.Eq().viewState.GetAnalyzer();
  s.sidechain = 0;  // the analyzer menu's choice
  f.Eq().viewState.SetAnalyzer(s);
  EXPECT_FALSE(run(2));
}

TEST(AnalyzerEditor, FreezeHoldsTheTracesUntilTheEditorCloses) {
  test::EditorFixture f;
  uint64_t n = 0;
  for (int tick = 0; tick < 40; ++tick) {
    ProcessSine(f, 1000.0, n, 1200);
    f.window->Run(25);
  }
  AnalyzerSettings s = f.Eq().viewState.GetAnalyzer();
  s.freeze = 1;
  f.Eq().viewState.SetAnalyzer(s);
  f.window->Run(25);
  const std::vector<float> held = GetBackground(f.G())->analyzer.traces[2].level;
  ASSERT_FALSE(held.empty());
  for (int tick = 0; tick < 40; ++tick) {
    ProcessSine(f, 5000.0, n, 1200);
    f.window->Run(25);
  }
  EXPECT_EQ(GetBackground(f.G())->analyzer.traces[2].level, held);
  f.Close();
  EXPECT_EQ(f.Eq().viewState.GetAnalyzer().freeze, 0);
}

}  // namespace
}  // namespace kestin::ui
