// What the host's audio thread reaches through the module: blocks with parameter and program
// changes, flushes and the side-chain allocate nothing; a host that stops processing from its
// audio thread gets no main-thread-only call back on that thread. (On Windows the module has its
// own allocator, so the counter sees only the host side there.)
#include <thread>

#include "plugin/params/param_ids.h"
#include "tests/plugin/vst3/module_fixture.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

TEST(Vst3ModuleAudioThread, BlocksAllocateNothing) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  std::string error;
  for (auto precision : {host::Precision::k64, host::Precision::k32}) {
    host::ProcessConfig config;
    config.maxBlockFrames = 256;
    config.sidechain = true;
    config.precision = precision;
    ASSERT_TRUE(p->Activate(config, error)) << error;
    test::Stereo in = test::Sine(440, 48000, 256), aux = test::Sine(90, 48000, 256), out = in;
    const double* i[2] = {in.l.data(), in.r.data()};
    const double* a[2] = {aux.l.data(), aux.r.data()};
    double* o[2] = {out.l.data(), out.r.data()};
    for (int b = 0; b < 8; ++b) ASSERT_TRUE(p->Process(i, a, o, 256, error)) << error;
    std::size_t allocations = 0;
    for (int b = 0; b < 40; ++b) {
      // Queued outside the count, as a host's automation arrives.
      ASSERT_TRUE(p->SetParamValue(kParamOutputGain, 0.3 + 0.01 * b, error));
      ASSERT_TRUE(p->SetParamValue(kFirstBandParam + kBandActive, b % 2, error));
      if (b == 17) {
        ASSERT_TRUE(p->SelectProgram(2, error)) << error;
      }
      test::AllocationScope scope;
      const bool ok = p->Process(i, a, o, b % 10 == 9 ? 0 : 256, error);
      allocations += scope.Take();
      ASSERT_TRUE(ok) << error;
    }
    EXPECT_EQ(allocations, 0u);
    p->Deactivate();
  }
}

// Some hosts call setProcessing(false) on the audio thread. The Phase Mode waiting there must
// not be adopted with a latency report from that thread; the main thread's idle tick hands it
// over.
TEST(Vst3ModuleAudioThread, ProcessingStoppedOnTheAudioThread) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  std::string error;
  host::ProcessConfig config;
  config.maxBlockFrames = 256;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  ASSERT_TRUE(p->SetParamText(kParamPhaseMode, "Natural Phase", error)) << error;
  test::Stereo in = test::Sine(440, 48000, 512);
  test::Render(*p, in, 256);
  const int restartsBefore = p->Context().restartCount;
  std::size_t allocations = 1;
  tresult result = kInternalError;
  std::thread audio([&] {
    test::AllocationScope scope;
    result = p->Processor()->setProcessing(0);
    allocations = scope.Take();
  });
  audio.join();
  EXPECT_EQ(result, kResultOk);
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(p->Context().restartCount, restartsBefore);
  EXPECT_EQ(p->LatencySamples(), 0u);
#if !defined(_WIN32)
  EXPECT_TRUE(test::IdleUntil(*p, [&] { return p->LatencySamples() != 0; }));
  EXPECT_EQ(p->LatencySamples(), 32u);
  EXPECT_EQ(p->Context().latencyRestarts, 1);
#endif
}

}  // namespace
