// The phase-mode switch fader at 48 kHz, through the whole engine, with the plug-in core's idle
// hook simulated: every 20 ms it hands the wanted mode over once the engine reports ready (or
// after 15 ticks without audio), never while bypassed. The input is DC at 1.0, so the output
// is the fader's gain (the band bank and Natural Phase pass DC unchanged once filled).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dsp/engine.h"
#include "dsp/natural_phase_latency.h"
#include "tests/support/alloc_counter.h"

namespace kestin {
namespace {

constexpr double kFs = 48000.0;
constexpr int kBlock = 240;     // 5 ms
constexpr int kTickBlocks = 4;  // an idle tick every 20 ms

class FaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<DspEngine>();
    PrepareEngine(*engine, kFs);
    SetEngineParams(*engine, params);
    engine->requestedPhaseMode.exchange(params.phaseMode);  // as the reset hook does
  }

  // Renders seconds of DC; the idle hook runs every kTickBlocks blocks when answering.
  void Render(double seconds) {
    const int blocks = static_cast<int>(seconds * kFs / kBlock);
    std::vector<double> in(kBlock, 1.0), l(kBlock), r(kBlock);
    for (int b = 0; b < blocks; ++b) {
      const double* ins[2] = {in.data(), in.data()};
      double* outs[2] = {l.data(), r.data()};
      ProcessEngineBlock(*engine, ins, outs, kBlock, nullptr);
      out.insert(out.end(), l.begin(), l.end());
      ready.push_back(engine->phaseSwitchReady.load());
      if (++blockCount % kTickBlocks == 0 && idleAnswers) IdleTick();
    }
  }

  void IdleTick() {
    const int32_t m = params.phaseMode;
    if (m == appliedPhaseMode || params.bypass) return;
    if (!engine->phaseSwitchReady.load()) return;
    appliedPhaseMode = m;
    engine->requestedPhaseMode.exchange(m);
    handOverFrame = static_cast<long>(out.size());
    latency = NaturalPhaseLatency(kFs) * (m == kNaturalPhase ? 1 : 0);
  }

  void SetPhaseMode(int32_t mode) {
    params.phaseMode = mode;
    SetEngineParams(*engine, params);
    changeFrame = static_cast<long>(out.size());
  }

  // First frame at or after from whose output satisfies pred, or -1.
  template <class Pred>
  long Find(long from, Pred pred) const {
    for (long i = from; i < static_cast<long>(out.size()); ++i)
      if (pred(out[static_cast<size_t>(i)])) return i;
    return -1;
  }

  Params params;
  std::unique_ptr<DspEngine> engine;
  std::vector<double> out;
  std::vector<uint8_t> ready;
  long blockCount = 0, changeFrame = -1, handOverFrame = -1;
  int32_t appliedPhaseMode = kZeroLatency;
  int latency = 0;
  bool idleAnswers = true;
};

TEST_F(FaderTest, SwitchFadesOutHoldsAfterTheHandOverAndFadesIn) {
  Render(0.1);
  SetPhaseMode(kNaturalPhase);
  Render(0.6);
  // Fade-out: a linear ramp of 480 steps from the change. The 480th step leaves a rounding
  // residue of the repeated subtraction, so exact silence (and ready) comes one frame later.
  const long silent = Find(changeFrame, [](double v) { return v == 0.0; });
  EXPECT_LT(out[static_cast<size_t>(changeFrame + 480)], 1e-12);
  EXPECT_LE(silent - changeFrame, 481);
  for (long k = 0; k < 480; ++k)
    ASSERT_NEAR(out[static_cast<size_t>(changeFrame + k)], 1.0 - k / 480.0, 1e-12) << k;
  // The hand-over happens at the first idle tick after the engine raised ready.
  ASSERT_GT(handOverFrame, silent);
  EXPECT_LE(handOverFrame - silent, kTickBlocks * kBlock + kBlock);
  EXPECT_EQ(engine->activePhaseMode, kNaturalPhase);
  EXPECT_EQ(latency, 32);
  // The engine takes the mode at the end of the next chunk, holds silence for 0.1 s, then
  // fades in over 480 frames.
  const long sound = Find(silent, [](double v) { return v != 0.0; });
  EXPECT_EQ(sound - handOverFrame, kBlock + 4800);
  for (long k = 0; k < 480; ++k)
    ASSERT_NEAR(out[static_cast<size_t>(sound + k)], (k + 1) / 480.0, 1e-12) << k;
  EXPECT_EQ(out.back(), 1.0);
  EXPECT_EQ(engine->fader.faderState, kFaderIdle);
  EXPECT_EQ(engine->phaseSwitchReady.load(), 0);
}

