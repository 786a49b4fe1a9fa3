// Engine floor: ns per stereo frame of ProcessEngineBlock with no band, static and with the
// output stage moving. Every later engine benchmark is read against BM_EngineEmpty.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_signal.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"

namespace {

using kestin::DspEngine;

// Times ProcessEngineBlock on an engine that is given no band settings. RunEngine keeps one Params
// object for the whole run and, for the moving cases, switches a single field between two values
// every eight blocks, so each case differs from the static one by that setting alone. EngineArgs
// repeats every case over sample rates and block sizes.
enum Motion { kStatic = 0, kWetMoving = 1, kGainMoving = 2, kBypassMoving = 3 };

void RunEngine(benchmark::State& state, int motion) {
  const double fs = static_cast<double>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  kestin::ScopedAudioFloatControl floatControl;
  auto engine = std::make_unique<DspEngine>();
  kestin::PrepareEngine(*engine, fs);
  kestin::Params params;
  kestin::SetEngineParams(*engine, params);

  const std::vector<double> signal = kestin::bench::ProgramSignal(block, fs);
  std::vector<double> left(block), right(block);
  // One mono signal feeds both channels, and the separate output buffers leave it intact for the
  // next iteration.
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  long long blocks = 0;
  for (auto _ : state) {
    // Flip the moving setting often enough that the smoothing never settles.
    if (motion != kStatic && (blocks % 8) == 0) {
      // Blocks 0 to 7 take the even value, 8 to 15 the odd one, and so on. With 32-frame blocks at
      // 48 kHz a flip comes every 256 frames, about 5.3 ms.
      const bool odd = (blocks / 8) % 2;
      if (motion == kWetMoving) params.wetPercent = odd ? 40.0 : 100.0;
      if (motion == kGainMoving) params.outputGainDb = odd ? -12.0 : 0.0;
      if (motion == kBypassMoving) params.bypass = odd ? 1 : 0;
      // Runs inside the timed loop, so its cost is spread over the eight blocks up to the next
      // flip.
      kestin::SetEngineParams(*engine, params);
    }
    kestin::ProcessEngineBlock(*engine, in, out, block, nullptr);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
    ++blocks;
  }
  state.SetItemsProcessed(state.iterations() * block);
  // Elapsed time over (frames x 1e-9): nanoseconds per stereo frame.
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * block) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void EngineArgs(benchmark::internal::Benchmark* b) {
  // Three rates by three block sizes make nine runs per benchmark; small blocks show the fixed
  // cost of a call.
  for (int fs : {48000, 96000, 192000})
    for (int block : {32, 256, 4096}) b->Args({fs, block});
  b->ArgNames({"fs", "block"});
}

void BM_EngineEmpty(benchmark::State& s) {
  RunEngine(s, kStatic);
}
void BM_EngineWetMoving(benchmark::State& s) {
  RunEngine(s, kWetMoving);
}
void BM_EngineGainMoving(benchmark::State& s) {
  RunEngine(s, kGainMoving);
}
void BM_EngineBypassMoving(benchmark::State& s) {
  RunEngine(s, kBypassMoving);
}

BENCHMARK(BM_EngineEmpty)->Apply(EngineArgs);
BENCHMARK(BM_EngineWetMoving)->Apply(EngineArgs);
BENCHMARK(BM_EngineGainMoving)->Apply(EngineArgs);
BENCHMARK(BM_EngineBypassMoving)->Apply(EngineArgs);

}  // namespace
