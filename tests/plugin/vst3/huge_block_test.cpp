// A host may announce an absurd maximum block size; set-up still succeeds without sizing scratch
// for it, and real blocks process.
#include <limits>

#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

TEST(Vst3ModuleSetup, HugeMaximumBlockSize) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  ProcessSetup setup{kRealtime, kSample64, std::numeric_limits<int32>::max(), 48000.0};
  ASSERT_EQ(p->Processor()->setupProcessing(setup), kResultOk);
  std::string error;
  host::ProcessConfig config;
  config.maxBlockFrames = 4096;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  test::Stereo in = test::Sine(440, 48000, 4096);
  test::Stereo out = test::Render(*p, in, 4096);
  EXPECT_GT(test::Rms(out.l), 0.1);
}

}  // namespace
