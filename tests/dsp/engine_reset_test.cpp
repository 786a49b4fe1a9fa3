// The engine's reset hand-shake, recovery, auto-gain pacing and latency alignment, seen from
// the outside of ProcessEngineBlock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/engine.h"
#include "dsp/natural_phase_latency.h"
#include "tests/support/alloc_counter.h"

namespace kestin {
namespace {

// A sine of 0.01 radians per frame at half scale, so one period takes about 628 frames and the
// first sample is exactly 0. It has no random part, which lets two engines be fed identical input
// and compared.
std::vector<double> Ramp(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.01 * static_cast<double>(i)) * 0.5;
  return x;
}

// The engine keeps its state between calls, so rendering twice on one engine continues the same
// stream. Both inputs need the same length, since the loop is bounded by l alone, and the last
// block may be short: 2000 frames in blocks of 300 give six full blocks and one of 200. The
// outputs are cleared first, so they must not be the input vectors.
void RenderBlocks(DspEngine& engine, const std::vector<double>& l, const std::vector<double>& r,
                  std::vector<double>& ol, std::vector<double>& orr, int block) {
  ol.assign(l.size(), 0.0);
  orr.assign(r.size(), 0.0);
  for (size_t p = 0; p < l.size(); p += block) {
    const int n = static_cast<int>(std::min<size_t>(block, l.size() - p));
    const double* in[2] = {l.data() + p, r.data() + p};
    double* out[2] = {ol.data() + p, orr.data() + p};
    ProcessEngineBlock(engine, in, out, n, nullptr);
  }
}

TEST(EngineReset, FirstBlockAdoptsTheRequestedPhaseModeAndAlignsTheDry) {
  for (double fs : {48000.0, 96000.0, 192000.0}) {
    for (double wet : {100.0, 50.0, 0.0}) {
      auto engine = std::make_unique<DspEngine>();
      PrepareEngine(*engine, fs);
      Params params;
      params.wetPercent = wet;
      params.phaseMode = kNaturalPhase;
      SetEngineParams(*engine, params);
      engine->requestedPhaseMode.exchange(kNaturalPhase);  // as the reset hook hands it over
      const auto x = Ramp(2000);
      std::vector<double> ol, orr;
      RenderBlocks(*engine, x, x, ol, orr, 300);
      EXPECT_EQ(engine->activePhaseMode, kNaturalPhase);
      EXPECT_EQ(engine->requestedPhaseMode.load(), -1) << "the request is taken";
      // No band: wet and dry are the same input delayed by the latency, whatever the mix.
      const int n = NaturalPhaseLatency(fs);
      // The first n frames must be silent because nothing has yet come through the delay. The 50 %
      // case is the sharpest: a dry path out of step with the wet one would sum two shifted copies
      // and miss the tolerance.
      for (int i = 0; i < 2000; ++i) {
        const double expected = i >= n ? x[i - n] : 0.0;
        ASSERT_NEAR(ol[i], expected, 1e-12) << fs << " wet " << wet << " frame " << i;
      }
    }
  }
}

// Here requestedPhaseMode is left as PrepareEngine set it, so the mode can only come from the
// parameters. One block is enough, as the first block after a prepare already adopts it.
TEST(EngineReset, WithoutARequestTheSnapshotModeIsUsed) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, 48000.0);
  Params params;
  params.phaseMode = kNaturalPhase;
  SetEngineParams(*engine, params);
  const auto x = Ramp(64);
  std::vector<double> ol, orr;
  RenderBlocks(*engine, x, x, ol, orr, 64);
  EXPECT_EQ(engine->activePhaseMode, kNaturalPhase);
}

