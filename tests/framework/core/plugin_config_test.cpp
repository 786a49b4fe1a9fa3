/*
 * Checks the text forms used in a plug-in's configuration: channel layouts, version numbers and
 * four-character codes. A layout lists input buses, a dash and output buses, with dots between
 * buses and spaces between layouts; the parser turns it into bus lists from which channel offsets
 * are summed.
 */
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
  EXPECT_EQ(configs[0].FirstInputChannel(1), 2);  // the side-chain follows the main pair
  EXPECT_EQ(configs[0].FirstOutputChannel(0), 0);
}

TEST(ChannelIO, NamesAndFirstChannelsOfEachBus) {
  const auto configs = ParseChannelIO("1.2.6-2.1");
  ASSERT_EQ(configs.size(), 1u);
  const ChannelIOConfig& io = configs[0];
  const char* inputNames[] = {"Main", "Aux", "Aux 2"};
  // Each offset is the sum of the buses before it: 0, then 1, then 1 + 2 = 3. Past the last bus
  // that becomes 1 + 2 + 6 = 9.
  const int firstInputs[] = {0, 1, 3};
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(io.inputBuses[static_cast<size_t>(b)].name, inputNames[b]);
    EXPECT_EQ(io.FirstInputChannel(b), firstInputs[b]);
  }
  EXPECT_EQ(io.FirstInputChannel(3), 9);  // past the last bus: every channel
  EXPECT_EQ(io.outputBuses[0].name, "Output");
  EXPECT_EQ(io.outputBuses[1].name, "Output 2");
  EXPECT_EQ(io.FirstOutputChannel(1), 2);
}

TEST(ChannelIO, SeveralConfigurationsAndMalformedText) {
  const auto two = ParseChannelIO("1-1 2-2");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].NumInputChannels(), 2);
  // One malformed layout empties the whole result, even when a valid one comes first, as in "2.2-2
  // x".
  for (const char* bad : {"", "2", "2-", "-2", "2..2-2", "2-2-2", "a-2", "2.2-2 x"})
    EXPECT_TRUE(ParseChannelIO(bad).empty()) << bad;
}

TEST(PluginConfigText, VersionAndCodes) {
  EXPECT_EQ(VersionText(0x00010000), "1.0.0");
  EXPECT_EQ(VersionText(0x00020305), "2.3.5");
  // The first character takes the highest byte: K is 4B, s is 73, E is 45 and Q is 51.
  static_assert(FourCharCode("KsEQ") == 0x4B734551u);
  static_assert(FourCharCode("QNLW") == 0x514E4C57u);
}

}  // namespace
}  // namespace kestin::framework
