// The generic state stream: the chunk with or without its bypass word is applied; a chunk that
// does not read is refused with nothing changed.
#include <gtest/gtest.h>

#include "framework/vst3/vst3_effect.h"
#include "tests/support/test_plugin.h"
#include "tools/hosting/vst3_host_objects.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

// One state is saved with gain 0.25, then shorter and shorter beginnings of it are loaded into the
// same effect. The full stream is 24 bytes, 20 of chunk and 4 of bypass word, so the cases load
// 24, 20, 19 and 0 bytes.
TEST(Vst3WrapperState, ChunkWithOrWithoutItsWordAppliedBrokenChunkRefused) {
  host::HostContext host;
  auto* effect = new framework::vst3::Vst3Effect(std::make_unique<test::TestPlugin>());
  ASSERT_EQ(effect->initialize(static_cast<IHostApplication*>(&host)), kResultOk);
  effect->setComponentHandler(static_cast<IComponentHandler*>(&host));
  effect->setParamNormalized(test::TestPlugin::kGain, 0.25);
  host::ComPtr<host::MemoryStream> saved(new host::MemoryStream);
  ASSERT_EQ(effect->getState(saved.Get()), kResultOk);
  const std::vector<std::uint8_t> full = saved->bytes;
  struct Case {
    const char* what;
    std::size_t size;
    bool applied;
  };
  const Case cases[] = {{"chunk and word", full.size(), true},
                        {"chunk alone", full.size() - 4, true},
                        {"chunk short of one byte", full.size() - 5, false},
                        {"nothing", 0, false}};
  for (const Case& c : cases) {
    // Gain goes to 1.0 before each load, so 0.25 afterwards can only come from the stream. The
    // flush sends out notices gathered earlier, which would otherwise count as this load's
    // restart.
    effect->setParamNormalized(test::TestPlugin::kGain, 1.0);
    effect->FlushHostNotifications();
    const int restarts = host.paramValueRestarts;
    host::ComPtr<host::MemoryStream> stream(new host::MemoryStream(
        std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(c.size))));
    EXPECT_EQ(effect->setState(stream.Get()), c.applied ? kResultOk : kResultFalse) << c.what;
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(test::TestPlugin::kGain), c.applied ? 0.25 : 1.0)
        << c.what;
    effect->FlushHostNotifications();
    // The host's counter runs on across the cases, hence the comparison with the value taken
    // before the load.
    EXPECT_EQ(host.paramValueRestarts, restarts + (c.applied ? 1 : 0)) << c.what;
  }
  effect->terminate();
  effect->release();
}

}  // namespace