TEST_F(FaderTest, SwitchingBackBeforeSilenceFadesBackInWithoutRaisingReady) {
  Render(0.1);
  SetPhaseMode(kNaturalPhase);
  Render(0.005);  // one block: half of the fade-out
  SetPhaseMode(kZeroLatency);
  Render(0.2);
  for (double v : out) ASSERT_GT(v, 0.4);
  for (uint8_t r : ready) ASSERT_EQ(r, 0);
  EXPECT_EQ(out.back(), 1.0);
  EXPECT_EQ(engine->activePhaseMode, kZeroLatency);
  EXPECT_EQ(handOverFrame, -1);
}

TEST_F(FaderTest, WithoutAHandOverItGivesUpAfterOneSecondAndDoesNotRetry) {
  idleAnswers = false;
  Render(0.1);
  SetPhaseMode(kNaturalPhase);
  Render(3.0);
  const long silent = Find(changeFrame, [](double v) { return v == 0.0; });
  const long sound = Find(silent, [](double v) { return v != 0.0; });
  // 48,000 frames of silence counted per frame, checked at the end of each 240-frame chunk.
  EXPECT_GE(sound - silent, 48000);
  EXPECT_LT(sound - silent, 48000 + kBlock + 1);
  EXPECT_EQ(engine->fader.givenUpMode, kNaturalPhase);
  EXPECT_EQ(engine->activePhaseMode, kZeroLatency);
  for (long i = sound + 480; i < static_cast<long>(out.size()); ++i)
    ASSERT_EQ(out[static_cast<size_t>(i)], 1.0);
  EXPECT_EQ(engine->phaseSwitchReady.load(), 0);
  // Changing the parameter again (back and forth) makes a new attempt.
  SetPhaseMode(kZeroLatency);
  Render(0.05);
  SetPhaseMode(kNaturalPhase);
  idleAnswers = true;
  Render(0.5);
  EXPECT_EQ(engine->activePhaseMode, kNaturalPhase);
}

TEST_F(FaderTest, WhileBypassedNothingFadesAndAHandedOverModeIsAdoptedAtOnce) {
  params.bypass = 1;
  SetEngineParams(*engine, params);
  Render(0.1);
  SetPhaseMode(kNaturalPhase);
  Render(1.5);
  for (double v : out) ASSERT_EQ(v, 1.0);
  for (uint8_t r : ready) ASSERT_EQ(r, 0);
  EXPECT_EQ(engine->activePhaseMode, kZeroLatency);
  // A hand-over while bypassed (the host stopped, say): adopted at the next chunk's end,
  // followed by 0.1 s of silence and the fade-in.
  engine->requestedPhaseMode.exchange(kNaturalPhase);
  const long handed = static_cast<long>(out.size());
  Render(0.2);
  EXPECT_EQ(engine->activePhaseMode, kNaturalPhase);
  const long sound = Find(handed + kBlock, [](double v) { return v != 0.0; });
  EXPECT_EQ(sound - (handed + kBlock), 4800);
  for (long k = 0; k < 480; ++k)
    ASSERT_NEAR(out[static_cast<size_t>(sound + k)], (k + 1) / 480.0, 1e-12) << k;
}

TEST_F(FaderTest, APrepareDuringAFadeResumesAsHold) {
  Render(0.1);
  SetPhaseMode(kNaturalPhase);
  Render(0.005);
  ASSERT_EQ(engine->fader.faderState, kFaderFadingOut);
  PrepareEngine(*engine, kFs);
  engine->requestedPhaseMode.exchange(kNaturalPhase);  // the reset hook's hand-over
  appliedPhaseMode = kNaturalPhase;
  const long reset = static_cast<long>(out.size());
  Render(0.2);
  EXPECT_EQ(engine->activePhaseMode, kNaturalPhase);
  const long sound = Find(reset, [](double v) { return v != 0.0; });
  EXPECT_EQ(sound - reset, 4800);
}

TEST_F(FaderTest, TheSwitchAllocatesNothing) {
  Render(0.05);
  SetPhaseMode(kNaturalPhase);
  std::vector<double> in(kBlock, 1.0), l(kBlock), r(kBlock);
  test::AllocationScope scope;
  for (int b = 0; b < 100; ++b) {
    const double* ins[2] = {in.data(), in.data()};
    double* outs[2] = {l.data(), r.data()};
    ProcessEngineBlock(*engine, ins, outs, kBlock, nullptr);
    if (engine->phaseSwitchReady.load()) engine->requestedPhaseMode.exchange(kNaturalPhase);
  }
  EXPECT_EQ(scope.Take(), 0u);
  EXPECT_EQ(engine->activePhaseMode, kNaturalPhase);
}

}  // namespace
}  // namespace kestin
