// The analyzer's forward real FFT against FFTW's estimate-mode r2c plan at each size it uses;
// one analyzer run with three sources fed 25 ms of audio (what a display tick does) against
// three bare FFTs of the same size; and the three channels' drawing on a 1280 x 720 editor
// against clearing the buffer; a second of an open editor with the analyzer running against the
// idle editor. Ratios are taken between cases of the same run.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/window/offscreen_window.h"
#include "plugin/analyzer_ring.h"
#include "plugin/kestin_eq.h"
#include "plugin/kestin_eq_factory.h"
#include "plugin/params/param_defs.h"
#include "tests/support/headless_host.h"
#include "tests/support/signals.h"
#include "ui/analyzer/analyzer.h"
#include "ui/analyzer/analyzer_drawing.h"
#include "ui/analyzer/analyzer_fft.h"
#include "ui/editor_build.h"

namespace {

using namespace kestin;
using namespace kestin::ui;

std::vector<double> Noise(int n) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& v : x) v = u(rng);
  return x;
}

void BM_FftwRealEstimate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double* in = fftw_alloc_real(static_cast<std::size_t>(n));
  fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  const std::vector<double> x = Noise(n);
  std::copy(x.begin(), x.end(), in);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}

void BM_AnalyzerFft(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AnalyzerFft fft;
  fft.Prepare(n);
  AlignedDoubles in = MakeAlignedDoubles(n), out = MakeAlignedDoubles(n),
                 work = MakeAlignedDoubles(n);
  const std::vector<double> x = Noise(n);
  std::copy(x.begin(), x.end(), in.get());
  for (auto _ : state) {
    fft.Forward(in.get(), out.get(), work.get());
    benchmark::DoNotOptimize(out.get());
  }
}

BENCHMARK(BM_FftwRealEstimate)->Arg(8192)->Arg(16384)->Arg(32768);
BENCHMARK(BM_AnalyzerFft)->Arg(8192)->Arg(16384)->Arg(32768);

double LogAxis(float left, float width, float x, double) {
  const float p = std::clamp((x - left) / width, 0.0f, 1.0f);
  return 15.0 * std::pow(2000.0, static_cast<double>(p));
}

// What a display tick that runs the analyzer costs: 25 ms of three-source audio drained, three
// windowed FFTs, ballistics with peak hold and three traces for a 1186-column graph.
void BM_AnalyzerTick(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  AnalyzerRing ring;
  ring.Open();
  SpectrumAnalyzer analyzer(&ring, &LogAxis);
  AnalyzerSettings settings;
  settings.peakHold = 1;
  const AnalyzerRect rect{0, 32, 1186, 688};
  const auto frames = static_cast<uint64_t>(rate * 0.025);
  int64_t now = 1;
  uint64_t n = 0;
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u(-0.3f, 0.3f);
  for (auto _ : state) {
    const uint64_t w = ring.writeCount.load();
    for (uint64_t i = 0; i < frames; ++i, ++n) {
      const float s = static_cast<float>(std::sin(0.05 * static_cast<double>(n)));
      ring.frames[(w + i) & kAnalyzerRingMask] = {s + u(rng), 0.5f * s + u(rng), u(rng)};
    }
    ring.writeCount.store(w + frames, std::memory_order_release);
    now += 25'000'000;
    benchmark::DoNotOptimize(analyzer.UpdateAnalyzer(now, rect, 0.0, rate, true, settings));
  }
}

// The baseline of a tick: the three bare transforms it must take at that rate.
void BM_ThreeBareFfts(benchmark::State& state) {
  const int n = AnalyzerFftSize(static_cast<double>(state.range(0)));
  AnalyzerFft fft;
  fft.Prepare(n);
  AlignedDoubles in = MakeAlignedDoubles(n), out = MakeAlignedDoubles(n),
                 work = MakeAlignedDoubles(n);
  const std::vector<double> x = Noise(n);
  std::copy(x.begin(), x.end(), in.get());
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c) fft.Forward(in.get(), out.get(), work.get());
    benchmark::DoNotOptimize(out.get());
  }
}

