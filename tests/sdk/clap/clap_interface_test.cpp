// The published extension ids and constants, byte for byte; the sizes and offsets themselves are
// pinned by static_asserts beside each declaration, so both builds check them at compile time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sdk/clap/clap.h"

namespace {

// Each row pairs a header constant with the literal text, spelled out here a second time, so an
// edit to the header alone shows up as a mismatch.
TEST(ClapInterface, IdsAreThePublishedStrings) {
  struct Row {
    const char* ours;
    const char* published;
  };
  const Row rows[] = {
      {CLAP_PLUGIN_FACTORY_ID, "clap.plugin-factory"},
      {CLAP_EXT_PARAMS, "clap.params"},
      {CLAP_EXT_STATE, "clap.state"},
      {CLAP_EXT_AUDIO_PORTS, "clap.audio-ports"},
      {CLAP_EXT_AUDIO_PORTS_CONFIG, "clap.audio-ports-config"},
      {CLAP_EXT_LATENCY, "clap.latency"},
      {CLAP_EXT_TAIL, "clap.tail"},
      {CLAP_EXT_RENDER, "clap.render"},
      {CLAP_EXT_TIMER_SUPPORT, "clap.timer-support"},
      {CLAP_EXT_THREAD_CHECK, "clap.thread-check"},
      {CLAP_EXT_LOG, "clap.log"},
      {CLAP_PORT_STEREO, "stereo"},
      {CLAP_PORT_MONO, "mono"},
      {kClapEntrySymbol, "clap_entry"},
  };
  // EXPECT_STREQ compares the characters, not the pointers, and prints both strings when they
  // differ, so a failure names its own row.
  for (const Row& r : rows) EXPECT_STREQ(r.ours, r.published);
}

TEST(ClapInterface, FlagValues) {
  // Flags combine by OR, so this pins the union of the two bits, 0x8000 and 0x20. The next check
  // adds the stepped flag and expects 0x8021, which leaves bit 0 for it.
  EXPECT_EQ(CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_REQUIRES_PROCESS, 0x8020u);
  EXPECT_EQ(CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_REQUIRES_PROCESS | CLAP_PARAM_IS_STEPPED,
            0x8021u);
  EXPECT_EQ(CLAP_PARAM_IS_BYPASS, 0x10u);
  EXPECT_EQ(CLAP_PARAM_RESCAN_VALUES, 1u);
  EXPECT_EQ(CLAP_EVENT_PARAM_VALUE, 5);
  EXPECT_EQ(CLAP_EVENT_PARAM_GESTURE_BEGIN, 7);
  EXPECT_EQ(CLAP_EVENT_PARAM_GESTURE_END, 8);
  EXPECT_EQ(CLAP_EVENT_TRANSPORT, 9);
  EXPECT_EQ(CLAP_TRANSPORT_IS_PLAYING, 16u);
}

TEST(ClapInterface, VersionCompatibility) {
  EXPECT_TRUE(ClapVersionIsCompatible(kClapVersion));
  EXPECT_EQ(kClapVersion.major, 1u);
  EXPECT_EQ(kClapVersion.minor, 2u);
  EXPECT_EQ(kClapVersion.revision, 10u);
  // Major version 0 is refused, while 1.0.0 passes although kClapVersion is 1.2.10: an older minor
  // version does not make a peer incompatible.
  EXPECT_FALSE(ClapVersionIsCompatible(clap_version_t{0, 9, 0}));
  EXPECT_TRUE(ClapVersionIsCompatible(clap_version_t{1, 0, 0}));
}

}  // namespace
