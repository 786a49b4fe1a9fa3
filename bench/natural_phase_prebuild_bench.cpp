// The first 256-frame chunk after a reset in Natural Phase when the preparing thread built the
// kernel set beforehand (PrebuildNaturalPhase, as VST3 set-up or CLAP activation may): microseconds
// against the chunk's real-time budget, fastest over the iterations (the real cost) and the raw
// maximum. Read against BM_FirstChunkAfterReset of the same band set, which builds in the chunk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_bands.h"
#include "bench/bench_signal.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sixteen bands of mixed types, some on Left and Mid: the stage runs four kernels.
kestin::Params MixedSixteen() {
  kestin::Params p;
  p.phaseMode = kestin::kNaturalPhase;
  for (int b = 0; b < 16; ++b) kestin::bench::MakeMixedBand(p.bands[b], b, true);
  return p;
}

void BM_FirstChunkAfterPrebuiltReset(benchmark::State& state) {
  const double fs = static_cast<double>(state.range(0));
  const int chunk = 256;
  kestin::ScopedAudioFloatControl floatControl;
  auto engine = std::make_unique<kestin::DspEngine>();
  const kestin::Params params = MixedSixteen();
  const std::vector<double> signal = kestin::bench::ProgramSignal(chunk, fs);
  std::vector<double> left(chunk), right(chunk);
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  double fastest = 1e30, slowest = 0.0;
  for (auto _ : state) {
    kestin::PrepareEngine(*engine, fs);
    kestin::SetEngineParams(*engine, params);
    kestin::PrebuildNaturalPhase(*engine);  // off the audio thread in a host's set-up
    engine->requestedPhaseMode.exchange(kestin::kNaturalPhase);
    const auto t0 = Clock::now();
    kestin::ProcessEngineBlock(*engine, in, out, chunk, nullptr);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(left.data());
    fastest = std::min(fastest, t);
    slowest = std::max(slowest, t);
    state.SetIterationTime(t);
  }
  state.counters["worst_chunk_us"] = fastest * 1e6;
  state.counters["raw_max_us"] = slowest * 1e6;
  state.counters["budget_us"] = chunk / fs * 1e6;
  state.counters["worst_of_budget_pct"] = fastest / (chunk / fs) * 100.0;
}
BENCHMARK(BM_FirstChunkAfterPrebuiltReset)
    ->Arg(48000)
    ->Arg(96000)
    ->Arg(192000)
    ->ArgName("fs")
    ->UseManualTime();

}  // namespace
