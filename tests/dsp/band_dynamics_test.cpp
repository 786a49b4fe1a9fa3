#include "dsp/band_dynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/engine.h"

namespace kestin {
namespace {

TEST(BandDynamics, StaticCurve) {
  struct Case {
    double level, threshold, ratio, range, gain;
  };
  const Case cases[] = {
      {-10, -20, 2, -6, -5.0},               // above the knee: (x) x (1 - 1/ratio)
      {-16, -20, 2, -6, -2.0},               //
      {-21, -20, 2, -6, -(4.0 / 12) * 0.5},  // inside the 6 dB knee
      {-23, -20, 2, -6, 0.0},                // at the knee's foot
      {-30, -20, 2, -6, 0.0},                // below
      {-10, -20, 2, 6, 5.0},                 // a positive range boosts
      {0, -20, 2, -6, -6.0},                 // never beyond the range
      {-5, -20, 100, -24, -15.0},            // ratio 100 is infinite: 1:1 above the knee
      {-5, -20, 400, -24, -15.0},            //
      {-5, -20, 4, -24, -11.25},             //
      {-19, -20, 4, 12, (16.0 / 12) * 0.75},
  };
  for (const Case& c : cases) {
    const double slope = c.ratio >= 100 ? 1.0 : 1.0 - 1.0 / c.ratio;
    EXPECT_NEAR(DynamicsTargetGainDb(c.level, c.threshold, slope, c.range), c.gain, 1e-12)
        << c.level << " " << c.ratio << " " << c.range;
  }
}

// The detector on its own, fed the shape a band bank would hand it (5 ms fades).
struct Detector {
  DynamicsState state;
  DynamicsBandShape shape;
  BandParams p;

  explicit Detector(double fs, int type = kTypeLowShelf, double f = 1000.0) {
    shape.sampleRate = fs;
    shape.crossfadeLength = static_cast<int32_t>(std::lround(0.005 * fs));
    shape.type = type;
    shape.logFrequency = std::log(f);
    shape.logQ = 0.0;
    p.type = type;
    p.frequencyHz = f;
    p.dynamics = 1;
    UpdateDynamics(state, shape, p, true, true);
  }
  void Update() { UpdateDynamics(state, shape, p, true, false); }
  // A constant level: through a Low Shelf's low-pass detector it reads exactly, with no
  // ripple for the peak hold to smooth.
  void Run(double amplitude, double seconds, double scAmp = 0.0) {
    const double fs = shape.sampleRate;
    double l[32], r[32], scl[32], scr[32];
    const int blocks = static_cast<int>(seconds * fs / 32);
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < 32; ++i) {
        l[i] = r[i] = amplitude;
        scl[i] = scr[i] = scAmp;
      }
      Update();
      ProcessDynamics(state, l, r, scl, scr, 32, false);
    }
  }
};

TEST(BandDynamics, GainSettlesOnTheStaticCurve) {
  for (double levelDb : {-10.0, -16.0, -21.0, -30.0}) {
    Detector d(48000);
    d.p.thresholdDb = -20;
    d.p.rangeDb = -6;
    d.p.ratio = 2;
    d.p.attackMs = 1;
    d.p.releaseMs = 10;
    d.Run(std::pow(10.0, levelDb / 20.0), 0.5);
    const double want = DynamicsTargetGainDb(levelDb, -20, 0.5, -6);
    EXPECT_NEAR(d.state.gainDb, want, 2e-4) << levelDb;
    if (levelDb > -23.0) {
      EXPECT_NEAR(d.state.lastLevelDb, levelDb, 1e-9);
    }
    if (levelDb == -30.0) {
      EXPECT_EQ(d.state.gainDb, 0.0);
      EXPECT_EQ(d.state.lastLevel, -1.0);  // the gate skipped every logarithm
    }
  }
}

// Attack and release are one-pole time constants on the gain in dB: with the target fixed,
// the distance to it shrinks by exp(-dt / tau).
TEST(BandDynamics, AttackAndReleaseTimeConstants) {
  const double fs = 48000;
  Detector d(fs);
  d.p.thresholdDb = -30;
  d.p.rangeDb = -12;
  d.p.ratio = 100;
  d.p.attackMs = 200;
  d.p.releaseMs = 300;
  d.Run(0.5, 0.05);
  const double target = -12.0;
  const double g1 = d.state.gainDb;
  d.Run(0.5, 0.1);
  const double g2 = d.state.gainDb;
  EXPECT_NEAR((g2 - target) / (g1 - target), std::exp(-0.1 / 0.2), 1e-6);

  d.Run(0.5, 4.0);
  EXPECT_EQ(d.state.gainDb, target);
  d.Run(0.0, 0.05);  // the held peak decays within a few ms; then the release runs
  const double r1 = d.state.gainDb;
  d.Run(0.0, 0.1);
  const double r2 = d.state.gainDb;
  EXPECT_NEAR(r2 / r1, std::exp(-0.1 / 0.3), 1e-6);
}

