// The plug-in's per-block glue against the engine alone, in the same run: ns per stereo frame of
// KestinEQ::ProcessAudioBlock (and through the block adapter, 64 and 32-bit host buffers) and of
// ProcessEngineBlock with the same parameters, with no band and with 16 Bells, analyzer capture
// off and on. Read BM_GlueProcessAudioBlock against BM_GlueEngineOnly; the engine case with
// rebuild on adds the 64-block snapshot refresh alone, to tell its cost from the glue's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_signal.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "plugin/kestin_eq.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"

namespace {

using kestin::KestinEQ;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

enum Bands { kNoBand = 0, kSixteenBells = 1 };
enum Path { kHook = 0, kAdapter64 = 1, kAdapter32 = 2 };

// Instances keep their preset folder out of the user's Documents.
void UseScratchPresetFolder() {
  static const bool done = [] {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "kestin-bench-presets").string();
#ifdef _WIN32
    _putenv_s("KESTIN_PRESET_DIR", folder.c_str());
#else
    setenv("KESTIN_PRESET_DIR", folder.c_str(), 1);
#endif
    return true;
  }();
  (void)done;
}

void SetBells(KestinEQ& eq) {
  for (int b = 0; b < kestin::kNumBands; ++b) {
    eq.SetParamFromHost(kestin::BandParamIndex(b, kestin::kBandActive), 1.0);
    eq.SetParamFromHost(kestin::BandParamIndex(b, kestin::kBandGain), (b % 2 ? 4.0 : -4.0));
    eq.SetParamFromHost(kestin::BandParamIndex(b, kestin::kBandQ), 1.5);
  }
}

void Frames(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBlock) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GlueEngineOnly(benchmark::State& state) {
  UseScratchPresetFolder();
  kestin::ScopedAudioFloatControl floatControl;
  // The parameters come from a plug-in so both cases run exactly the same settings.
  KestinEQ eq;
  if (state.range(0) == kSixteenBells) SetBells(eq);
  auto engine = std::make_unique<kestin::DspEngine>();
  kestin::PrepareEngine(*engine, kRate);
  kestin::SetEngineParams(*engine, eq.ReadParams());
  const std::vector<double> signal = kestin::bench::ProgramSignal(kBlock, kRate);
  std::vector<double> left(kBlock), right(kBlock);
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  // With rebuild on, the snapshot is copied in every 64th block as the glue does without changes.
  const bool rebuild = state.range(1) != 0;
  const kestin::Params params = eq.ReadParams();
  long long blocks = 0;
  for (auto _ : state) {
    if (rebuild && ++blocks % kestin::kParamsRefreshBlocks == 0)
      kestin::SetEngineParams(*engine, params);
    kestin::ProcessEngineBlock(*engine, in, out, kBlock, nullptr);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  Frames(state);
}

void BM_GlueProcessAudioBlock(benchmark::State& state) {
  UseScratchPresetFolder();
  kestin::ScopedAudioFloatControl floatControl;
  const int path = static_cast<int>(state.range(2));
  auto eq = std::make_unique<KestinEQ>();
  eq->SetupProcessing(kRate, kBlock);
  eq->ResetProcessing();
  if (state.range(0) == kSixteenBells) SetBells(*eq);
  const bool capture = state.range(1) != 0;
  if (capture) eq->analyzerRing.Open();

  const std::vector<double> signal = kestin::bench::ProgramSignal(kBlock, kRate);
  const std::vector<double> silence(kBlock, 0.0);
  std::vector<double> left(kBlock), right(kBlock);
  const double* in[4] = {signal.data(), signal.data(), silence.data(), silence.data()};
  double* out[2] = {left.data(), right.data()};
  std::vector<float> signal32(signal.begin(), signal.end()), left32(kBlock), right32(kBlock);
  const float* in32[4] = {signal32.data(), signal32.data(), nullptr, nullptr};
  float* out32[2] = {left32.data(), right32.data()};
  for (auto _ : state) {
    if (path == kHook)
      eq->ProcessAudioBlock(in, out, kBlock);
    else if (path == kAdapter64)
      eq->ProcessBuffers(in, 4, out, 2, kBlock);
    else
      eq->ProcessBuffers(in32, 4, out32, 2, kBlock);
    // A consumer that keeps up: capture never runs out of room.
    if (capture)
      eq->analyzerRing.readCount.store(eq->analyzerRing.writeCount.load(),
                                       std::memory_order_release);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(left32.data());
    benchmark::ClobberMemory();
  }
  Frames(state);
}

BENCHMARK(BM_GlueEngineOnly)
    ->ArgNames({"bells16", "rebuild"})
    ->Args({kNoBand, 0})
    ->Args({kSixteenBells, 0})
    ->Args({kSixteenBells, 1});
BENCHMARK(BM_GlueProcessAudioBlock)
    ->ArgNames({"bells16", "analyzer", "path"})
    ->Args({kNoBand, 0, kHook})
    ->Args({kNoBand, 1, kHook})
    ->Args({kSixteenBells, 0, kHook})
    ->Args({kSixteenBells, 1, kHook})
    ->Args({kNoBand, 0, kAdapter64})
    ->Args({kSixteenBells, 0, kAdapter64})
    ->Args({kNoBand, 0, kAdapter32})
    ->Args({kSixteenBells, 0, kAdapter32});

}  // namespace
