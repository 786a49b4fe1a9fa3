// The idle tick that a host's run loop fires 50 times a second, for as long as an instance lives:
// after its first tick it allocates nothing, host side included, with audio running between
// ticks and parameters moving. (On Windows the module has its own allocator and its timer runs on
// real time, so only the Linux build counts.)
#include "plugin/params/param_ids.h"
#include "tests/plugin/vst3/module_fixture.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace kestin;

#if !defined(_WIN32)
TEST(Vst3ModuleIdle, TicksAllocateNothingAfterTheFirst) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  std::string error;
  host::ProcessConfig config;
  config.maxBlockFrames = 256;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  test::Stereo in = test::Sine(440, 48000, 256), out = in;
  const double* i[2] = {in.l.data(), in.r.data()};
  double* o[2] = {out.l.data(), out.r.data()};
  ASSERT_TRUE(p->Process(i, nullptr, o, 256, error)) << error;
  p->Idle();
  std::size_t allocations = 0;
  for (int t = 0; t < 60; ++t) {
    ASSERT_TRUE(p->SetParamValue(kFirstBandParam + kBandGain, 0.4 + 0.002 * t, error));
    ASSERT_TRUE(p->Process(i, nullptr, o, 256, error)) << error;
    test::AllocationScope scope;
    p->Idle();
    allocations += scope.Take();
  }
  EXPECT_EQ(allocations, 0u);
}
#endif

}  // namespace
