// Natural Phase against Zero Latency: ns per frame of ProcessEngineBlock for settled band sets,
// during a paced rebuild and with Auto Gain on while bands move; the worst 256-frame chunk in
// microseconds against its real-time budget; and a plain stereo FIR of the same length as the
// floor the stage's convolution should meet. Read each case against its Zero Latency twin.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_bands.h"
#include "bench/bench_signal.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "dsp/natural_phase_latency.h"

namespace {

using kestin::DspEngine;
using kestin::Params;
using Clock = std::chrono::steady_clock;

constexpr int kChunk = 256;

enum BandSet { kNoBands = 0, kStereo4 = 1, kStereo16 = 2, kMixed4 = 3, kMixed16 = 4 };

// Named band sets: bells, shelves and cuts spread over the spectrum; "mixed" sets put some bands
// on Left and Mid so that the stage runs four kernels.
Params MakeParams(int set, int32_t phaseMode) {
  Params p;
  p.phaseMode = phaseMode;
  const int count = (set == kStereo4 || set == kMixed4) ? 4 : (set == kNoBands ? 0 : 16);
  const bool mixed = set == kMixed4 || set == kMixed16;
  for (int b = 0; b < count; ++b) kestin::bench::MakeMixedBand(p.bands[b], b, mixed);
  return p;
}

struct Rig {
  std::unique_ptr<DspEngine> engine = std::make_unique<DspEngine>();
  std::vector<double> signal, left, right;
  const double* in[2] = {nullptr, nullptr};
  double* out[2] = {nullptr, nullptr};

