// The generic state stream: a stream whose chunk reads but whose bypass word is missing is
// refused with nothing changed.
#include <gtest/gtest.h>

#include "framework/vst3/vst3_effect.h"
#include "tests/support/test_plugin.h"
#include "tools/hosting/vst3_host_objects.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

TEST(Vst3WrapperState, StreamWithoutBypassWordChangesNothing) {
  host::HostContext host;
  auto* effect = new framework::vst3::Vst3Effect(std::make_unique<test::TestPlugin>());
  ASSERT_EQ(effect->initialize(static_cast<IHostApplication*>(&host)), kResultOk);
  effect->setComponentHandler(static_cast<IComponentHandler*>(&host));
  effect->setParamNormalized(test::TestPlugin::kGain, 0.25);
  host::ComPtr<host::MemoryStream> saved(new host::MemoryStream);
  ASSERT_EQ(effect->getState(saved.Get()), kResultOk);
  saved->bytes.resize(saved->bytes.size() - 4);  // the chunk alone
  saved->position = 0;
  effect->setParamNormalized(test::TestPlugin::kGain, 1.0);
  EXPECT_EQ(effect->setState(saved.Get()), kResultFalse);
  EXPECT_DOUBLE_EQ(effect->getParamNormalized(test::TestPlugin::kGain), 1.0);
  EXPECT_EQ(host.paramValueRestarts, 0);
  effect->terminate();
  effect->release();
}

}  // namespace
