// Reset, latency by rate and mode, and the Phase Mode hand-over between the idle hook and the
// engine, with and without audio, bypassed, abandoned, and by restart.
#include <cmath>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/plugin/kestin_eq_fixture.h"

namespace kestin::test {
namespace {

class PhaseHandoverTest : public KestinEQTest {
 protected:
  void SetUp() override {
    host.Setup(48000.0, 256);
    FillInputs(0.5, 0.5);
    host.Reserve(256);
    FillInputs(0.5, 0.5);
    host.ProcessBlocks(8, 256);
    host.TickIdle();  // the idle hook has seen the blocks so far
  }
  double LastOut() const { return host.out[0][255]; }
};

TEST_F(PhaseHandoverTest, WithAudioFadeReadyIdleTickLatencyAndFadeIn) {
  KestinEQ& eq = Eq();
  ASSERT_NEAR(LastOut(), 0.5, 1e-9);
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.TickIdle();  // the engine has not faded yet: nothing handed over
  EXPECT_EQ(eq.appliedPhaseMode.load(), kZeroLatency);
  host.ProcessBlocks(2, 256);  // 10 ms fade at 48 kHz is 480 frames
  EXPECT_EQ(LastOut(), 0.0);
  EXPECT_EQ(eq.engine.phaseSwitchReady.load(), 1);
  EXPECT_EQ(eq.GetLatency(), 0);
  host.TickIdle();
  EXPECT_EQ(eq.appliedPhaseMode.load(), kNaturalPhase);
  EXPECT_EQ(eq.GetLatency(), 32);
  EXPECT_EQ(host.host.latencies.back(), 32);
  host.Process(256);
  EXPECT_EQ(eq.engine.activePhaseMode, kNaturalPhase);
  EXPECT_EQ(LastOut(), 0.0);    // holding silence for 0.1 s
  host.ProcessBlocks(17, 256);  // 4,608 of the 4,800 hold frames
  EXPECT_EQ(LastOut(), 0.0);
  host.ProcessBlocks(4, 256);  // hold over, 10 ms fade in
  EXPECT_NEAR(LastOut(), 0.5, 1e-9);
}

TEST_F(PhaseHandoverTest, WithoutAudioTheModeIsHandedOverAfterFifteenTicks) {
  KestinEQ& eq = Eq();
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.TickIdle(14);
  EXPECT_EQ(eq.appliedPhaseMode.load(), kZeroLatency);
  EXPECT_EQ(eq.idleTicks, 14);
  host.TickIdle();
  EXPECT_EQ(eq.appliedPhaseMode.load(), kNaturalPhase);
  EXPECT_EQ(eq.GetLatency(), 32);
  // The engine adopts it once it has faded to silence (480 frames).
  host.Process(256);
  EXPECT_EQ(eq.engine.activePhaseMode, kZeroLatency);
  host.Process(256);
  EXPECT_EQ(eq.engine.activePhaseMode, kNaturalPhase);
}

TEST_F(PhaseHandoverTest, NothingIsHandedOverWhileBypassed) {
  KestinEQ& eq = Eq();
  host.SetParam(kParamBypass, 1.0);
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.ProcessBlocks(4, 256);
  host.TickIdle(40);
  EXPECT_EQ(eq.appliedPhaseMode.load(), kZeroLatency);
  EXPECT_EQ(eq.GetLatency(), 0);
  host.SetParam(kParamBypass, 0.0);
  host.TickIdle();  // no audio for long: handed over at once
  EXPECT_EQ(eq.appliedPhaseMode.load(), kNaturalPhase);
  EXPECT_EQ(eq.GetLatency(), 32);
}

TEST_F(PhaseHandoverTest, SwitchedBackBeforeTheHandOverChangesNothing) {
  KestinEQ& eq = Eq();
  const size_t reports = host.host.latencies.size();
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.Process(256);  // fading out
  host.SetParam(kParamPhaseMode, kZeroLatency);
  host.Process(256);
  host.TickIdle(20);
  EXPECT_EQ(eq.appliedPhaseMode.load(), kZeroLatency);
  EXPECT_EQ(host.host.latencies.size(), reports);
  host.ProcessBlocks(4, 256);  // the engine gives up and fades back in
  EXPECT_NEAR(LastOut(), 0.5, 1e-9);
  EXPECT_EQ(eq.engine.activePhaseMode, kZeroLatency);
}

TEST_F(PhaseHandoverTest, ResetAppliesNaturalPhaseAtOnce) {
  KestinEQ& eq = Eq();
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.Reset();
  EXPECT_EQ(eq.appliedPhaseMode.load(), kNaturalPhase);
  EXPECT_EQ(eq.GetLatency(), 32);
  host.Process(256);
  EXPECT_EQ(eq.engine.activePhaseMode, kNaturalPhase);
}

// The whole reset runs on the host's set-up thread, so it builds the Natural Phase kernels there
// and the first block only adopts them; the audio-thread reset leaves the building to the block.
TEST_F(PhaseHandoverTest, WholeResetPrebuildsTheNaturalPhaseKernels) {
  KestinEQ& eq = Eq();
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.SetParam(kFirstBandParam + kBandActive, 1.0);
  host.Setup(192000.0, 256);
  host.Reset();
  EXPECT_EQ(eq.engine.naturalPhase.prebuilt, 1);
  eq.engine.naturalPhase.buildStep = -7;  // no construction leaves this: it survives an adoption
  host.Process(256);
  EXPECT_EQ(eq.engine.naturalPhase.buildStep, -7) << "the first block built the kernels itself";

  eq.ResetProcessingRealtime();
  EXPECT_EQ(eq.engine.naturalPhase.prebuilt, 0);
}

TEST_F(PhaseHandoverTest, HostThatRestartsGetsOneRequestAndTheModeAtReactivation) {
  KestinEQ& eq = Eq();
  host.host.restartHost = true;
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.ProcessBlocks(2, 256);
  host.TickIdle();
  EXPECT_EQ(host.host.restarts, 1);
  EXPECT_TRUE(eq.restartRequested.load());
  host.ProcessBlocks(2, 256);
  host.TickIdle(3);
  EXPECT_EQ(host.host.restarts, 1);  // one outstanding request per change
  EXPECT_EQ(eq.appliedPhaseMode.load(), kZeroLatency);
  EXPECT_EQ(eq.GetLatency(), 0);
  host.Setup(48000.0, 256);  // the host deactivates and activates again
  EXPECT_EQ(eq.appliedPhaseMode.load(), kNaturalPhase);
  EXPECT_EQ(eq.GetLatency(), 32);
  EXPECT_FALSE(eq.restartRequested.load());
  host.TickIdle();
  EXPECT_EQ(host.host.restarts, 1);
}

TEST_F(PhaseHandoverTest, AudioThreadResetKeepsTheReportedLatency) {
  KestinEQ& eq = Eq();
  host.host.restartHost = true;
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  const size_t reports = host.host.latencies.size();
  eq.ResetProcessingRealtime();
  EXPECT_EQ(eq.appliedPhaseMode.load(), kZeroLatency);  // its latency would differ
  EXPECT_EQ(host.host.latencies.size(), reports);
  EXPECT_TRUE(eq.resetReportPending.load());
  host.TickIdle();  // finishes the reset's report on the main thread
  EXPECT_FALSE(eq.resetReportPending.load());
  EXPECT_EQ(eq.GetLatency(), 0);
  host.ProcessBlocks(2, 256);  // the engine fades out for the change
  host.TickIdle();
  EXPECT_EQ(host.host.restarts, 1);
  // A mode whose latency matches is adopted by the audio-thread reset.
  host.SetParam(kParamPhaseMode, kZeroLatency);
  eq.ResetProcessingRealtime();
  EXPECT_EQ(eq.appliedPhaseMode.load(), kZeroLatency);
  EXPECT_FALSE(eq.restartRequested.load());
}

struct LatencyCase {
  double rate;
  int naturalPhase;
};

TEST(PhaseLatency, ReportedLatencyByRateAndMode) {
  TempFolder folder("latency");
  ScopedEnv env("KESTIN_PRESET_DIR", folder.Utf8().c_str());
  const LatencyCase cases[] = {{44100.0, 32}, {48000.0, 32},   {63999.0, 32},   {64000.0, 64},
                               {96000.0, 64}, {128000.0, 128}, {192000.0, 128}, {384000.0, 128}};
  for (const LatencyCase& c : cases) {
    HeadlessHost h(MakeKestinEQ());
    h.Setup(c.rate, 128);
    EXPECT_EQ(h.Plugin().GetLatency(), 0) << c.rate;
    h.SetParam(kParamPhaseMode, kNaturalPhase);
    h.Reset();
    EXPECT_EQ(h.Plugin().GetLatency(), c.naturalPhase) << c.rate;
    h.SetParam(kParamPhaseMode, kZeroLatency);
    h.Reset();
    EXPECT_EQ(h.Plugin().GetLatency(), 0) << c.rate;
  }
}

}  // namespace
}  // namespace kestin::test
