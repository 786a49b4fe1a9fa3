// The editor with the band panel up for a selected Bell with dynamics: a full frame at scale 1,
// and the idle display frame with the panel shown (nothing changed: the panel, the readout and
// the list draw nothing). BM_EditorFullFrame/1 in the same executable is the baseline.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/window/offscreen_window.h"
#include "plugin/kestin_eq.h"
#include "plugin/kestin_eq_factory.h"
#include "plugin/params/param_defs.h"
#include "tests/support/headless_host.h"
#include "ui/editor_build.h"
#include "ui/editor_chrome.h"

namespace {

struct PanelEditor {
  PanelEditor() : folder("bench-panel"), env("KESTIN_PRESET_DIR", folder.Utf8().c_str()) {
    kestin::ui::RegisterKestinEditor();
    host = std::make_unique<kestin::test::HeadlessHost>(kestin::MakeKestinEQ());
    host->Setup(48000.0, 256);
    window = std::make_unique<kestin::framework::OffscreenWindow>(host->Plugin(), 1.0f);
    kestin::ui::Background* background = kestin::ui::GetBackground(*window->Graphics());
    const int b = 3;
    background->gestures.ApplyValues({{kestin::BandParamIndex(b, kestin::kBandActive), 1.0},
                                      {kestin::BandParamIndex(b, kestin::kBandGain), 4.0},
                                      {kestin::BandParamIndex(b, kestin::kBandDynamics), 1.0}});
    window->Advance(100);
    window->Frame();
    background->model.selectedBand = b;
    window->Advance(100);
    window->FullFrame();
  }
  kestin::test::TempFolder folder;
  kestin::test::ScopedEnv env;
  std::unique_ptr<kestin::test::HeadlessHost> host;
  std::unique_ptr<kestin::framework::OffscreenWindow> window;
};

void BM_PanelFullFrame(benchmark::State& state) {
  PanelEditor e;
  for (auto _ : state) benchmark::DoNotOptimize(e.window->FullFrame().pixels.data());
}
BENCHMARK(BM_PanelFullFrame)->Unit(benchmark::kMillisecond);

void BM_PanelIdleTick(benchmark::State& state) {
  PanelEditor e;
  const uint64_t before = e.window->Graphics()->ControlDrawCount();
  for (auto _ : state) {
    e.window->Advance(1000.0 / 60.0);
    benchmark::DoNotOptimize(e.window->Frame().pixels.data());
  }
  // Must stay 0: a shown panel with nothing changing draws nothing.
  state.counters["draws"] = static_cast<double>(e.window->Graphics()->ControlDrawCount() - before);
}
BENCHMARK(BM_PanelIdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
