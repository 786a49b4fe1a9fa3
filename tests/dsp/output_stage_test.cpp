/*
 * Checks how the output stage mixes a processed signal with a delayed dry one, applies gain and
 * fades to bypass. Each chunk takes two calls in order: FeedDryDelay stores the dry input, then
 * ProcessOutputStage overwrites the buffers with the result and traces the gain of each frame. The
 * stage carries its delay line and glides across chunks, so StageRig keeps one stage and a running
 * frame number. A freshly prepared stage adopts its first settings at once; later changes of wet,
 * gain or bypass are gradual.
 */
#include "dsp/output_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestin {
namespace {

// At this rate the 10 ms bypass fade lasts 480 frames and the 20 ms time constant is 960.
constexpr double kFs = 48000.0;

// Feeds a ramp as the dry signal and a constant as the processed one, chunk by chunk, the way
// the engine driver does, and records the output.
struct StageRig {
  OutputStage stage;
  long long frame = 0;
  std::vector<double> out, trace;

  StageRig() { PrepareOutputStage(stage, kFs); }

  // The + 1 keeps the ramp off zero, so the first sample differs from an empty delay line, and a
  // delay wrong by one frame shows.
  static double Dry(long long i) { return 0.001 * static_cast<double>(i + 1); }
  static constexpr double kWet = -0.5;

  void Run(int n, const OutputSettings& settings) {
    std::vector<double> l(n), r(n), g(n);
    for (int i = 0; i < n; ++i) l[i] = r[i] = Dry(frame + i);
    // Must run before the refill with kWet, while the buffers still hold the dry ramp.
    FeedDryDelay(stage, settings, l.data(), r.data(), n);
    for (int i = 0; i < n; ++i) l[i] = r[i] = kWet;
    ProcessOutputStage(stage, l.data(), r.data(), n, settings, g.data());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(l[i], r[i]);
      out.push_back(l[i]);
      trace.push_back(g[i]);
    }
    frame += n;
  }
};

TEST(OutputStage, UnityWetAndGainIsExactPassThrough) {
  OutputStage stage;
  PrepareOutputStage(stage, kFs);
  // Starting at -1 shows that the trace is written even at unity gain.
  std::vector<double> l(256), r(256), g(256, -1.0);
  for (int i = 0; i < 256; ++i) {
    l[i] = std::sin(i * 0.1) * 0.7;
    r[i] = -l[i] * 1e-3;
  }
  const std::vector<double> l0 = l, r0 = r;
  OutputSettings settings;
  FeedDryDelay(stage, settings, l.data(), r.data(), 256);
  ProcessOutputStage(stage, l.data(), r.data(), 256, settings, g.data());
  EXPECT_EQ(l, l0);
  EXPECT_EQ(r, r0);
  for (double v : g) EXPECT_EQ(v, 1.0);
}

TEST(OutputStage, DryOnlyIsTheDelayedInputTimesGain) {
  for (int latency : {0, 32, 64, 128}) {
    StageRig rig;
    OutputSettings settings;
    settings.targetWet = 0.0;
    settings.targetGainDb = -6.0;
    settings.latency = latency;
    // Uneven chunks, 1,068 frames in all; a latency of 128 reaches back past a whole 100-frame
    // chunk.
    for (int c = 0; c < 6; ++c) rig.Run(c % 2 ? 256 : 100, settings);
    const double gain = std::pow(10.0, -6.0 / 20.0);
    for (long long i = 0; i < rig.frame; ++i) {
      const double expected = i >= latency ? StageRig::Dry(i - latency) * gain : 0.0;
      ASSERT_DOUBLE_EQ(rig.out[i], expected) << "latency " << latency << " frame " << i;
    }
  }
}

TEST(OutputStage, LatencyIsLimitedTo768AndNotBelowZero) {
  const struct { int latency, effective; } cases[] = {{-5, 0}, {768, 768}, {1000, 768}};
  for (const auto& c : cases) {
    StageRig rig;
    OutputSettings settings;
    settings.targetWet = 0.0;
    settings.latency = c.latency;
    for (int k = 0; k < 8; ++k) rig.Run(256, settings);
    // Past the longest delay and within the 2,048 frames rendered: a latency of 1000 must read
    // Dry(1232), not Dry(1000).
    const long long i = 2000;
    EXPECT_DOUBLE_EQ(rig.out[i], StageRig::Dry(i - c.effective)) << c.latency;
  }
}

