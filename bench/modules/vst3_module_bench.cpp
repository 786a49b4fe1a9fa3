// Cost per stereo frame through Kestin EQ's VST3 module (loaded and driven by kestin-host's
// library: parameter queues, process context, 64-bit buffers, 256-frame blocks) against
// ProcessEngineBlock alone with the same 16 Bell bands, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_signal.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "tools/hosting/vst3_plugin.h"

namespace {

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

// Band b: a Bell at a whole-hertz frequency between 40 Hz and 16 kHz, +-3 dB, Q 1.
double BandFrequency(int b) {
  return std::round(40.0 * std::pow(400.0, b / 15.0));
}
double BandGain(int b) {
  return b % 2 ? -3.0 : 3.0;
}

void SetCounter(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBlock) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Engine16Bells(benchmark::State& state) {
  kestin::ScopedAudioFloatControl floatControl;
  auto engine = std::make_unique<kestin::DspEngine>();
  kestin::PrepareEngine(*engine, kRate);
  kestin::Params params;
  for (int b = 0; b < 16; ++b) {
    params.bands[b].active = 1;
    params.bands[b].type = kestin::kTypeBell;
    params.bands[b].frequencyHz = BandFrequency(b);
    params.bands[b].gainDb = BandGain(b);
  }
  kestin::SetEngineParams(*engine, params);
  const std::vector<double> signal = kestin::bench::ProgramSignal(kBlock, kRate);
  std::vector<double> left(kBlock), right(kBlock);
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  for (auto _ : state) {
    kestin::ProcessEngineBlock(*engine, in, out, kBlock, nullptr);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  SetCounter(state);
}

void BM_Vst3Module16Bells(benchmark::State& state) {
  std::string error;
  auto module = kestin::host::Vst3Module::Load(KESTIN_BENCH_VST3_BUNDLE, error);
  if (!module) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto plugin = kestin::host::Vst3Plugin::Create(module, -1, error);
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int b = 0; b < 16; ++b) {
    const std::string band = "Band " + std::to_string(b + 1) + " ";
    std::uint32_t id = 0;
    auto set = [&](const std::string& name, const std::string& text) {
      if (!plugin->FindParam(band + name, id) || !plugin->SetParamText(id, text, error))
        state.SkipWithError(error.c_str());
    };
    set("Active", "On");
    set("Type", "Bell");
    set("Frequency", std::to_string(static_cast<int>(BandFrequency(b))));
    set("Gain", std::to_string(static_cast<int>(BandGain(b))) + " dB");
  }
  kestin::host::ProcessConfig config;
  config.sampleRate = kRate;
  config.maxBlockFrames = kBlock;
  config.precision = kestin::host::Precision::k64;
  if (!plugin->Activate(config, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<double> signal = kestin::bench::ProgramSignal(kBlock, kRate);
  std::vector<double> left(kBlock), right(kBlock);
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  for (auto _ : state) {
    plugin->Process(in, nullptr, out, kBlock, error);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  SetCounter(state);
}

BENCHMARK(BM_Engine16Bells);
BENCHMARK(BM_Vst3Module16Bells);

}  // namespace
