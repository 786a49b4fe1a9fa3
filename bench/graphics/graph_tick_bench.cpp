// The editor's display tick with the response graph, through the real plug-in and the offscreen
// window: 16 active bands at 1280 x 720, at display scale 1 and 2. Each iteration is one display
// frame (tick, dirty queries and the draw of what is dirty): nothing changed; one band dragged
// (its curves, the total and the graph's redraw); 16 dynamic bands whose current gains move on
// every frame (each frame is 25 ms apart, so every frame picks the meters up). Compare with
// BM_FrameOurs (a whole representative frame of the drawing layer) in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "framework/window/offscreen_window.h"
#include "plugin/kestin_eq.h"
#include "plugin/kestin_eq_factory.h"
#include "plugin/params/param_defs.h"
#include "tests/support/headless_host.h"
#include "ui/editor_build.h"

namespace {

using namespace kestin;

struct OpenEditor {
  explicit OpenEditor(float scale, bool dynamic)
      : folder("graph-bench"), env("KESTIN_PRESET_DIR", folder.Utf8().c_str()) {
    ui::RegisterKestinEditor();
    host = std::make_unique<test::HeadlessHost>(MakeKestinEQ());
    host->Setup(48000.0, 256);
    KestinEQ& eq = host->As<KestinEQ>();
    for (int b = 0; b < kNumBands; ++b) {
      eq.GetParam(BandParamIndex(b, kBandActive)).Set(1.0);
      eq.GetParam(BandParamIndex(b, kBandType)).Set(dynamic ? b % 3 : b % kNumBandTypes);
      eq.GetParam(BandParamIndex(b, kBandFrequency)).Set(30.0 * std::pow(1.5, b));
      eq.GetParam(BandParamIndex(b, kBandGain)).Set((b % 3 - 1) * 4.0);
      eq.GetParam(BandParamIndex(b, kBandDynamics)).Set(dynamic ? 1.0 : 0.0);
    }
    window = std::make_unique<framework::OffscreenWindow>(host->Plugin(), scale);
    window->FullFrame();
    window->Advance(17);
    window->Frame();
  }
  KestinEQ& Eq() { return host->As<KestinEQ>(); }

  test::TempFolder folder;
  test::ScopedEnv env;
  std::unique_ptr<test::HeadlessHost> host;
  std::unique_ptr<framework::OffscreenWindow> window;
};

void BM_GraphTickIdle(benchmark::State& state) {
  OpenEditor e(static_cast<float>(state.range(0)), false);
  for (auto _ : state) {
    e.window->Advance(1000.0 / 60.0);
    benchmark::DoNotOptimize(e.window->Frame().pixels.data());
  }
}
BENCHMARK(BM_GraphTickIdle)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GraphTickOneBandDragged(benchmark::State& state) {
  OpenEditor e(static_cast<float>(state.range(0)), false);
  framework::Param& freq = e.Eq().GetParam(BandParamIndex(7, kBandFrequency));
  int i = 0;
  for (auto _ : state) {
    freq.Set(1000.0 * (1.0 + 0.001 * (i++ % 100)));
    e.window->Advance(1000.0 / 60.0);
    benchmark::DoNotOptimize(e.window->Frame().pixels.data());
  }
}
BENCHMARK(BM_GraphTickOneBandDragged)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GraphTickSixteenDynamicBands(benchmark::State& state) {
  OpenEditor e(static_cast<float>(state.range(0)), true);
  int i = 0;
  for (auto _ : state) {
    ++i;
    for (int b = 0; b < kNumBands; ++b)
      e.Eq().engine.bandGainDb[b].store(static_cast<float>(-0.05 * ((i + b) % 60)));
    e.window->Advance(25.0);
    benchmark::DoNotOptimize(e.window->Frame().pixels.data());
  }
}
BENCHMARK(BM_GraphTickSixteenDynamicBands)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