TEST(OutputStage, BypassFadesToTheDryInputIn10ms) {
  StageRig rig;
  OutputSettings settings;
  // Settles the stage unbypassed first; with bypass set from the first chunk there would be no
  // fade to measure.
  rig.Run(256, settings);
  settings.bypass = 1;
  for (int k = 0; k < 4; ++k) rig.Run(256, settings);
  // 480 steps of 1/480 each: once 480 frames have passed the output is exactly the dry input.
  for (long long i = 256; i < rig.frame; ++i) {
    const long long step = i - 256 + 1;
    const double fade = std::min(1.0, step / 480.0);
    const double expected = StageRig::kWet + (StageRig::Dry(i) - StageRig::kWet) * fade;
    if (step > 480)
      ASSERT_EQ(rig.out[i], StageRig::Dry(i)) << i;
    else
      ASSERT_NEAR(rig.out[i], expected, 1e-9) << i;
  }
}

TEST(OutputStage, FreshStageStartsBypassedWithoutAFade) {
  StageRig rig;
  OutputSettings settings;
  settings.bypass = 1;
  rig.Run(64, settings);
  for (long long i = 0; i < rig.frame; ++i) EXPECT_EQ(rig.out[i], StageRig::Dry(i));
}

TEST(OutputStage, OutputGainGlidesWithA20msTimeConstantAndSnaps) {
  StageRig rig;
  OutputSettings settings;
  rig.Run(256, settings);
  settings.targetGainDb = -6.0;
  while (rig.frame < 256 + 30000) rig.Run(256, settings);
  // One time constant (960 frames at 48 kHz) covers 1 - 1/e of the way.
  const double atTau = 20.0 * std::log10(rig.trace[256 + 959]);
  EXPECT_NEAR(atTau, -6.0 * (1.0 - std::exp(-1.0)), 1e-3);
  // The exact target is reached once 6 dB x e^(-n/960) falls below 1e-9 dB.
  const double target = std::pow(10.0, -6.0 / 20.0);
  long long firstExact = -1;
  for (long long i = 256; i < rig.frame; ++i) {
    if (rig.trace[i] == target) {
      firstExact = i - 256 + 1;
      break;
    }
  }
  // About 21,614 frames, well inside the 30,000 rendered. A glide that never snaps would leave
  // firstExact at -1 and fail.
  const double predicted = 960.0 * std::log(6.0 / 1e-9);
  EXPECT_NEAR(static_cast<double>(firstExact), predicted, 2.0);
  EXPECT_EQ(rig.trace.back(), target);
  EXPECT_DOUBLE_EQ(rig.out.back(), StageRig::kWet * target);
}

TEST(OutputStage, WetGlideMixesAgainstTheDelayedDry) {
  StageRig rig;
  OutputSettings settings;
  settings.latency = 128;
  rig.Run(256, settings);
  settings.targetWet = 0.5;
  rig.Run(256, settings);
  // Frame 0 of the moving chunk mixes the dry sample written 128 frames before it.
  const double a = 1.0 - std::exp(-1.0 / 960.0);
  // The glide steps before it mixes: a is about 0.00104, so frame 0 already uses a wet share of
  // about 0.99948.
  const double wet = 1.0 + (0.5 - 1.0) * a;
  EXPECT_NEAR(rig.out[256], (1 - wet) * StageRig::Dry(256 - 128) + wet * StageRig::kWet, 1e-15);
}

TEST(OutputStage, SettledFeedKeepsOnlyTheFramesThatCanBeReadBack) {
  OutputStage stage;
  PrepareOutputStage(stage, kFs);
  OutputSettings settings;
  std::vector<double> l(256, 1.0), r(256, 1.0);
  FeedDryDelay(stage, settings, l.data(), r.data(), 256);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(stage.dryDelay[0][i], 0.0) << i;
  for (int i = 128; i < 256; ++i) EXPECT_EQ(stage.dryDelay[0][i], 1.0) << i;
  settings.targetWet = 0.5;  // not settled: the whole chunk is kept
  FeedDryDelay(stage, settings, l.data(), r.data(), 256);
  // No ProcessOutputStage call separates the two feeds, so the second lands on the same positions
  // and fills index 0, which the first had skipped.
  EXPECT_EQ(stage.dryDelay[1][0], 1.0);
}

}  // namespace
}  // namespace kestin
