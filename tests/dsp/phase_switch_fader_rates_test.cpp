// Phase-mode switch fader timings at rates other than 48 kHz, through the whole engine with DC
// input (so the output is the fader's gain) and a simulated idle hook that hands the mode over
// on its first tick after the engine reports ready.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dsp/engine.h"

namespace kestin {
namespace {

constexpr int kBlock = 147;     // divides 0.1 s at 44.1 and 88.2 kHz
constexpr int kTickBlocks = 6;  // an idle tick every 6 blocks

struct Rate {
  double fs;
  long fade;    // 10 ms
  long hold;    // 0.1 s
  long giveUp;  // 1 s
};
constexpr Rate kRates[] = {{44100.0, 441, 4410, 44100}, {88200.0, 882, 8820, 88200}};

struct Rig {
  explicit Rig(double fs) : engine(std::make_unique<DspEngine>()) {
    PrepareEngine(*engine, fs);
    SetEngineParams(*engine, params);
    engine->requestedPhaseMode.exchange(params.phaseMode);
  }
  void Render(long frames, bool answer) {
    std::vector<double> in(kBlock, 1.0), l(kBlock), r(kBlock);
    for (long b = 0; b < frames / kBlock; ++b) {
      const double* ins[2] = {in.data(), in.data()};
      double* outs[2] = {l.data(), r.data()};
      ProcessEngineBlock(*engine, ins, outs, kBlock, nullptr);
      out.insert(out.end(), l.begin(), l.end());
      if (++blocks % kTickBlocks == 0 && answer && engine->phaseSwitchReady.load() &&
          handOver < 0) {
        engine->requestedPhaseMode.exchange(params.phaseMode);
        handOver = static_cast<long>(out.size());
      }
    }
  }
  void SetPhaseMode(int32_t mode) {
    params.phaseMode = mode;
    SetEngineParams(*engine, params);
    change = static_cast<long>(out.size());
  }
  template <class Pred>
  long Find(long from, Pred pred) const {
    for (long i = from; i < static_cast<long>(out.size()); ++i)
      if (pred(out[static_cast<size_t>(i)])) return i;
    return -1;
  }
  double At(long i) const { return out[static_cast<size_t>(i)]; }

  Params params;
  std::unique_ptr<DspEngine> engine;
  std::vector<double> out;
  long blocks = 0, change = -1, handOver = -1;
};

TEST(PhaseSwitchFaderRates, FadeAndHoldLengths) {
  for (const Rate& rate : kRates) {
    SCOPED_TRACE(rate.fs);
    Rig rig(rate.fs);
    rig.Render(kBlock * 20, true);
    rig.SetPhaseMode(kNaturalPhase);
    rig.Render(static_cast<long>(rate.fs * 0.6), true);
    for (long k = 0; k < rate.fade; ++k)
      ASSERT_NEAR(rig.At(rig.change + k), 1.0 - static_cast<double>(k) / rate.fade, 1e-12) << k;
    const long silent = rig.Find(rig.change, [](double v) { return v == 0.0; });
    ASSERT_GE(silent, rig.change + rate.fade);
    EXPECT_LE(silent, rig.change + rate.fade + 1);
    ASSERT_GT(rig.handOver, silent);
    EXPECT_EQ(rig.engine->activePhaseMode, kNaturalPhase);
    // Adopted at the end of the chunk after the hand-over, then the hold, then the fade-in.
    const long sound = rig.Find(silent, [](double v) { return v != 0.0; });
    EXPECT_EQ(sound - rig.handOver, kBlock + rate.hold);
    for (long k = 0; k < rate.fade; ++k)
      ASSERT_NEAR(rig.At(sound + k), static_cast<double>(k + 1) / rate.fade, 1e-12) << k;
    EXPECT_EQ(rig.At(sound + rate.fade), 1.0);
    EXPECT_EQ(rig.engine->fader.faderState, kFaderIdle);
  }
}

TEST(PhaseSwitchFaderRates, GivesUpAfterOneSecondOfSilence) {
  for (const Rate& rate : kRates) {
    SCOPED_TRACE(rate.fs);
    Rig rig(rate.fs);
    rig.Render(kBlock * 20, false);
    rig.SetPhaseMode(kNaturalPhase);
    rig.Render(static_cast<long>(rate.fs * 1.5), false);
    const long silent = rig.Find(rig.change, [](double v) { return v == 0.0; });
    const long sound = rig.Find(silent, [](double v) { return v != 0.0; });
    ASSERT_GT(silent, 0);
    // Silence is counted per frame and the give-up is checked at the end of each chunk.
    EXPECT_GE(sound - silent, rate.giveUp);
    EXPECT_LE(sound - silent, rate.giveUp + kBlock);
    EXPECT_EQ(rig.engine->fader.givenUpMode, kNaturalPhase);
    EXPECT_EQ(rig.engine->activePhaseMode, kZeroLatency);
    EXPECT_EQ(rig.engine->phaseSwitchReady.load(), 0);
    EXPECT_EQ(rig.out.back(), 1.0);
  }
}

}  // namespace
}  // namespace kestin
