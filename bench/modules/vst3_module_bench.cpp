// Cost through Kestin EQ's VST3 module (loaded and driven by kestin-host's library: parameter
// queues, process context, host buffers, the wrapper and the plug-in glue) against
// BM_EngineAlone in the same run, at the same settings. ns per stereo frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/modules/module_bench.h"
#include "tests/support/headless_host.h"
#include "tools/hosting/vst3_plugin.h"

namespace {

using namespace kestin::bench;

void BM_Vst3Module(benchmark::State& state) {
  kestin::test::TempFolder folder{"vst3-bench"};
  kestin::test::ScopedEnv presetDir{"KESTIN_PRESET_DIR", folder.Utf8().c_str()};
  std::string error;
  auto module = kestin::host::Vst3Module::Load(KESTIN_BENCH_VST3_BUNDLE, error);
  auto plugin = module ? kestin::host::Vst3Plugin::Create(module, -1, error) : nullptr;
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  TimeModuleBlocks(state, *plugin);
}

BENCHMARK(BM_Vst3Module)->Apply(ModuleArgs);

}  // namespace