TEST(EngineReset, APrepareDuringAFadeResumesAsSilentHold) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, 48000.0);
  const auto x = Ramp(512);
  std::vector<double> ol, orr;
  RenderBlocks(*engine, x, x, ol, orr, 512);
  engine->fader.faderState = kFaderFadingOut;  // as if a mode change were fading out
  PrepareEngine(*engine, 48000.0);
  EXPECT_EQ(engine->wasSwitching, 1);
  PrepareEngine(*engine, 48000.0);
  EXPECT_EQ(engine->wasSwitching, 0) << "a second prepare before any block is no fade";
  engine->fader.faderState = kFaderFadingOut;
  // With resetPending at 0 the engine looks like one that has rendered since its last prepare.
  // That matters because a repeated prepare with no block in between records no fade, as the check
  // above shows.
  engine->resetPending = 0;
  PrepareEngine(*engine, 48000.0);
  RenderBlocks(*engine, x, x, ol, orr, 512);
  EXPECT_EQ(engine->fader.faderState, kFaderHold);
  // Exact zeros are expected, not merely small values, and the fader must still be holding when
  // all 512 frames have been rendered.
  for (int i = 0; i < 512; ++i) ASSERT_EQ(ol[i], 0.0) << i;
}

TEST(EngineReset, AStandingSoloRequestStartsOnTheListeningSignal) {
  // A request is 16 times the mode plus the band: 16 + 3 is mode 1 on band 3, and 32 + 15 is mode
  // 2 on band 15. A plain 3 has mode 0 and so solos nothing, 48 would be mode 3 and is out of
  // range, as is -5, and bypass overrides a request that is otherwise valid.
  const struct {
    int32_t request;
    uint8_t bypass;
    bool filled;
  } cases[] = {{16 + 3, 0, true},  {32 + 15, 0, true}, {3, 0, false},
               {16 + 3, 1, false}, {48, 0, false},     {-5, 0, false}};
  for (const auto& c : cases) {
    auto engine = std::make_unique<DspEngine>();
    PrepareEngine(*engine, 48000.0);
    Params params;
    params.bypass = c.bypass;
    SetEngineParams(*engine, params);
    engine->soloRequest.store(c.request);
    const double* in[2] = {nullptr, nullptr};
    double* out[2] = {nullptr, nullptr};
    // A block of zero frames runs the reset step without reading or writing audio, which is why
    // null channel pointers will do. It leaves the state to be inspected exactly as the reset
    // filled it.
    ProcessEngineBlock(*engine, in, out, 0, nullptr);
    for (double w : engine->soloDelay[2]) ASSERT_EQ(w, c.filled ? 1.0 : 0.0) << c.request;
  }
}

TEST(EngineReset, RecoveryAfterANonFiniteChunkEqualsAFreshEngine) {
  Params params;
  params.outputGainDb = 30.0;
  params.bands[3].active = 1;
  params.bands[3].type = kTypeBell;
  params.bands[3].frequencyHz = 1000.0;
  params.bands[3].gainDb = 9.0;
  params.bands[7].active = 1;
  params.bands[7].type = kTypeLowCut;
  params.bands[7].frequencyHz = 80.0;
  params.bands[7].slopeDbPerOct = 48;

  auto hit = std::make_unique<DspEngine>();
  PrepareEngine(*hit, 48000.0);
  SetEngineParams(*hit, params);
  // Eight blocks of signal fill the histories of the bell and the steep low cut. Without them the
  // engine would have little old state to lose, and an incomplete recovery could pass unnoticed.
  std::vector<double> warm = Ramp(256 * 8), ol, orr;
  RenderBlocks(*hit, warm, warm, ol, orr, 256);
  std::vector<double> bad(256, 0.1);
  // 30 dB is a factor of about 31.6, so the product is near 3.2e309, beyond the largest double of
  // about 1.8e308. The sample has to be finite on entry, or it would be replaced by zero at the
  // input and never reach the output guard.
  bad[100] = 1e308;  // finite in, infinite after +30 dB
  RenderBlocks(*hit, bad, bad, ol, orr, 256);
  // The block is exactly one chunk of 256 frames, so the frames before number 100 are silenced as
  // well.
  for (double v : ol) ASSERT_EQ(v, 0.0);

  auto fresh = std::make_unique<DspEngine>();
  PrepareEngine(*fresh, 48000.0);
  SetEngineParams(*fresh, params);
  // The fresh engine has run its reset step already, as the recovered one has.
  const double* none[2] = {nullptr, nullptr};
  double* nowhere[2] = {nullptr, nullptr};
  ProcessEngineBlock(*fresh, none, nowhere, 0, nullptr);

  const auto after = Ramp(256 * 20);
  std::vector<double> a, ar, b, br;
  RenderBlocks(*hit, after, after, a, ar, 256);
  RenderBlocks(*fresh, after, after, b, br, 256);
  // The vectors are compared without tolerance over twenty blocks. Any filter history or
  // half-finished ramp that survived the recovery would show as a difference.
  EXPECT_EQ(a, b);
  EXPECT_EQ(ar, br);
}

