// The phase-mode switch fader on its own records, without an engine: fade out over 10 ms,
// report ready, switch on the hand-over, hold 100 ms silent, fade back in over 10 ms.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "dsp/phase_switch_fader.h"

namespace kestin {
namespace {

TEST(PhaseSwitchFaderAlone, FadesSwitchesHoldsAndReturns) {
  constexpr double kFs = 48000.0;
  PhaseSwitchFader fader;
  PhaseSwitchSettings settings;
  settings.wantedMode = kNaturalPhase;
  settings.sampleRate = kFs;
  int32_t active = kZeroLatency;
  std::atomic<int32_t> requested{-1};
  std::atomic<uint8_t> ready{0};
  const PhaseModeHandOver handOver{&active, &requested, &ready};

  // The first frame starts the fade; 480 steps of 1 / 480 follow.
  std::vector<double> l(482, 1.0), r(482, 1.0);
  EXPECT_FALSE(RunPhaseSwitchFader(fader, settings, handOver, l.data(), r.data(), 482));
  EXPECT_EQ(l[0], 1.0);
  EXPECT_NEAR(l[240], 0.5, 1e-12);
  EXPECT_NEAR(l[480], 0.0, 1e-12);  // the summed steps land within rounding of 0
  EXPECT_EQ(l[481], 0.0);
  EXPECT_EQ(r[481], 0.0);
  EXPECT_EQ(ready.load(), 1);
  EXPECT_EQ(active, kZeroLatency);

  requested.store(kNaturalPhase);
  std::vector<double> xl(256, 1.0), xr(256, 1.0);
  EXPECT_TRUE(RunPhaseSwitchFader(fader, settings, handOver, xl.data(), xr.data(), 256));
  EXPECT_EQ(xl[255], 0.0);
  EXPECT_EQ(active, kNaturalPhase);
  EXPECT_EQ(ready.load(), 0);
  EXPECT_EQ(requested.load(), -1);

  // 4,800 frames held silent, then 480 frames of fade-in; the rest passes untouched.
  std::vector<double> rest(6000, 1.0), restRight(6000, 1.0);
  EXPECT_FALSE(RunPhaseSwitchFader(fader, settings, handOver, rest.data(), restRight.data(), 6000));
  EXPECT_EQ(rest[4799], 0.0);
  EXPECT_NEAR(rest[4800 + 239], 0.5, 1e-12);
  EXPECT_EQ(rest[5999], 1.0);
  EXPECT_EQ(fader.faderState, kFaderIdle);
}

}  // namespace
}  // namespace kestin
