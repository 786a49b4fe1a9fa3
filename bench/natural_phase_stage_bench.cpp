// The Natural Phase stage alone, settled, in 256-frame chunks: ns per frame of its convolution
// for each kernel set, in each build (args fs, kernel mode, isa: 0 SSE2, 1 AVX, 2 AVX2 + FMA,
// 3 the FMA build with 512-bit vectors).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_signal.h"
#include "dsp/float_control.h"
#include "dsp/kernel_isa.h"
#include "dsp/natural_phase.h"

namespace {

// Four bands whose placements give the kernel set asked for.
void MakeBands(int mode, kestin::BandParams* bands) {
  const int32_t places[4][2] = {{kestin::kPlaceStereo, kestin::kPlaceStereo},
                                {kestin::kPlaceLeft, kestin::kPlaceRight},
                                {kestin::kPlaceMid, kestin::kPlaceSide},
                                {kestin::kPlaceLeft, kestin::kPlaceMid}};
  for (int b = 0; b < 4; ++b) {
    kestin::BandParams& band = bands[b];
    band.active = 1;
    band.type = kestin::kTypeBell;
    band.frequencyHz = 200.0 * (b + 1) * (b + 1);
    band.gainDb = b % 2 ? -4.0 : 5.0;
    band.q = 0.9 + 0.2 * b;
    band.placement = places[mode][b % 2];
  }
}

void BM_NaturalPhaseStage(benchmark::State& state) {
  const double fs = static_cast<double>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  const bool avx512 = state.range(2) == 3;
  const auto wanted = static_cast<kestin::KernelIsa>(avx512 ? 2 : state.range(2));
  if (kestin::SelectKernelIsa(wanted) != wanted || kestin::AllowAvx512Kernels(avx512) != avx512) {
    kestin::AllowAvx512Kernels(true);
    kestin::SelectKernelIsa(kestin::DefaultKernelIsa());
    state.SkipWithError("not on this processor");
    return;
  }
  kestin::ScopedAudioFloatControl floatControl;
  auto stage = std::make_unique<kestin::NaturalPhaseFir>();
  kestin::PrepareNaturalPhase(*stage, fs);
  kestin::BandParams bands[kestin::kNumBands];
  MakeBands(mode, bands);
  constexpr int kChunk = 256;
  const std::vector<double> signal = kestin::bench::ProgramSignal(kChunk, fs);
  std::vector<double> left(kChunk), right(kChunk);
  auto run = [&] {
    left = signal;
    right = signal;
    kestin::ProcessNaturalPhase(*stage, bands, left.data(), right.data(), kChunk);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  };
  for (int i = 0; i < 64; ++i) run();  // past the first build and its check
  if (stage->slotMode[stage->currentSlot] != mode) state.SkipWithError("other kernel set");
  for (auto _ : state) run();
  kestin::AllowAvx512Kernels(true);
  kestin::SelectKernelIsa(kestin::DefaultKernelIsa());
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kChunk * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_NaturalPhaseStage)
    ->ArgsProduct({{48000, 192000}, {0, 1, 2, 3}, {0, 1, 2, 3}})
    ->ArgNames({"fs", "mode", "isa"});

}  // namespace