TEST(EngineReset, AutoGainIsEstimatedEvery1024FramesAndAtOnceWhenSwitchedOn) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, 48000.0);
  Params params;
  params.autoGain = 1;
  SetEngineParams(*engine, params);
  const auto x = Ramp(600);
  std::vector<double> ol, orr;
  RenderBlocks(*engine, x, x, ol, orr, 600);  // estimated at the first chunk: 1024 - 600 left
  EXPECT_EQ(engine->autoGainCountdown, 424);
  // From 424 the first chunk leaves 168, and the second uses those up, so the estimate falls due
  // at frame 512. It sets the count to 1024 and the last 88 frames are taken off, which leaves
  // 936.
  RenderBlocks(*engine, x, x, ol, orr, 600);  // chunks at 0 and 256 wait; the one at 512 estimates
  EXPECT_EQ(engine->autoGainCountdown, 1024 - 88);
  params.autoGain = 0;
  SetEngineParams(*engine, params);
  RenderBlocks(*engine, x, x, ol, orr, 600);
  // Switching off clears the count, and this is what makes the next switch-on estimate in its
  // first chunk instead of waiting out an old interval.
  EXPECT_EQ(engine->autoGainCountdown, 0);
  params.autoGain = 1;
  SetEngineParams(*engine, params);
  const auto shortBlock = Ramp(100);
  RenderBlocks(*engine, shortBlock, shortBlock, ol, orr, 100);
  EXPECT_EQ(engine->autoGainCountdown, 1024 - 100) << "switching on estimates at once";
}

TEST(EngineReset, SidechainScanSkipsNonFiniteSamplesAndReadsBothChannels) {
  Params params;
  params.bands[0].active = 1;
  params.bands[0].dynamics = 1;
  params.bands[0].sidechain = kSourceExternal;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double left, right;
    // The last case puts a NaN on the left and a small negative value on the right: the bad sample
    // must not hide the good one, and the level is judged by magnitude. Either channel alone is
    // enough to be heard.
    bool heard;
  } cases[] = {{nan, 0.0, false}, {inf, 0.0, false}, {0.0, 0.01, true}, {nan, -0.01, true}};
  for (const auto& c : cases) {
    auto engine = std::make_unique<DspEngine>();
    PrepareEngine(*engine, 48000.0);
    SetEngineParams(*engine, params);
    std::vector<double> silence(256, 0.0), ol(256), orr(256), scl(256, 0.0), scr(256, 0.0);
    scl[10] = c.left;
    scr[20] = c.right;
    const double* in[2] = {silence.data(), silence.data()};
    double* out[2] = {ol.data(), orr.data()};
    const double* sc[2] = {scl.data(), scr.data()};
    ProcessEngineBlock(*engine, in, out, 256, sc);
    // A heard signal sets the hold to 14400 frames, 0.3 seconds at 48 kHz. The block that hears it
    // does not count itself off.
    EXPECT_EQ(engine->sidechainHold, c.heard ? 14400 : 0) << c.left << " " << c.right;
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(ol[i]));
  }
}

}  // namespace
}  // namespace kestin

