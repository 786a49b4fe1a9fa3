/*
 * Runs the whole engine on short signals and checks both the audio and the state it publishes.
 * EngineRig prepares an engine for a rate, gives it settings and then feeds it block by block;
 * filter, peak and side-chain state carries over between renders of one rig, so tests that need a
 * fresh start build a new one. Several tests read or write the engine's atomics directly, as the
 * other side of that exchange would. The last test covers the guard that sets the processor's
 * floating-point mode.
 */
#include "dsp/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/float_control.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

// The noise peaks near 0.75, which the output peak test below relies on.
std::vector<double> Noise(size_t n, uint32_t seed) {
  return kestin::test::LcgNoise(static_cast<std::size_t>(n), seed, 0.75);
}

// Owns one engine on the heap and keeps the order of calls: prepare, then settings, then blocks.
struct EngineRig {
  std::unique_ptr<DspEngine> engine = std::make_unique<DspEngine>();
  explicit EngineRig(double fs = 48000.0, const Params& params = Params()) {
    PrepareEngine(*engine, fs);
    SetEngineParams(*engine, params);
  }
  // Runs in, in blocks of `block` frames, into out (resized).
  void Render(const std::vector<double>& l, const std::vector<double>& r, std::vector<double>& ol,
              std::vector<double>& orr, int block, const double* const* sc = nullptr) {
    ol.assign(l.size(), 0.0);
    orr.assign(r.size(), 0.0);
    // The left input sets the length, so r must be at least as long. The last block takes what
    // remains: 5000 frames in blocks of 600 end with one of 200. The side-chain pointers are not
    // advanced, so every block reads sc from its first frame; the tests that pass one render a
    // single block at a time.
    for (size_t p = 0; p < l.size(); p += block) {
      const int n = static_cast<int>(std::min<size_t>(block, l.size() - p));
      const double* in[2] = {l.data() + p, r.data() + p};
      double* out[2] = {ol.data() + p, orr.data() + p};
      ProcessEngineBlock(*engine, in, out, n, sc);
    }
  }
};

TEST(Engine, DefaultSettingsPassAudioThroughBitExact) {
  const auto l = Noise(5000, 1), r = Noise(5000, 2);
  // The sizes fall below, on and above the engine's chunk of 256 frames, and 4096 leaves a last
  // block of 904.
  for (int block : {1, 7, 256, 600, 4096}) {
    EngineRig rig;
    std::vector<double> ol, orr;
    rig.Render(l, r, ol, orr, block);
    EXPECT_EQ(ol, l) << "block " << block;
    EXPECT_EQ(orr, r) << "block " << block;
  }
}

TEST(Engine, ProcessesInPlace) {
  EngineRig rig;
  auto l = Noise(700, 3), r = Noise(700, 4);
  // Input and output share memory here, so the copies are the only record of what went in.
  const auto l0 = l, r0 = r;
  double* io[2] = {l.data(), r.data()};
  ProcessEngineBlock(*rig.engine, io, io, 700, nullptr);
  EXPECT_EQ(l, l0);
  EXPECT_EQ(r, r0);
}

TEST(Engine, NonFiniteInputBecomesZeroAtThatFrameOnly) {
  const double kBad[] = {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()};
  for (double bad : kBad) {
    EngineRig rig;
    auto l = Noise(600, 5), r = Noise(600, 6);
    // The bad samples sit at different frames in the two channels, which shows that a replacement
    // in one channel leaves the other alone.
    l[300] = bad;
    r[17] = bad;
    std::vector<double> ol, orr;
    rig.Render(l, r, ol, orr, 600);
    for (int i = 0; i < 600; ++i) {
      ASSERT_EQ(ol[i], i == 300 ? 0.0 : l[i]) << i;
      ASSERT_EQ(orr[i], i == 17 ? 0.0 : r[i]) << i;
    }
  }
}

// A finite sample that the output gain turns infinite shows the chunk cut (256 + 256 + 88)
// and the guard: only the chunk holding it is silenced, the next starts clean.
TEST(Engine, NonFiniteOutputSilencesItsChunkOnly) {
  Params params;
  params.outputGainDb = 30.0;
  EngineRig rig(48000.0, params);
  auto l = Noise(600, 7), r = Noise(600, 8);
  // The input is finite and so passes the input check; times 10^1.5, about 31.6, it exceeds the
  // largest double (1.8e308) and becomes infinite.
  l[300] = 1e308;
  std::vector<double> ol, orr;
  rig.Render(l, r, ol, orr, 600);
  const double gain = std::pow(10.0, 30.0 / 20.0);
  for (int i = 0; i < 600; ++i) {
    // Frame 300 lies in the second chunk, frames 256 to 511. Both channels are silenced there
    // although only the left one overflowed.
    const bool silenced = i >= 256 && i < 512;
    ASSERT_EQ(ol[i], silenced ? 0.0 : l[i] * gain) << i;
    ASSERT_EQ(orr[i], silenced ? 0.0 : r[i] * gain) << i;
  }
  // Expects 0.75 * 31.62 = 23.7, give or take 0.32, from the chunks that were kept.
  EXPECT_NEAR(rig.engine->outputPeak[0].load(), 0.75 * gain, 0.01 * gain)
      << "the silenced chunk's peak does not count";
}

