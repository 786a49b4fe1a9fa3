// The editor's first screen offscreen, through the real plug-in: a full frame at 1280 x 720
// (scale 1) and at 2560 x 1440 (1280 x 720 at scale 2), and an idle open editor's display
// frame (nothing changed, nothing drawn). The drawing layer's own frame benchmark
// (BM_FrameOurs/15, built into this executable) runs beside them as the baseline.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/window/offscreen_window.h"
#include "plugin/kestin_eq_factory.h"
#include "tests/support/headless_host.h"
#include "ui/editor_build.h"
#include "ui/text/glyph_image_cache.h"

namespace {

struct OpenEditor {
  explicit OpenEditor(float scale)
      : folder("bench"), env("KESTIN_PRESET_DIR", folder.Utf8().c_str()) {
    kestin::ui::RegisterKestinEditor();
    host = std::make_unique<kestin::test::HeadlessHost>(kestin::MakeKestinEQ());
    host->Setup(48000.0, 256);
    window = std::make_unique<kestin::framework::OffscreenWindow>(host->Plugin(), scale);
    window->FullFrame();
  }
  kestin::test::TempFolder folder;
  kestin::test::ScopedEnv env;
  std::unique_ptr<kestin::test::HeadlessHost> host;
  std::unique_ptr<kestin::framework::OffscreenWindow> window;
};

void BM_EditorFullFrame(benchmark::State& state) {
  OpenEditor e(static_cast<float>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(e.window->FullFrame().pixels.data());
  state.counters["draws"] = static_cast<double>(e.window->Graphics()->ControlDrawCount());
}
BENCHMARK(BM_EditorFullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_EditorIdleTick(benchmark::State& state) {
  OpenEditor e(1.0f);
  const uint64_t before = e.window->Graphics()->ControlDrawCount();
  for (auto _ : state) {
    e.window->Advance(1000.0 / 60.0);
    benchmark::DoNotOptimize(e.window->Frame().pixels.data());
  }
  // Must stay 0: an idle editor draws nothing.
  state.counters["draws"] = static_cast<double>(e.window->Graphics()->ControlDrawCount() - before);
}
BENCHMARK(BM_EditorIdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
