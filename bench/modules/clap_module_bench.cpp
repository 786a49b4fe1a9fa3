// Cost through KestinEQ.clap's real interface (kestin-host's CLAP side: events, buffers, the
// wrapper and the plug-in glue) against ProcessEngineBlock alone in the same run, at the same
// settings: no band and 16 Bells. ns per stereo frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_signal.h"
#include "bench/modules/module_bench.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "tests/support/headless_host.h"
#include "tools/hosting/clap_hosted_plugin.h"

namespace {

using namespace kestin::bench;

// Next to the build's module: <build>/KestinEQ.clap, the benchmark being <build>/bench/modules/.
std::string ModulePath() {
  // A variable that is set wins without any check here; a wrong path shows up later as a load
  // error in BM_ClapModule.
  if (const char* env = std::getenv("KESTIN_CLAP_MODULE")) return env;
  std::error_code ec;
  // The error_code overload doesn't throw. If the link can't be read, exe is empty and the result
  // is the relative path ../../KestinEQ.clap.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path() / ".." / ".." / "KestinEQ.clap").lexically_normal().string();
}

// The baseline of both module benchmarks.
void BM_EngineAlone(benchmark::State& state) {
  const int block = static_cast<int>(state.range(0));
  kestin::ScopedAudioFloatControl floatControl;
  auto engine = std::make_unique<kestin::DspEngine>();
  kestin::PrepareEngine(*engine, kModuleBenchRate);
  kestin::Params params;
  if (state.range(1) != 0) SetBells(params);
  kestin::SetEngineParams(*engine, params);
  const std::vector<double> signal = ProgramSignal(block, kModuleBenchRate);
  std::vector<double> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  const double* in[2] = {signal.data(), signal.data()};
  double* out[2] = {left.data(), right.data()};
  for (auto _ : state) {
    kestin::ProcessEngineBlock(*engine, in, out, block, nullptr);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  SetFrameCounter(state, block);
}

void BM_ClapModule(benchmark::State& state) {
  kestin::test::TempFolder folder{"clap-bench"};
  kestin::test::ScopedEnv presetDir{"KESTIN_PRESET_DIR", folder.Utf8().c_str()};
  std::string error;
  std::shared_ptr<kestin::host::ClapModule> module =
      kestin::host::ClapModule::Load(ModulePath(), error);
  auto plugin = module
                    ? kestin::host::ClapHostedPlugin::Create(module, "com.Quenlow.KestinEQ", error)
                    : nullptr;
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  TimeModuleBlocks(state, *plugin);
}

BENCHMARK(BM_EngineAlone)->Apply(EngineArgs);
BENCHMARK(BM_ClapModule)->Apply(ModuleArgs);

}  // namespace
