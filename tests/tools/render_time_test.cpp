#include "tools/render/render_time.h"

#include <gtest/gtest.h>

#include <string>

namespace kestin::tools {
namespace {

struct TimeCase {
  const char* text;
  bool ok;
  uint64_t wholeSeconds;
  uint32_t nanoseconds;
};

TEST(RenderTime, ReadsDecimalSecondsExactly) {
  const TimeCase cases[] = {
      {"0", true, 0, 0},
      {"1", true, 1, 0},
      {"1.25", true, 1, 250000000},
      {".5", true, 0, 500000000},
      {"2.", true, 2, 0},
      {"0.000000001", true, 0, 1},
      {"3600.999999999", true, 3600, 999999999},
      {"0.0000000001", false, 0, 0},  // a tenth decimal
      {"", false, 0, 0},
      {".", false, 0, 0},
      {"-1", false, 0, 0},
      {"+1", false, 0, 0},
      {"1e3", false, 0, 0},
      {"1.2.3", false, 0, 0},
      {"1 ", false, 0, 0},
      {"inf", false, 0, 0},
      {"nan", false, 0, 0},
      {"99999999999999999999999", false, 0, 0},  // would overflow
  };
  for (const TimeCase& c : cases) {
    RenderTime t{7, 7};
    EXPECT_EQ(ParseRenderTime(c.text, t), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(t.wholeSeconds, c.wholeSeconds) << c.text;
      EXPECT_EQ(t.nanoseconds, c.nanoseconds) << c.text;
    } else {
      EXPECT_EQ(t.wholeSeconds, 7u) << c.text << ": a refused text leaves the time alone";
    }
  }
}

struct FrameCase {
  const char* text;
  uint32_t rate;
  uint64_t frame;
};

TEST(RenderTime, FrameIsTheNearestSampleHalvesUp) {
  // Expected positions worked by hand from the decimal text. The first ones are times whose
  // double product with the rate lies just above a whole sample (0.07 x 48000 gives
  // 3360.0000000000005), which a floating-point comparison puts one block late.
  const FrameCase cases[] = {
      {"0.07", 48000, 3360},
      {"0.544", 48000, 26112},
      {"0.07", 44100, 3087},
      {"0.035", 96000, 3360},
      {"0", 48000, 0},
      {"1", 8000, 8000},
      {"1.1", 44100, 48510},
      {"0.0000625", 8000, 1},   // exactly half a sample: rounds up
      {"0.00006249", 8000, 0},  // just under half
      {"0.00001", 48000, 0},    // 0.48 samples
      {"0.000011", 48000, 1},   // 0.528 samples
      {"3600", 384000, 1382400000},
      {"1000000000.999999999", 384000, 384000000384000},
  };
  for (const FrameCase& c : cases) {
    RenderTime t;
    ASSERT_TRUE(ParseRenderTime(c.text, t)) << c.text;
    EXPECT_EQ(FrameAt(t, c.rate), c.frame) << c.text << " at " << c.rate;
  }
}

}  // namespace
}  // namespace kestin::tools
