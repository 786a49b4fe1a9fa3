// Detectors and gain computers alone, in ns per stereo frame for `bands` dynamic Bells over the
// 32-frame sub-blocks of the band bank: one band at a time (together 0) or all bands' detectors
// first and then their gain computers four bands side by side (together 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/band_bank.h"
#include "dsp/band_dynamics.h"
#include "dsp/design/response.h"
#include "dsp/float_control.h"

namespace {

// Both modes start from the same states and noise, so they differ only in how the bands are
// grouped into calls. Detector and gain state carries over from one iteration to the next while
// the same 256 frames repeat.
void BM_DynamicsDetectors(benchmark::State& state) {
  const int bands = static_cast<int>(state.range(0));
  const bool together = state.range(1) != 0;
  const double fs = 48000.0;
  kestin::ScopedAudioFloatControl floatControl;
  auto d = std::make_unique<kestin::DynamicsState[]>(static_cast<size_t>(bands));
  for (int b = 0; b < bands; ++b) {
    kestin::DynamicsState& s = d[static_cast<size_t>(b)];
    // Spaces the centres evenly in log frequency between 40 Hz and 16 kHz, each in the middle of
    // its share: a single band lands at 40 * 400^0.5 = 800 Hz.
    const double f = 40.0 * std::pow(400.0, (b + 0.5) / bands);
    s.on = 1;
    s.detector = kestin::DesignBandRegionFilter(kestin::kTypeBell, f, 1.0, fs);
    // One period of the centre frequency, rounded up to whole samples: 60 at 800 Hz.
    s.holdSamples = static_cast<int32_t>(std::ceil(fs / f));
    s.releaseFactor = std::exp(-f / fs);
    s.thresholdDb = -36.0;
    // Linear amplitude 3 dB below the threshold: 10^(-39 / 20), about 0.011.
    s.gateLevel = std::pow(10.0, (-36.0 - 3.0) / 20.0);
    s.rangeDb = b % 2 ? 6.0 : -9.0;
    s.ratioSlope = 1.0 - 1.0 / 3.0;
    // One-pole coefficient for a time constant in ms: 5 ms is 240 samples, giving exp(-1 / 240).
    s.attackCoef = std::exp(-1000.0 / (5.0 * fs));
    s.releaseCoef = std::exp(-1000.0 / (80.0 * fs));
  }
  std::vector<double> left(256), right(256), silence(256, 0.0);  // the bank's absent side-chain
  unsigned seed = 1;
  for (int i = 0; i < 256; ++i) {
    // Unsigned wraparound is intended here; the top 24 bits scale to noise in [-0.5, 0.5),
    // identical every run.
    seed = seed * 1664525u + 1013904223u;
    left[static_cast<size_t>(i)] = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
    right[static_cast<size_t>(i)] = 0.5 * left[static_cast<size_t>(i)];
  }
  std::vector<kestin::DynamicsState*> states;
  for (int b = 0; b < bands; ++b) states.push_back(&d[static_cast<size_t>(b)]);
  std::vector<kestin::DynamicsInput> inputs(static_cast<size_t>(bands));
  long long frames = 0;
  for (auto _ : state) {
    for (int o = 0; o < 256; o += kestin::kSubBlockFrames) {
      if (together) {
        // The pointers move with each sub-block, so this refill is part of the time measured for
        // together 1.
        for (kestin::DynamicsInput& in : inputs) in = {left.data() + o, right.data() + o, 0};
        kestin::ProcessDynamicsBands(states.data(), inputs.data(), bands, silence.data() + o,
                                     silence.data() + o, kestin::kSubBlockFrames);
      } else {
        for (int b = 0; b < bands; ++b)
          kestin::ProcessDynamics(*states[static_cast<size_t>(b)], left.data() + o,
                                  right.data() + o, silence.data() + o, silence.data() + o,
                                  kestin::kSubBlockFrames, false);
      }
    }
    benchmark::DoNotOptimize(d[0].gainDb);
    frames += 256;
  }
  // Rate and invert together give seconds / (frames * 1e-9): a million frames in 0.02 s reads 20.
  // The figure covers all bands, not one.
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DynamicsDetectors)->ArgsProduct({{1, 4, 16}, {0, 1}})->ArgNames({"bands", "together"});

}  // namespace
