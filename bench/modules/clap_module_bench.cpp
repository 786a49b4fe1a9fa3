// Cost through KestinEQ.clap's real interface (kestin-host's CLAP side: events, buffers, the
// wrapper and the plug-in glue) against ProcessEngineBlock alone in the same run, at the same
// settings: no band and 16 Bells. ns per stereo frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_signal.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "tests/support/band_factory.h"
#include "tests/support/headless_host.h"
#include "tools/hosting/clap_hosted_plugin.h"

namespace {

constexpr int kBands = 16;

double BellFrequency(int b) {
  return 40.0 * std::pow(2.0, 0.55 * b);
}
double BellGain(int b) {
  return (b % 2 ? -4.0 : 5.0);
}

// Next to the build's module: <build>/KestinEQ.clap, the benchmark being <build>/bench/modules/.
std::string ModulePath() {
  if (const char* env = std::getenv("KESTIN_CLAP_MODULE")) return env;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path() / ".." / ".." / "KestinEQ.clap").lexically_normal().string();
}

void SetCounter(benchmark::State& state, int block) {
  state.SetItemsProcessed(state.iterations() * block);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * block) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineAlone(benchmark::State& state) {
  const double fs = 48000.0;
  const int block = static_cast<int>(state.range(0));
  const bool bells = state.range(1) != 0;
  kestin::ScopedAudioFloatControl floatControl;
  auto engine = std::make_unique<kestin::DspEngine>();
  kestin::PrepareEngine(*engine, fs);
  kestin::Params params;
  if (bells) {
    for (int b = 0; b < kBands; ++b)
      params.bands[b] = kestin::test::Band(kestin::kTypeBell, BellFrequency(b), BellGain(b));
  }
  kestin::SetEngineParams(*engine, params);
  const std::vector<double> signal = kestin::bench::ProgramSignal(block, fs);
  std::vector<double> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  for (auto _ : state) {
    kestin::ProcessEngineBlock(*engine, in, out, block, nullptr);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  SetCounter(state, block);
}

void BM_ClapModule(benchmark::State& state) {
  const double fs = 48000.0;
  const int block = static_cast<int>(state.range(0));
  const bool bells = state.range(1) != 0;
  const auto precision =
      state.range(2) ? kestin::host::Precision::k64 : kestin::host::Precision::k32;
  kestin::test::TempFolder folder{"clap-bench"};
  kestin::test::ScopedEnv presetDir{"KESTIN_PRESET_DIR", folder.Utf8().c_str()};
  std::string error;
  std::shared_ptr<kestin::host::ClapModule> module =
      kestin::host::ClapModule::Load(ModulePath(), error);
  if (!module) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto plugin = kestin::host::ClapHostedPlugin::Create(module, "com.Quenlow.KestinEQ", error);
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (bells) {
    for (int b = 0; b < kBands; ++b) {
      const int first = 5 + 14 * b;
      plugin->SetParamText(first, "On", error);
      plugin->SetParamText(first + 1, "Bell", error);
      plugin->SetParamText(first + 2, std::to_string(BellFrequency(b)), error);
      plugin->SetParamText(first + 3, std::to_string(BellGain(b)), error);
      plugin->SetParamText(first + 4, "1", error);  // Q as in the engine's band records
    }
  }
  kestin::host::ProcessConfig config;
  config.sampleRate = fs;
  config.maxBlockFrames = block;
  config.precision = precision;
  if (!plugin->Activate(config, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<double> signal = kestin::bench::ProgramSignal(block, fs);
  std::vector<double> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  // Let the band settings and smoothing settle before timing, as in the engine case.
  for (int i = 0; i < 200; ++i) plugin->Process(in, nullptr, out, block, error);
  for (auto _ : state) {
    plugin->Process(in, nullptr, out, block, error);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  SetCounter(state, block);
  plugin->Deactivate();
}

void EngineArgs(benchmark::internal::Benchmark* b) {
  for (int bells : {0, 1})
    for (int block : {64, 512}) b->Args({block, bells});
  b->ArgNames({"block", "bells"});
}

void ModuleArgs(benchmark::internal::Benchmark* b) {
  for (int bells : {0, 1})
    for (int block : {64, 512})
      for (int precision64 : {1, 0}) b->Args({block, bells, precision64});
  b->ArgNames({"block", "bells", "f64"});
}

BENCHMARK(BM_EngineAlone)->Apply(EngineArgs);
BENCHMARK(BM_ClapModule)->Apply(ModuleArgs);

}  // namespace