  Rig(double fs, const Params& params, int frames) {
    kestin::PrepareEngine(*engine, fs);
    kestin::SetEngineParams(*engine, params);
    engine->requestedPhaseMode.exchange(params.phaseMode);
    signal = kestin::bench::ProgramSignal(frames, fs);
    left.resize(static_cast<size_t>(frames));
    right.resize(static_cast<size_t>(frames));
    in[0] = in[1] = signal.data();
    out[0] = left.data();
    out[1] = right.data();
  }
  void Run(int frames) {
    kestin::ProcessEngineBlock(*engine, in, out, frames, nullptr);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
};

void SetFrameCounters(benchmark::State& state, long long frames) {
  state.SetItemsProcessed(frames);
  // Seconds per (1e-9 frames) is nanoseconds per frame.
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Worst chunk of a periodic workload. The machine preempts now and then, so one chunk's raw
// time says little; each position in the workload's cycle keeps its fastest time over many
// cycles (its real cost), and the worst chunk is the slowest position. The raw maximum is
// reported beside it.
struct ChunkTimes {
  explicit ChunkTimes(long long cycle) : fastest(static_cast<size_t>(cycle), 1e30) {}
  void Add(long long chunk, double seconds) {
    double& f = fastest[static_cast<size_t>(chunk % static_cast<long long>(fastest.size()))];
    f = std::min(f, seconds);
    rawMax = std::max(rawMax, seconds);
  }
  double Worst() const {
    double w = 0.0;
    for (double f : fastest)
      if (f < 1e30) w = std::max(w, f);
    return w;
  }
  std::vector<double> fastest;
  double rawMax = 0.0;
};

void SetChunkCounters(benchmark::State& state, const ChunkTimes& times, double fs) {
  state.counters["worst_chunk_us"] = times.Worst() * 1e6;
  state.counters["raw_max_us"] = times.rawMax * 1e6;
  state.counters["budget_us"] = kChunk / fs * 1e6;
  state.counters["worst_of_budget_pct"] = times.Worst() / (kChunk / fs) * 100.0;
}

// The change check of the stage repeats every 15 chunks of 256 frames at 48, 96 and 192 kHz.
constexpr long long kCheckCycleChunks = 15;

// Settled bands: args fs, band set, phase mode.
void BM_PhaseModeSettled(benchmark::State& state) {
  const double fs = static_cast<double>(state.range(0));
  kestin::ScopedAudioFloatControl floatControl;
  Rig rig(fs, MakeParams(static_cast<int>(state.range(1)), static_cast<int32_t>(state.range(2))),
          kChunk);
  for (int i = 0; i < 64; ++i) rig.Run(kChunk);  // past the first build and its check
  for (auto _ : state) rig.Run(kChunk);
  SetFrameCounters(state, state.iterations() * kChunk);
}

// A band's gain changes every 2 crossfade lengths, so the stage is always building or fading;
// args fs, band set, phase mode. Also reports the worst chunk.
void BM_PhaseModeRebuilding(benchmark::State& state) {
  const double fs = static_cast<double>(state.range(0));
  kestin::ScopedAudioFloatControl floatControl;
  Params params =
      MakeParams(static_cast<int>(state.range(1)), static_cast<int32_t>(state.range(2)));
  Rig rig(fs, params, kChunk);
  for (int i = 0; i < 64; ++i) rig.Run(kChunk);
  const long long period = 2 * static_cast<long long>(std::ceil(0.01 * fs)) / kChunk + 1;
  long long chunks = 0;
  ChunkTimes times(2 * period * kCheckCycleChunks);
  for (auto _ : state) {
    if (chunks % period == 0) {
      params.bands[2].gainDb = (chunks / period) % 2 ? 3.0 : -2.0;
      kestin::SetEngineParams(*rig.engine, params);
    }
    const auto t0 = Clock::now();
    rig.Run(kChunk);
    times.Add(chunks, std::chrono::duration<double>(Clock::now() - t0).count());
    ++chunks;
  }
  SetFrameCounters(state, state.iterations() * kChunk);
  SetChunkCounters(state, times, fs);
}

// The first chunk after a reset builds a whole kernel set in its first frame: args fs, band set.
void BM_FirstChunkAfterReset(benchmark::State& state) {
  const double fs = static_cast<double>(state.range(0));
  kestin::ScopedAudioFloatControl floatControl;
  Rig rig(fs, MakeParams(static_cast<int>(state.range(1)), kestin::kNaturalPhase), kChunk);
  rig.Run(kChunk);
  ChunkTimes times(1);  // every iteration is the same chunk
  for (auto _ : state) {
    kestin::PrepareEngine(*rig.engine, fs);  // what a CLAP host's reset does, on this thread
    rig.engine->requestedPhaseMode.exchange(kestin::kNaturalPhase);
    const auto t0 = Clock::now();
    rig.Run(kChunk);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    times.Add(0, t);
    state.SetIterationTime(t);
  }
  SetFrameCounters(state, state.iterations() * kChunk);
  SetChunkCounters(state, times, fs);
}

// Auto Gain on while every band's gain moves each chunk: args fs, phase mode, auto gain.
void BM_AutoGainMoving(benchmark::State& state) {
  const double fs = static_cast<double>(state.range(0));
  kestin::ScopedAudioFloatControl floatControl;
  Params params = MakeParams(kStereo16, static_cast<int32_t>(state.range(1)));
  params.autoGain = static_cast<uint8_t>(state.range(2));
  Rig rig(fs, params, kChunk);
  long long chunks = 0;
  ChunkTimes times(40 * kCheckCycleChunks);  // gain pattern x estimate and check cycles
  for (auto _ : state) {
    for (int b = 0; b < 16; ++b)
      params.bands[b].gainDb = 0.1 * static_cast<double>((chunks + b) % 40) - 2.0;
    kestin::SetEngineParams(*rig.engine, params);
    const auto t0 = Clock::now();
    rig.Run(kChunk);
    times.Add(chunks, std::chrono::duration<double>(Clock::now() - t0).count());
    ++chunks;
  }
  SetFrameCounters(state, state.iterations() * kChunk);
  SetChunkCounters(state, times, fs);
}

// The floor: a plain stereo FIR of 2N + 1 taps over a linear history, one kernel per channel.
void BM_PlainStereoFir(benchmark::State& state) {
  const int taps = static_cast<int>(state.range(0));
  const int frames = 4096;
  std::vector<double> kernel(static_cast<size_t>(taps));
  for (int i = 0; i < taps; ++i) kernel[static_cast<size_t>(i)] = 1.0 / (1 + i);
  std::vector<double> xl = kestin::bench::ProgramSignal(frames + taps, 48000.0), xr = xl;
  std::vector<double> yl(static_cast<size_t>(frames)), yr(static_cast<size_t>(frames));
  for (auto _ : state) {
    for (int n = 0; n < frames; ++n) {
      double sl = 0.0, sr = 0.0;
      const double* hl = xl.data() + n;
      const double* hr = xr.data() + n;
      for (int i = 0; i < taps; ++i) {
        sl += kernel[static_cast<size_t>(i)] * hl[i];
        sr += kernel[static_cast<size_t>(i)] * hr[i];
      }
      yl[static_cast<size_t>(n)] = sl;
      yr[static_cast<size_t>(n)] = sr;
    }
    benchmark::DoNotOptimize(yl.data());
    benchmark::DoNotOptimize(yr.data());
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, state.iterations() * frames);
}

void SettledArgs(benchmark::internal::Benchmark* b) {
  for (int fs : {48000, 96000, 192000})
    for (int set : {kNoBands, kStereo4, kStereo16, kMixed4, kMixed16})
      for (int mode : {0, 1}) b->Args({fs, set, mode});
  b->ArgNames({"fs", "set", "natural"});
}

void RebuildArgs(benchmark::internal::Benchmark* b) {
  for (int fs : {48000, 96000, 192000})
    for (int set : {kStereo4, kStereo16, kMixed16})
      for (int mode : {0, 1}) b->Args({fs, set, mode});
  b->ArgNames({"fs", "set", "natural"});
}

void ResetArgs(benchmark::internal::Benchmark* b) {
  for (int fs : {48000, 96000, 192000})
    for (int set : {kNoBands, kStereo16, kMixed16}) b->Args({fs, set});
  b->ArgNames({"fs", "set"});
}

void AutoGainArgs(benchmark::internal::Benchmark* b) {
  for (int fs : {48000, 192000})
    for (int mode : {0, 1})
      for (int autoGain : {0, 1}) b->Args({fs, mode, autoGain});
  b->ArgNames({"fs", "natural", "auto"});
}

BENCHMARK(BM_PhaseModeSettled)->Apply(SettledArgs);
BENCHMARK(BM_PhaseModeRebuilding)->Apply(RebuildArgs);
BENCHMARK(BM_FirstChunkAfterReset)->Apply(ResetArgs)->UseManualTime();
BENCHMARK(BM_AutoGainMoving)->Apply(AutoGainArgs);
BENCHMARK(BM_PlainStereoFir)->Arg(65)->Arg(129)->Arg(257)->ArgName("taps");

}  // namespace
