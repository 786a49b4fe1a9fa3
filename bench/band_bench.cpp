// Band engine: ns per stereo frame of ProcessEngineBlock for named band configurations, read
// against BM_EngineEmpty of the same run. "sections" counts the filter sections running at the
// end of the run, for the cost per section per channel-sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_bands.h"
#include "bench/bench_signal.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"

namespace {

using kestin::BandParams;
using kestin::DspEngine;
using kestin::Params;

// Each benchmark function hands one configuration to RunBands, which turns it into band settings
// through MakeParams, sets up a fresh engine, runs it untimed and then times one block per
// iteration. MakeParams does not test kBells16, kSweeping or kSoloOn, so these three start from
// the same sixteen Bells; the last two differ only by what RunBands adds. A new configuration
// therefore needs a look at both functions. BandArgs gives every benchmark the same three sample
// rates and one block size.
enum Config {
  kBells1,
  kBells4,
  kBells8,
  kBells16,
  kMixedPlacements,
  kCuts96,
  kDynamicBells,
  kDynamicBellsSidechain,
  kSweeping,
  kSoloOn,
};

// Centres lie at equal ratios between 40 Hz and 16 kHz. The added half puts each band in the
// middle of its share: a single band lands on 40 * 400^0.5 = 800 Hz, and the first of sixteen on
// about 48 Hz.
double Spread(int band, int count) {
  return 40.0 * std::pow(400.0, (band + 0.5) / static_cast<double>(count));
}

Params MakeParams(int config) {
  Params params;
  int count = 16;
  if (config == kBells1) count = 1;
  if (config == kBells4) count = 4;
  if (config == kBells8) count = 8;
  for (int b = 0; b < count; ++b) {
    BandParams& band = params.bands[b];
    band.active = 1;
    band.type = kestin::kTypeBell;
    band.frequencyHz = Spread(b, count);
    // Neighbouring bands start with opposite signs: band 0 gets -3.5 dB, band 1 gets 4.75 dB.
    band.gainDb = (b % 2 ? 4.5 : -3.5) + 0.25 * b;
    band.q = 0.7 + 0.2 * (b % 5);
    if (config == kMixedPlacements) {
      const int types[4] = {kestin::kTypeBell, kestin::kTypeLowShelf, kestin::kTypeHighShelf,
                            kestin::kTypeBell};
      band.type = types[b % 4];
      band.placement = b % kestin::kNumPlacements;
    }
    if (config == kCuts96) {
      band.type = b % 2 ? kestin::kTypeHighCut : kestin::kTypeLowCut;
      // Replaces the spread frequency. Low cuts sit at 20 to 48 Hz and high cuts at 17,700 down to
      // 13,500 Hz, so the range between them stays open with all sixteen cuts running.
      band.frequencyHz = b % 2 ? 18000.0 - 300.0 * b : 20.0 + 2.0 * b;
      band.slopeDbPerOct = 96;
      band.gainDb = 0.0;
    }
    if (config == kDynamicBells || config == kDynamicBellsSidechain)
      kestin::bench::MakeDynamic(band, b, config == kDynamicBellsSidechain);
  }
  return params;
}

void RunBands(benchmark::State& state, int config) {
  const double fs = static_cast<double>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  kestin::ScopedAudioFloatControl floatControl;
  auto engine = std::make_unique<DspEngine>();
  kestin::PrepareEngine(*engine, fs);
  Params params = MakeParams(config);
  kestin::SetEngineParams(*engine, params);
  // Solo is stored on the engine itself, not in Params, and before the settling blocks, so these
  // already run with it.
  if (config == kSoloOn) engine->soloRequest.store(1 * 16 + 7);

  const std::vector<double> signal = kestin::bench::ProgramSignal(block, fs);
  // Generated for 0.7 fs but played at fs, so its partials sound higher than the input's: 110 Hz
  // becomes about 157 Hz.
  std::vector<double> sidechain = kestin::bench::ProgramSignal(block, fs * 0.7);
  std::vector<double> left(block), right(block);
  // Both channels read one buffer, and the output goes elsewhere, so every block gets the same
  // unchanged input.
  const double* in[2] = {signal.data(), signal.data()};
  const double* sc[2] = {sidechain.data(), sidechain.data()};
  double* out[2] = {left.data(), right.data()};
  const bool useSidechain = config == kDynamicBellsSidechain;

  // Settle first so that static configurations are measured settled.
  for (int i = 0; i < static_cast<int>(fs / block) + 1; ++i)
    kestin::ProcessEngineBlock(*engine, in, out, block, useSidechain ? sc : nullptr);

  long long frames = 0;
  for (auto _ : state) {
    if (config == kSweeping) {
      // Automation: every band's frequency keeps moving, about an octave per second.
      const double t = static_cast<double>(frames) / fs;
      // The clock is audio time, not wall time, so the sweep does not depend on the speed of the
      // machine. The factor stays within 0.5 and 2, and adding b shifts each band's phase. The
      // parameter update is part of the timed work.
      for (int b = 0; b < 16; ++b)
        params.bands[b].frequencyHz = Spread(b, 16) * std::pow(2.0, std::sin(0.5 * t + b));
      kestin::SetEngineParams(*engine, params);
    }
    kestin::ProcessEngineBlock(*engine, in, out, block, useSidechain ? sc : nullptr);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
    frames += block;
  }
  int sections = 0;
  // Only the slot in use counts, and only in active bands.
  for (const kestin::BandProcessor& s : engine->bandBank.bands)
    if (s.active) sections += s.slots[s.activeSlot].sections;
  state.counters["sections"] = sections;
  // Inverted rate of giga-frames: seconds per 1e-9 frames, i.e. ns per frame.
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BandArgs(benchmark::internal::Benchmark* b) {
  for (int fs : {48000, 96000, 192000}) b->Args({fs, 256});
  b->ArgNames({"fs", "block"});
}

void BM_Bells1(benchmark::State& s) {
  RunBands(s, kBells1);
}
void BM_Bells4(benchmark::State& s) {
  RunBands(s, kBells4);
}
void BM_Bells8(benchmark::State& s) {
  RunBands(s, kBells8);
}
void BM_Bells16(benchmark::State& s) {
  RunBands(s, kBells16);
}
void BM_MixedPlacements16(benchmark::State& s) {
  RunBands(s, kMixedPlacements);
}
void BM_Cuts96x16(benchmark::State& s) {
  RunBands(s, kCuts96);
}
void BM_DynamicBells16(benchmark::State& s) {
  RunBands(s, kDynamicBells);
}
void BM_DynamicBells16Sidechain(benchmark::State& s) {
  RunBands(s, kDynamicBellsSidechain);
}
void BM_Sweeping16(benchmark::State& s) {
  RunBands(s, kSweeping);
}
void BM_SoloOnBells16(benchmark::State& s) {
  RunBands(s, kSoloOn);
}

BENCHMARK(BM_Bells1)->Apply(BandArgs);
BENCHMARK(BM_Bells4)->Apply(BandArgs);
BENCHMARK(BM_Bells8)->Apply(BandArgs);
BENCHMARK(BM_Bells16)->Apply(BandArgs);
BENCHMARK(BM_MixedPlacements16)->Apply(BandArgs);
BENCHMARK(BM_Cuts96x16)->Apply(BandArgs);
BENCHMARK(BM_DynamicBells16)->Apply(BandArgs);
BENCHMARK(BM_DynamicBells16Sidechain)->Apply(BandArgs);
BENCHMARK(BM_Sweeping16)->Apply(BandArgs);
BENCHMARK(BM_SoloOnBells16)->Apply(BandArgs);

}  // namespace