namespace kestin {
namespace {

// In Natural Phase the listening signal is delayed with the corrected output and the dry
// signal: the whole solo mix is the Zero Latency one, N frames later.
TEST(EngineReset, SoloListeningSignalIsAlignedWithTheLatency) {
  for (double fs : {48000.0, 96000.0}) {
    const int n = NaturalPhaseLatency(fs);
    std::unique_ptr<DspEngine> zero = std::make_unique<DspEngine>();
    std::unique_ptr<DspEngine> natural = std::make_unique<DspEngine>();
    Params params;
    params.bands[4].frequencyHz = 500.0;  // inactive: soloing it still works
    for (DspEngine* e : {zero.get(), natural.get()}) {
      PrepareEngine(*e, fs);
      // The same Params object serves both engines in turn, so the phase mode must be set before
      // each SetEngineParams call. It is then the only setting in which the two differ.
      params.phaseMode = e == natural.get() ? kNaturalPhase : kZeroLatency;
      SetEngineParams(*e, params);
      e->requestedPhaseMode.exchange(params.phaseMode);
      e->soloRequest.store(16 + 4);
    }
    std::vector<double> x(4096);
    uint32_t seed = 7;
    for (double& v : x) {
      // Unsigned arithmetic wraps, which keeps the generator well defined. The upper 24 bits
      // divided by 2 to the 24th, less 0.5, give values from -0.5 up to but not including 0.5.
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    }
    std::vector<double> a, ar, b, br;
    RenderBlocks(*zero, x, x, a, ar, 256);
    RenderBlocks(*natural, x, x, b, br, 256);
    double moved = 0.0;
    for (int i = 1024; i < 4096; ++i) moved = std::max(moved, std::fabs(a[i] - x[i]));
    // This keeps the next check from passing for nothing: if the solo had no effect, both engines
    // would just pass the input and still agree after the shift.
    EXPECT_GT(moved, 0.05) << "the solo replaces the mix with the band's region";
    for (int i = n; i < 4096; ++i) ASSERT_NEAR(b[i], a[i - n], 1e-12) << fs << " frame " << i;
  }
}

}  // namespace
}  // namespace kestin

namespace kestin {
namespace {

// A CLAP host resets on its audio thread: preparing again at the same rate, and the blocks
// after it (the whole Natural Phase set is rebuilt at once), must not allocate.
TEST(EngineReset, PreparingAgainAtTheSameRateAllocatesNothing) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, 96000.0);
  Params params;
  params.phaseMode = kNaturalPhase;
  params.autoGain = 1;
  for (int b = 0; b < kNumBands; ++b) {
    params.bands[b].active = 1;
    // Odd bands boost and even bands cut, and the placement runs through 0 to 4, so the rebuild
    // has to handle a varied set of bands.
    params.bands[b].gainDb = b % 2 ? 4.0 : -3.0;
    params.bands[b].placement = b % 5;
  }
  SetEngineParams(*engine, params);
  engine->requestedPhaseMode.exchange(kNaturalPhase);
  std::vector<double> x = Ramp(4096), ol, orr;
  RenderBlocks(*engine, x, x, ol, orr, 512);
  // Counting starts only after a first prepare and render, which may allocate. The audio buffers
  // already exist, and the loop below calls the engine directly so that only its own work is
  // counted.
  test::AllocationScope scope;
  PrepareEngine(*engine, 96000.0);
  engine->requestedPhaseMode.exchange(kNaturalPhase);
  // The changed gain makes the settings differ from those already rendered, so the engine cannot
  // simply carry on with its earlier result.
  params.bands[3].gainDb = 7.0;
  SetEngineParams(*engine, params);
  double* out[2] = {ol.data(), orr.data()};
  const double* in[2] = {x.data(), x.data()};
  for (int k = 0; k < 8; ++k) ProcessEngineBlock(*engine, in, out, 512, nullptr);
  EXPECT_EQ(scope.Take(), 0u);
}

}  // namespace
}  // namespace kestin