TEST(Engine, ZeroFrameBlockTouchesNoAudioAndKeepsPeaks) {
  EngineRig rig;
  auto l = Noise(64, 9);
  std::vector<double> ol, orr;
  rig.Render(l, l, ol, orr, 64);
  const float peak = rig.engine->outputPeak[0].load();
  // A marker value: band 3 is inactive, so a republished gain must overwrite it with 0.
  rig.engine->bandGainDb[3].store(5.0f);
  double sentinel = 42.0;
  double* out[2] = {&sentinel, &sentinel};
  const double* in[2] = {l.data(), l.data()};
  ProcessEngineBlock(*rig.engine, in, out, 0, nullptr);
  EXPECT_EQ(sentinel, 42.0);
  EXPECT_EQ(rig.engine->outputPeak[0].load(), peak);
  EXPECT_EQ(rig.engine->bandGainDb[3].load(), 0.0f) << "band gains are republished";
}

TEST(Engine, OutputPeaksAccumulateUntilTaken) {
  EngineRig rig;
  std::vector<double> l(512, 0.0), r(512, 0.0), ol, orr;
  l[10] = -0.5;
  r[400] = 0.25;
  rig.Render(l, r, ol, orr, 512);
  // A quieter block must not lower the held 0.5. Only the exchange with zero below clears it,
  // after which the third render shows its own 0.1.
  l[10] = 0.1;
  rig.Render(l, r, ol, orr, 512);
  EXPECT_EQ(rig.engine->outputPeak[0].exchange(0.0f), 0.5f);
  EXPECT_EQ(rig.engine->outputPeak[1].exchange(0.0f), 0.25f);
  rig.Render(l, r, ol, orr, 512);
  EXPECT_EQ(rig.engine->outputPeak[0].load(), 0.1f);
}

Params ExternalSidechainParams() {
  Params params;
  params.bands[2].active = 1;
  params.bands[2].dynamics = 1;
  params.bands[2].sidechain = kSourceExternal;
  return params;
}

TEST(Engine, SidechainHoldIsSetByASignalAboveMinus90dB) {
  const struct {
    double level;
    // The first level is 10^(-90/20), the threshold itself, and does not count; 3.2e-5, about
    // -89.9 dB, does. The entry of -0.5 shows that the magnitude is compared.
    bool heard;
  } cases[] = {{3.16227766016838e-5, false}, {3.2e-5, true}, {-0.5, true}, {0.0, false}};
  for (const auto& c : cases) {
    EngineRig rig(48000.0, ExternalSidechainParams());
    std::vector<double> l(512, 0.0), ol, orr, sc(512, 0.0);
    sc[100] = c.level;
    const double* scp[2] = {sc.data(), sc.data()};
    rig.Render(l, l, ol, orr, 512, scp);
    // A block with a signal sets the full hold, 0.3 s or 14400 frames at 48 kHz, without taking
    // off its own length.
    EXPECT_EQ(rig.engine->sidechainHold, c.heard ? 14400 : 0) << c.level;
    EXPECT_EQ(rig.engine->sidechainPresent.load(), c.heard ? 1 : 0) << c.level;
  }
}

TEST(Engine, SidechainHoldRunsOutAndIgnoresUnusedSidechains) {
  EngineRig rig(48000.0, ExternalSidechainParams());
  std::vector<double> l(480, 0.0), ol, orr, sc(480, 0.1), quiet(480, 0.0);
  const double* loud[2] = {sc.data(), sc.data()};
  const double* silent[2] = {quiet.data(), quiet.data()};
  rig.Render(l, l, ol, orr, 480, loud);
  for (int k = 0; k < 29; ++k) rig.Render(l, l, ol, orr, 480, silent);
  // The loud block leaves 14400 frames and 29 silent blocks of 480 use up 13920, so one more block
  // ends the hold.
  EXPECT_EQ(rig.engine->sidechainHold, 480);
  EXPECT_EQ(rig.engine->sidechainPresent.load(), 1);
  rig.Render(l, l, ol, orr, 480, nullptr);
  EXPECT_EQ(rig.engine->sidechainHold, 0) << "an absent side-chain counts as silence";
  EXPECT_EQ(rig.engine->sidechainPresent.load(), 0);

  EngineRig unused;  // no band listens to the side-chain: it is not scanned
  unused.Render(l, l, ol, orr, 480, loud);
  EXPECT_EQ(unused.engine->sidechainHold, 0);
}