BENCHMARK(BM_AnalyzerTick)->Arg(48000)->Arg(192000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeBareFfts)->Arg(48000)->Arg(192000)->Unit(benchmark::kMicrosecond);

// Three filled and outlined spectra plus two peak lines over a 1186 x 688 graph at 1280 x 720.
void BM_AnalyzerDraw(benchmark::State& state) {
  graphics::Graphics g(1280, 720);
  SpectrumAnalyzer analyzer(nullptr, &LogAxis);
  const AnalyzerRect rect{0, 32, 1186, 688};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 1186; ++i) {
      const double u = (i - 300.0 - 250 * c) / 180.0;
      const double ripple = 6 * std::sin(i * 0.37 + c) + 3 * std::sin(i * 1.7);
      analyzer.traces[c].level.push_back(static_cast<float>(
          std::round((rect.top + 120 + 400 / (1 + u * u) * -1 + 420 + ripple) * 4) * 0.25));
    }
  }
  analyzer.traces[0].peak = analyzer.traces[0].level;
  analyzer.traces[2].peak = analyzer.traces[2].level;
  for (float& y : analyzer.traces[2].peak) y -= 12;
  for (auto _ : state) {
    g.BeginFrame();
    DrawAnalyzer(analyzer, g, rect);
    benchmark::DoNotOptimize(g.Pixels().pixels.data());
  }
}

void BM_ClearFrame(benchmark::State& state) {
  graphics::Graphics g(1280, 720);
  for (auto _ : state) {
    g.BeginFrame();
    g.GetCanvas().Clear(0xFF111318u);
    benchmark::DoNotOptimize(g.Pixels().pixels.data());
  }
}

BENCHMARK(BM_AnalyzerDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- The open editor ---------------------------------------------------------------------------

namespace {

// One second of an open 1280 x 720 (logical) editor at 60 frames per second at the display scale
// of the first argument, the analyzer due every 25 ms; with audio (pink noise through the
// module, processed outside the timing) every analyzer run changes the traces and the graph
// redraws, without audio nothing changes after the first frames. With all bands, all 16 are on
// (Bells, Shelves and Cuts spread over the range), otherwise the default preset stays.
// The time per iteration is the editor's share of one core.
void EditorSecond(benchmark::State& state, bool audio, bool allBands = false) {
  kestin::test::TempFolder folder("bench-editor");
  kestin::test::ScopedEnv env("KESTIN_PRESET_DIR", folder.Utf8().c_str());
  RegisterKestinEditor();
  kestin::test::HeadlessHost host(MakeKestinEQ());
  host.Setup(48000.0, 800);
  if (allBands) {
    KestinEQ& eq = host.As<KestinEQ>();
    for (int b = 0; b < kNumBands; ++b) {
      eq.GetParam(BandParamIndex(b, kBandActive)).Set(1.0);
      eq.GetParam(BandParamIndex(b, kBandType)).Set(b % kNumBandTypes);
      eq.GetParam(BandParamIndex(b, kBandFrequency)).Set(30.0 * std::pow(1.5, b));
      eq.GetParam(BandParamIndex(b, kBandGain)).Set((b % 3 - 1) * 4.0);
    }
  }
  framework::OffscreenWindow window(host.Plugin(), static_cast<float>(state.range(0)));
  window.Run(200);
  kestin::test::PinkNoise pink{5};
  for (auto _ : state) {
    for (int frame = 0; frame < 60; ++frame) {
      if (audio) {
        state.PauseTiming();
        for (int i = 0; i < 800; ++i) host.in[0][i] = host.in[1][i] = pink.Next();
        host.Process(800);  // one 60th of a second
        state.ResumeTiming();
      }
      window.Run(1000.0 / 60.0);
    }
  }
}
void BM_EditorSecondWithAnalyzer(benchmark::State& state) {
  EditorSecond(state, true);
}
void BM_EditorSecondWithAnalyzerSixteenBands(benchmark::State& state) {
  EditorSecond(state, true, true);
}
void BM_EditorSecondIdle(benchmark::State& state) {
  EditorSecond(state, false);
}

// The argument is the display scale.
BENCHMARK(BM_EditorSecondWithAnalyzer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorSecondWithAnalyzerSixteenBands)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorSecondIdle)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
