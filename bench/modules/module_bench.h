#pragma once
// What the module benchmarks share: the 16 Bells both formats and the engine alone are set to,
// the argument grid (block, bells on or off, 64 or 32-bit host buffers) and the per-frame counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_signal.h"
#include "dsp/params.h"
#include "tests/support/band_factory.h"
#include "tools/hosting/hosted_plugin.h"

namespace kestin::bench {

inline constexpr int kModuleBenchBands = 16;
inline constexpr double kModuleBenchRate = 48000.0;

inline double BellFrequency(int b) {
  return 40.0 * std::pow(2.0, 0.55 * b);
}
inline double BellGain(int b) {
  return (b % 2 ? -4.0 : 5.0);
}

// The engine's own records for the same 16 Bells (Q 1).
inline void SetBells(Params& params) {
  for (int b = 0; b < kModuleBenchBands; ++b)
    params.bands[b] = test::Band(kTypeBell, BellFrequency(b), BellGain(b));
}

// The same Bells as value texts through a module's parameters (ids as on both interfaces).
inline void SetBellTexts(host::HostedPlugin& plugin, std::string& error) {
  for (int b = 0; b < kModuleBenchBands; ++b) {
    const int first = 5 + 14 * b;
    plugin.SetParamText(first, "On", error);
    plugin.SetParamText(first + 1, "Bell", error);
    plugin.SetParamText(first + 2, std::to_string(BellFrequency(b)), error);
    plugin.SetParamText(first + 3, std::to_string(BellGain(b)), error);
    plugin.SetParamText(first + 4, "1", error);
  }
}

inline void SetFrameCounter(benchmark::State& state, int block) {
  state.SetItemsProcessed(state.iterations() * block);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * block) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times blocks through a loaded instance: range(0) frames a block, range(1) Bells on, range(2)
// 64-bit buffers. The band settings and smoothing settle before timing, as in the engine case.
inline void TimeModuleBlocks(benchmark::State& state, host::HostedPlugin& plugin) {
  const int block = static_cast<int>(state.range(0));
  std::string error;
  if (state.range(1) != 0) SetBellTexts(plugin, error);
  host::ProcessConfig config;
  config.sampleRate = kModuleBenchRate;
  config.maxBlockFrames = block;
  config.precision = state.range(2) ? host::Precision::k64 : host::Precision::k32;
  if (!plugin.Activate(config, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<double> signal = ProgramSignal(block, kModuleBenchRate);
  std::vector<double> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  for (int i = 0; i < 200; ++i) plugin.Process(in, nullptr, out, block, error);
  for (auto _ : state) {
    plugin.Process(in, nullptr, out, block, error);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  SetFrameCounter(state, block);
  plugin.Deactivate();
}

inline void EngineArgs(benchmark::internal::Benchmark* b) {
  for (int bells : {0, 1})
    for (int block : {64, 512}) b->Args({block, bells});
  b->ArgNames({"block", "bells"});
}

inline void ModuleArgs(benchmark::internal::Benchmark* b) {
  for (int bells : {0, 1})
    for (int block : {64, 512})
      for (int precision64 : {1, 0}) b->Args({block, bells, precision64});
  b->ArgNames({"block", "bells", "f64"});
}

}  // namespace kestin::bench