TEST(BandDynamics, DetectorTimingFollowsTheBandRegion) {
  Detector shelf(48000, kTypeLowShelf, 100.0);
  EXPECT_EQ(shelf.state.holdSamples, 1920);  // one period of 25 Hz
  EXPECT_DOUBLE_EQ(shelf.state.releaseFactor, std::exp(-25.0 / 48000));
  Detector high(48000, kTypeHighShelf, 40000.0);  // corner limited to 0.49 fs, timing to fs / 2
  EXPECT_EQ(high.state.holdSamples, 3);           // ceil(48000 / 23520)
}

TEST(BandDynamics, ExternalSidechainDrivesTheDetectorAndBlendsOnSwitch) {
  Detector d(48000);
  d.p.thresholdDb = -30;
  d.p.rangeDb = -6;
  d.p.attackMs = 1;
  d.p.sidechain = kSourceExternal;
  UpdateDynamics(d.state, d.shape, d.p, true, true);  // forced: the blend jumps to its target
  d.Run(0.5, 0.2, 0.0);  // loud band input, silent side-chain: no reaction
  EXPECT_EQ(d.state.gainDb, 0.0);
  d.Run(0.0, 0.2, 0.5);  // silent input, loud side-chain
  EXPECT_NEAR(d.state.gainDb, -6.0, 1e-6);

  // Switching the source while on blends over the 240-sample crossfade.
  d.p.sidechain = kSourceBandInput;
  d.Update();
  double l[120] = {}, r[120] = {};
  ProcessDynamics(d.state, l, r, l, r, 120, false);
  EXPECT_NEAR(d.state.sidechainBlend, 0.5, 1e-12);
  ProcessDynamics(d.state, l, r, l, r, 120, false);
  EXPECT_NEAR(d.state.sidechainBlend, 0.0, 1e-12);
}

TEST(BandDynamics, SwitchingOffFadesOverFiveMilliseconds) {
  Detector d(48000);
  d.p.thresholdDb = -40;
  d.Run(0.5, 0.2);
  ASSERT_LT(d.state.gainDb, -5.0);
  int checks = 0;
  while (d.state.on) {
    UpdateDynamics(d.state, d.shape, d.p, false, false);
    ++checks;
  }
  EXPECT_EQ(checks, 8);  // 240 samples in steps of 32: 7.5 steps, at 0 on the 8th
  EXPECT_EQ(d.state.gainDb, 0.0);
  EXPECT_EQ(d.state.fade, 0.0);
}

// Engine level: the side-chain hold, and the peak meters' sign rule.
TEST(BandDynamics, SidechainHoldAndMeterSigns) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, 48000);
  Params params;
  params.bands[1].active = 1;
  params.bands[1].frequencyHz = 1000;
  params.bands[1].dynamics = 1;
  params.bands[1].thresholdDb = -40;
  params.bands[1].rangeDb = -6;
  params.bands[1].sidechain = kSourceExternal;
  SetEngineParams(*engine, params);
  std::vector<double> in(256), out(256), quiet(256, 3.16227766016838e-5), loud(256);
  for (int i = 0; i < 256; ++i) loud[i] = 0.5 * std::cos(2 * std::numbers::pi * i / 48.0);
  const double* inputs[2] = {in.data(), in.data()};
  double* outputs[2] = {out.data(), out.data()};
  const double* loudSc[2] = {loud.data(), loud.data()};
  const double* quietSc[2] = {quiet.data(), quiet.data()};
  for (int b = 0; b < 40; ++b) ProcessEngineBlock(*engine, inputs, outputs, 256, loudSc);
  EXPECT_EQ(engine->sidechainHold, 14400);
  EXPECT_TRUE(engine->sidechainPresent.load());
  EXPECT_LT(engine->bandGainDb[1].load(), -5.0f);
  EXPECT_LT(engine->bandGainPeakDb[1].load(), -5.0f);
  ProcessEngineBlock(*engine, inputs, outputs, 256, quietSc);  // exactly -90 dB: not heard
  EXPECT_EQ(engine->sidechainHold, 14400 - 256);

  params.bands[1].rangeDb = 6;  // the sign flips: the peak restarts from 0, positive only
  SetEngineParams(*engine, params);
  ProcessEngineBlock(*engine, inputs, outputs, 256, loudSc);
  EXPECT_GE(engine->bandGainPeakDb[1].load(), 0.0f);
  for (int b = 0; b < 40; ++b) ProcessEngineBlock(*engine, inputs, outputs, 256, loudSc);
  EXPECT_GT(engine->bandGainPeakDb[1].load(), 5.0f);
}

}  // namespace
}  // namespace kestin