TEST(Engine, SidechainFlagsFollowTheBands) {
  auto owner = std::make_unique<DspEngine>();
  DspEngine& engine = *owner;
  Params params = ExternalSidechainParams();
  // An inactive band still counts as assigned to the side-chain, but not as using it. Changing it
  // to a notch ends the assignment too, although its sidechain field stays external.
  params.bands[2].active = 0;
  SetEngineParams(engine, params);
  EXPECT_EQ(engine.sidechainAssigned, 1);
  EXPECT_EQ(engine.sidechainInUse, 0);
  params.bands[2].type = kTypeNotch;
  SetEngineParams(engine, params);
  EXPECT_EQ(engine.sidechainAssigned, 0);
}

TEST(Engine, OutOfRangeSoloRequestsAreOff) {
  for (int32_t request : {-1, -17, 3 * 16, 1000000, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()}) {
    EngineRig rig;
    rig.engine->soloRequest.store(request);
    const auto l = Noise(600, 11);
    std::vector<double> ol, orr;
    rig.Render(l, l, ol, orr, 256);
    EXPECT_EQ(ol, l) << request;
    EXPECT_EQ(rig.engine->soloListener.requestedMode, 0) << request;
    // The band must stay a valid index even when the request is off. Remainders of negative
    // numbers are negative in C++ (-17 % 16 is -1), so a request split without a range check could
    // index before the first band.
    EXPECT_GE(rig.engine->soloListener.requestedBand, 0);
    EXPECT_LT(rig.engine->soloListener.requestedBand, kNumBands);
  }
}

TEST(Engine, ProcessingAllocatesNothing) {
  EngineRig rig;
  std::vector<double> l = Noise(4096, 12), ol(4096), orr(4096), sc(4096, 0.2);
  const double* in[2] = {l.data(), l.data()};
  double* out[2] = {ol.data(), orr.data()};
  const double* scp[2] = {sc.data(), sc.data()};
  Params params = ExternalSidechainParams();
  // Counting starts after the rig and all buffers exist, so only the calls in the loop are
  // measured. Gain, wet share, bypass and side-chain change at different periods to mix their
  // transitions, and the longest block, 64 + 97 * 39 = 3847 frames, still fits the 4096-frame
  // buffers.
  test::AllocationScope scope;
  for (int k = 0; k < 40; ++k) {
    params.outputGainDb = (k % 3) * -4.0;
    params.wetPercent = (k % 5) * 25.0;
    params.bypass = (k / 7) % 2;
    SetEngineParams(*rig.engine, params);
    ProcessEngineBlock(*rig.engine, in, out, 64 + 97 * k, k % 2 ? scp : nullptr);
  }
  EXPECT_EQ(scope.Take(), 0u);
}

TEST(Engine, PrepareReadiesTheStagesForTheRate) {
  const struct {
    double fs;
    int crossfade, ramp;
  } cases[] = {{48000, 240, 2}, {44100, 221, 2}, {192000, 960, 8}, {8000, 40, 1}};
  for (const auto& c : cases) {
    EngineRig rig(c.fs);
    EXPECT_EQ(rig.engine->bandBank.crossfadeLength, c.crossfade) << c.fs;
    EXPECT_EQ(rig.engine->bandBank.rampBlocks, c.ramp) << c.fs;
    // A 20 ms time constant applied once per 32 frames: at 48 kHz this is 1 - exp(-1/30), about
    // 0.033.
    EXPECT_DOUBLE_EQ(rig.engine->bandBank.smoothing, 1.0 - std::exp(-32.0 / (0.02 * c.fs)));
    EXPECT_EQ(rig.engine->soloListener.crossfadeLength, c.crossfade);
    // No block has been processed yet, so the reset is still waiting.
    EXPECT_EQ(rig.engine->resetPending, 1);
  }
}

TEST(FloatControl, SetsFlushToZeroAndRestores) {
#ifdef KESTIN_HAS_SSE_CONTROL
  const unsigned before = _mm_getcsr();
  // Clears the flush-to-zero bit first, so that the guard has something to change whatever mode
  // the thread was in.
  _mm_setcsr(before & ~0x8000u);
  {
    ScopedAudioFloatControl guard;
    EXPECT_TRUE(guard.Changed());
    // The mask covers flush-to-zero (0x8000) and the six exception masks (0x1F80), so
    // floating-point exceptions do not trap.
    EXPECT_EQ(_mm_getcsr() & 0x9F80u, 0x9F80u);
    // volatile forces the multiplication to happen at run time under the guard's mode. The true
    // product, 1e-320, is below the smallest normal double (2.2e-308).
    volatile double tiny = 1e-300;
    volatile double product = tiny * 1e-20;
    EXPECT_EQ(product, 0.0) << "denormal results flush to zero";
  }
  // The guard has gone out of scope, so the bit must be clear again, as it was just before; the
  // next line then gives the thread back its original mode.
  EXPECT_EQ(_mm_getcsr() & 0x8000u, 0u);
  _mm_setcsr(before);
#else
  GTEST_SKIP() << "no SSE control word";
#endif
}

}  // namespace
}  // namespace kestin
