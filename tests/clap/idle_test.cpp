// The module's main-thread tick (the host's timer, 50 times a second, and the callbacks it asks
// for) allocates nothing after its first tick, host side included, with audio running between
// ticks and parameters moving. (On Windows the module has its own allocator: Linux counts.)
#include "plugin/params/param_ids.h"
#include "tests/clap/kestin_module_fixture.h"
#include "tests/support/alloc_counter.h"

namespace kestin::test {
namespace {

#if !defined(_WIN32)
TEST_F(KestinModuleTest, IdleTicksAllocateNothingAfterTheFirst) {
  std::string error;
  ASSERT_TRUE(plugin->Activate(host::ProcessConfig{}, error)) << error;
  std::vector<double> l(256, 0.2), r(256, -0.2), ol(256), orr(256);
  const double* in[2] = {l.data(), r.data()};
  double* out[2] = {ol.data(), orr.data()};
  ASSERT_TRUE(plugin->Process(in, nullptr, out, 256, error)) << error;
  plugin->Idle();
  std::size_t allocations = 0;
  for (int t = 0; t < 60; ++t) {
    ASSERT_TRUE(plugin->SetParamValue(kFirstBandParam + kBandGain, 0.4 + 0.002 * t, error));
    ASSERT_TRUE(plugin->Process(in, nullptr, out, 256, error)) << error;
    AllocationScope scope;
    plugin->Idle();
    allocations += scope.Take();
  }
  EXPECT_EQ(allocations, 0u);
}
#endif

}  // namespace
}  // namespace kestin::test
