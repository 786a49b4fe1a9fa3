// The audio thread allocates nothing: processing across parameter changes, analyzer capture,
// side-chain on and off, Natural Phase and 32-bit hosts; and resets at an unchanged rate.
#include <cmath>
#include <limits>
#include <random>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/plugin/kestin_eq_fixture.h"
#include "tests/support/alloc_counter.h"

namespace kestin::test {
namespace {

class RealtimeRulesTest : public KestinEQTest {
 protected:
  void SetUp() override {
    host.Setup(48000.0, 512);
    host.Reserve(512);
    for (int c = 0; c < 4; ++c)
      for (size_t i = 0; i < host.in[c].size(); ++i)
        host.in[c][i] = 0.3 * std::sin(0.01 * static_cast<double>(i * (c + 1)));
    // Dynamic bands, one on the external side-chain, and a cut.
    for (int b = 0; b < 6; ++b) {
      host.SetParam(BandParamIndex(b, kBandActive), 1.0);
      host.SetParam(BandParamIndex(b, kBandGain), 6.0 - 2.0 * b);
      host.SetParam(BandParamIndex(b, kBandDynamics), b < 3 ? 1.0 : 0.0);
    }
    host.SetParam(BandParamIndex(0, kBandSidechain), kSourceExternal);
    host.SetParam(BandParamIndex(5, kBandType), kTypeHighCut);
    host.ProcessBlocks(4, 512);  // first-use work happens before arming
  }
};

TEST_F(RealtimeRulesTest, ProcessingAllocatesNothing) {
  KestinEQ& eq = Eq();
  eq.analyzerRing.Open();  // the editor is open: capture on
  AllocationScope scope;
  for (int block = 0; block < 200; ++block) {
    host.sidechainLeft = block % 3 != 0;
    host.sidechainRight = block % 5 == 0;
    host.playing = block % 7 < 4;
    host.SetParam(BandParamIndex(block % 6, kBandFrequency), 100.0 + 37.0 * block);
    host.SetParamNormalized(BandParamIndex(1, kBandQ), (block % 10) / 10.0);
    host.SetParam(kParamGainScale, 50.0 + block % 100);
    if (block == 120) host.SetParam(kParamBypass, 1.0);
    if (block == 140) host.SetParam(kParamBypass, 0.0);
    host.Process(block % 2 == 0 ? 512 : 97);
    if (block % 4 == 0) host.Process32(256);
    if (block == 100) host.Process(0);
  }
  EXPECT_EQ(scope.Take(), 0u);
  EXPECT_GT(eq.analyzerRing.writeCount.load(), 0u);
}

// Random host behaviour: block sizes from 0 to three times the maximum (split by the adapter),
// side-chain flags, transport, automation with values out of range and not finite, 32 and
// 64-bit buffers. The output stays finite and nothing allocates.
TEST_F(RealtimeRulesTest, RandomHostBehaviourStaysFiniteAndAllocationFree) {
  KestinEQ& eq = Eq();
  eq.analyzerRing.Open();
  host.Reserve(1536);
  for (int c = 0; c < 4; ++c)
    for (size_t i = 0; i < host.in[c].size(); ++i)
      host.in[c][i] = 0.5 * std::sin(0.003 * static_cast<double>(i) * (c + 2));
  std::mt19937 random(20261226u);
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        1e300,
                        -1e300,
                        0.5};
  AllocationScope scope;
  for (int block = 0; block < 300; ++block) {
    const uint32_t r = random();
    host.sidechainLeft = (r & 1) != 0;
    host.sidechainRight = (r & 2) != 0;
    host.playing = (r & 4) != 0;
    const int index = static_cast<int>((r >> 3) % kNumParams);
    if (index == kParamPhaseMode) continue;  // hand-overs are the idle hook's, not tested here
    host.SetParam(index, odd[(r >> 12) % 6]);
    const int other = (index + 17) % kNumParams;
    if (other != kParamPhaseMode)
      host.SetParamNormalized(other, static_cast<double>((r >> 16) % 1001) / 1000.0);
    const int frames = static_cast<int>((r >> 20) % 1537);
    if ((r >> 31) != 0)
      host.Process(frames);
    else
      host.Process32(frames);
    for (int i = 0; i < frames; ++i)
      ASSERT_TRUE(std::isfinite(host.out[0][i]) && std::isfinite(host.out[1][i]))
          << "block " << block << " frame " << i;
    AnalyzerFrame drained[256];
    while (eq.analyzerRing.Drain(drained, 256) == 256) {
    }
  }
  EXPECT_EQ(scope.Take(), 0u);
}

TEST_F(RealtimeRulesTest, NaturalPhaseProcessingAllocatesNothing) {
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.Reset();  // sizes the Natural Phase stage (setup thread)
  host.ProcessBlocks(4, 512);
  Eq().analyzerRing.Open();
  AllocationScope scope;
  for (int block = 0; block < 100; ++block) {
    host.sidechainLeft = block % 2 == 0;
    host.SetParam(BandParamIndex(2, kBandGain), -10.0 + 0.2 * block);
    host.Process(512);
  }
  EXPECT_EQ(scope.Take(), 0u);
}

TEST_F(RealtimeRulesTest, ResetsAtAnUnchangedRateAllocateNothing) {
  KestinEQ& eq = Eq();
  host.SetParam(kParamPhaseMode, kNaturalPhase);
  host.Reset();
  host.ProcessBlocks(2, 512);
  eq.SetHost(nullptr);  // the host's own bookkeeping is not the plug-in's
  AllocationScope scope;
  eq.ResetProcessingRealtime();
  host.Process(512);
  eq.ResetProcessing();
  host.Process(512);
  EXPECT_EQ(scope.Take(), 0u);
  eq.SetHost(&host.host);
}

// The idle tick runs 50 times a second for as long as an instance lives: after its first tick it
// allocates nothing, settled, with audio running and with parameters moving.
TEST_F(RealtimeRulesTest, IdleTicksAllocateNothingAfterTheFirst) {
  host.TickIdle();
  AllocationScope scope;
  for (int t = 0; t < 60; ++t) {
    if (t % 3 == 0) host.Process(512);
    if (t == 20) host.SetParam(BandParamIndex(2, kBandFrequency), 2500.0);
    if (t == 40) host.SetParam(BandParamIndex(3, kBandGain), -4.0);
    host.TickIdle();
  }
  EXPECT_EQ(scope.Take(), 0u);
}

}  // namespace
}  // namespace kestin::test
