// Filter kernels alone, in ns per stereo frame: a steady nine-section SVF cascade (a cut at
// 96 dB/oct) and four chained direct-form sections, over 32-sample calls as the band bank makes
// them, in each of the kernels' builds (isa 0: SSE2, 1: AVX, 2: AVX2 + FMA, where the processor
// has them).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_signal.h"
#include "dsp/design/band_design.h"
#include "dsp/design/filter_design.h"
#include "dsp/filter_kernels.h"
#include "dsp/kernel_isa.h"

namespace {

void SetBuild(benchmark::State& state) {
  const auto wanted = static_cast<kestin::KernelIsa>(state.range(0));
  if (kestin::SelectKernelIsa(wanted) != wanted) state.SkipWithError("not on this processor");
}

void FrameCounter(benchmark::State& state, long long frames) {
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SvfCutCascade(benchmark::State& state) {
  SetBuild(state);
  kestin::BandParams band;
  band.type = kestin::kTypeLowCut;
  band.frequencyHz = 30.0;
  band.slopeDbPerOct = 96;
  kestin::FilterDesign design;
  kestin::DesignBandFilter(design, band, 48000.0);
  auto slot = std::make_unique<kestin::FilterSlot>();
  slot->sections = design.sectionCount;
  for (int i = 0; i < slot->sections; ++i) slot->svf[i] = slot->svfTarget[i] = design.svf[i];
  std::vector<double> left = kestin::bench::ProgramSignal(256, 48000.0), right = left;
  long long frames = 0;
  for (auto _ : state) {
    for (int o = 0; o < 256; o += 32)
      kestin::ProcessFilterSlot(*slot, left.data() + o, right.data() + o, 32);
    benchmark::DoNotOptimize(left.data());
    frames += 256;
  }
  FrameCounter(state, frames);
  state.counters["sections"] = slot->sections;
  kestin::SelectKernelIsa(kestin::DefaultKernelIsa());
}
BENCHMARK(BM_SvfCutCascade)->Arg(0)->Arg(1)->Arg(2)->ArgName("isa");

void BM_ChainedBiquads4(benchmark::State& state) {
  SetBuild(state);
  const kestin::BiquadCoefficients c{1.05, -1.6, 0.66, -1.62, 0.69};
  kestin::DirectFormState states[4];
  kestin::ChainedBiquad entries[4];
  for (int i = 0; i < 4; ++i) entries[i] = {&c, &states[i]};
  std::vector<double> left = kestin::bench::ProgramSignal(256, 48000.0), right = left;
  long long frames = 0;
  for (auto _ : state) {
    for (int o = 0; o < 256; o += 32)
      kestin::ProcessChainedBiquads(entries, 4, left.data() + o, right.data() + o, 32);
    benchmark::DoNotOptimize(left.data());
    frames += 256;
  }
  FrameCounter(state, frames);
  kestin::SelectKernelIsa(kestin::DefaultKernelIsa());
}
BENCHMARK(BM_ChainedBiquads4)->Arg(0)->Arg(1)->Arg(2)->ArgName("isa");

// Ramping slots over 32-sample calls, each call a new ramp as a moving or dynamic band makes
// them: nine SVF sections (a cut at 96 dB/oct on the move) and four direct-form sections (a
// dynamic band settling towards its next design).
void BM_SvfRamping(benchmark::State& state) {
  SetBuild(state);
  auto slot = std::make_unique<kestin::FilterSlot>();
  slot->sections = 9;
  for (int i = 0; i < 9; ++i) {
    slot->svf[i] = kestin::ConvertBiquadToSvf({1.05, -1.6, 0.66, -1.62, 0.69});
    slot->svfTarget[i] = kestin::ConvertBiquadToSvf({1.04, -1.61, 0.67, -1.63, 0.7});
  }
  std::vector<double> left = kestin::bench::ProgramSignal(256, 48000.0), right = left;
  long long frames = 0;
  for (auto _ : state) {
    for (int o = 0; o < 256; o += 32) {
      slot->rampLeft = 32;
      for (int i = 0; i < 9; ++i) slot->svfStep[i] = {1e-7, -1e-7, 1e-7, 0.0, -1e-7};
      kestin::ProcessFilterSlot(*slot, left.data() + o, right.data() + o, 32);
    }
    benchmark::DoNotOptimize(left.data());
    frames += 256;
  }
  FrameCounter(state, frames);
  kestin::SelectKernelIsa(kestin::DefaultKernelIsa());
}
BENCHMARK(BM_SvfRamping)->Arg(0)->Arg(1)->Arg(2)->ArgName("isa");

void BM_DirectRamping(benchmark::State& state) {
  SetBuild(state);
  auto slot = std::make_unique<kestin::FilterSlot>();
  slot->sections = 4;
  slot->directCapable = 1;
  for (int i = 0; i < 4; ++i) {
    slot->biquad[i] = {1.05, -1.6, 0.66, -1.62, 0.69};
    slot->biquadTarget[i] = {1.04, -1.61, 0.67, -1.63, 0.7};
  }
  std::vector<double> left = kestin::bench::ProgramSignal(256, 48000.0), right = left;
  long long frames = 0;
  for (auto _ : state) {
    for (int o = 0; o < 256; o += 32) {
      slot->rampLeft = 64;
      for (int i = 0; i < 4; ++i) slot->biquadStep[i] = {1e-9, -1e-9, 1e-9, 0.0, -1e-9};
      kestin::ProcessFilterSlot(*slot, left.data() + o, right.data() + o, 32);
    }
    benchmark::DoNotOptimize(left.data());
    frames += 256;
  }
  FrameCounter(state, frames);
  kestin::SelectKernelIsa(kestin::DefaultKernelIsa());
}
BENCHMARK(BM_DirectRamping)->Arg(0)->Arg(1)->Arg(2)->ArgName("isa");

}  // namespace
