// The graph's cached layers: after each change of what they show (a band's values, the
// selection, the solo, the view settings, the analyzer's traces, the editor's size and display
// scale) the frame drawn with the caches equals the frame drawn without them, pixel for pixel;
// and while one band is dragged the layers under it are reused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dsp/layout.h"
#include "plugin/params/param_defs.h"
#include "tests/ui/editor_fixture.h"
#include "ui/editor_chrome.h"
#include "ui/graph/graph.h"

namespace kestin::ui {
namespace {

Graph& GraphOf(test::EditorFixture& f) {
  return *dynamic_cast<Graph*>(&f.Tag(kTagGraph));
}

void SetBandValue(test::EditorFixture& f, int band, int offset, double v) {
  f.Eq().GetParam(BandParamIndex(band, offset)).Set(v);
}

// Eight bands of every kind, two of them dynamic, and the editor drawn a few times.
void Populate(test::EditorFixture& f) {
  for (int b = 0; b < 8; ++b) {
    SetBandValue(f, b * 2, kBandActive, 1.0);
    SetBandValue(f, b * 2, kBandType, b % kNumBandTypes);
    SetBandValue(f, b * 2, kBandFrequency, 40.0 * std::pow(2.2, b));
    SetBandValue(f, b * 2, kBandGain, (b % 3 - 1) * 5.0);
    SetBandValue(f, b * 2, kBandDynamics, b % 4 == 0 ? 1.0 : 0.0);
  }
  for (int i = 0; i < 4; ++i) f.window->Run(20);
}

// Two frames of band 8 moving: the second draws from the layers under it.
void DragBandEight(test::EditorFixture& f, double hz) {
  for (int step = 0; step < 2; ++step) {
    SetBandValue(f, 8, kBandFrequency, hz * (1.0 + 0.01 * step));
    f.window->Run(17);
  }
}

void ExpectCachedEqualsUncached(test::EditorFixture& f, const std::string& what) {
  Graph& graph = GraphOf(f);
  const graphics::Bitmap cached = f.window->FullFrame();
  graph.cacheLayers = false;
  const graphics::Bitmap uncached = f.window->FullFrame();
  graph.cacheLayers = true;
  ASSERT_EQ(cached.width, uncached.width) << what;
  ASSERT_EQ(cached.height, uncached.height) << what;
  int differing = 0;
  for (std::size_t i = 0; i < cached.pixels.size(); ++i)
    differing += cached.pixels[i] != uncached.pixels[i];
  EXPECT_EQ(differing, 0) << what;
}

TEST(GraphLayers, CachedFramesEqualUncachedAfterEveryChange) {
  for (const float scale : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(scale);
    test::EditorFixture f(scale);
    Populate(f);
    Graph& graph = GraphOf(f);
    ViewState& view = *graph.view;
    SpectrumAnalyzer& analyzer = GetBackground(f.G())->analyzer;

    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"the dragged band", [&] { SetBandValue(f, 8, kBandGain, 7.5); }},
        {"a band under the dragged one", [&] { SetBandValue(f, 2, kBandFrequency, 95.0); }},
        {"a band above it", [&] { SetBandValue(f, 12, kBandQ, 3.0); }},
        {"a band turned off", [&] { SetBandValue(f, 4, kBandActive, 0.0); }},
        {"the selection", [&] { graph.model->selectedBand = 6; }},
        {"the solo", [&] { graph.model->soloBand = 10; }},
        {"no solo", [&] { graph.model->soloBand = -1; }},
        {"the warp", [&] { view.frequencyWarp.store(0.4); }},
        {"the dB range", [&] { view.dbRange.store(24.0); }},
        {"the notes", [&] { view.notes.store(true); }},
        {"all ranges", [&] { view.showAllRanges.store(true); }},
        {"the analyzer's traces",
         [&] {
           const graphics::Rect r = graph.GetRECT();
           std::vector<float> trace(static_cast<std::size_t>(r.W()));
           for (std::size_t i = 0; i < trace.size(); ++i)
             trace[i] = r.T + 200.0f + 80.0f * std::sin(0.01f * static_cast<float>(i));
           analyzer.traces[2].level = trace;
           for (float& y : trace) y -= 20.0f;
           analyzer.traces[2].peak = trace;
         }},
        {"the editor's size",
         [&] {
           f.window->HostResize(static_cast<int>(1100 * scale), static_cast<int>(640 * scale));
         }},
        {"the display scale", [&] { f.window->SetSystemScale(scale == 2.0f ? 1.0f : 2.0f); }},
    };
    for (const auto& [what, change] : changes) {
      DragBandEight(f, 1000.0);
      change();
      f.window->Run(17);
      ExpectCachedEqualsUncached(f, what);
      DragBandEight(f, 1500.0);
      ExpectCachedEqualsUncached(f, what + ", then a drag");
    }
  }
}

TEST(GraphLayers, ADraggedBandDrawsOverTheLayersUnderIt) {
  test::EditorFixture f(2.0f);
  Populate(f);
  Graph& graph = GraphOf(f);
  const int64_t before = graph.cachedDraws;
  for (int step = 0; step < 10; ++step) {
    SetBandValue(f, 8, kBandFrequency, 800.0 + 10.0 * step);
    f.window->Run(17);
  }
  // The first frames find the band moving; from then on every frame starts from the layers.
  EXPECT_GE(graph.cachedDraws - before, 8);
  ExpectCachedEqualsUncached(f, "after the drag");
}

}  // namespace
}  // namespace kestin::ui
