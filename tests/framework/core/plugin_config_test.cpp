#include "framework/core/plugin_config.h"

#include <gtest/gtest.h>

namespace kestin::framework {
namespace {

TEST(ChannelIO, ParsesBusesOfEachSide) {
  const auto configs = ParseChannelIO("2.2-2");
  ASSERT_EQ(configs.size(), 1u);
  ASSERT_EQ(configs[0].inputBuses.size(), 2u);
  ASSERT_EQ(configs[0].outputBuses.size(), 1u);
  EXPECT_EQ(configs[0].inputBuses[0].channels, 2);
  EXPECT_EQ(configs[0].inputBuses[1].channels, 2);
  EXPECT_EQ(configs[0].outputBuses[0].channels, 2);
  EXPECT_EQ(configs[0].NumInputChannels(), 4);
  EXPECT_EQ(configs[0].NumOutputChannels(), 2);
}

TEST(ChannelIO, SeveralConfigurationsAndMalformedText) {
  const auto two = ParseChannelIO("1-1 2-2");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].NumInputChannels(), 2);
  for (const char* bad : {"", "2", "2-", "-2", "2..2-2", "2-2-2", "a-2", "2.2-2 x"})
    EXPECT_TRUE(ParseChannelIO(bad).empty()) << bad;
}

TEST(PluginConfigText, VersionAndCodes) {
  EXPECT_EQ(VersionText(0x00010000), "1.0.0");
  EXPECT_EQ(VersionText(0x00020305), "2.3.5");
  static_assert(FourCharCode("KsEQ") == 0x4B734551u);
  static_assert(FourCharCode("QNLW") == 0x514E4C57u);
}

}  // namespace
}  // namespace kestin::framework
