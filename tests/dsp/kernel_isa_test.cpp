// The block loops' two builds (SSE2, and the VEX encoding picked at run time where the
// processor has AVX) give bit-identical samples and states in every path.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dsp/band_dynamics.h"
#include "dsp/filter_design.h"
#include "dsp/filter_kernels.h"

namespace kestin {
namespace {

struct KernelRun {
  std::vector<double> left, right;
  SvfCascade slot;
};

// Restores the default build whatever the test does.
struct KernelBuildScope {
  ~KernelBuildScope() { SelectVexKernels(true); }
};

BiquadCoefficients Biquad(double b0, double b1, double b2, double a1, double a2) {
  return {b0, b1, b2, a1, a2};
}

SvfCascade MakeSlot(int form) {
  SvfCascade s;
  const BiquadCoefficients c[4] = {
      Biquad(1.1, -1.7, 0.72, -1.75, 0.79), Biquad(0.9, -1.2, 0.4, -1.1, 0.35),
      Biquad(1.3, 0.2, -0.1, 0.15, 0.05), Biquad(0.7, -0.3, 0.1, -0.4, 0.2)};
  switch (form) {
    case 0:  // nine steady SVF sections: pair kernels and an odd last one
    case 1:  // the same, ramping over part of the call
    case 2:  // the same on the first channel only
      s.sections = 9;
      for (int i = 0; i < 9; ++i) s.svf[i] = s.svfTarget[i] = ConvertBiquadToSvf(c[i % 4]);
      if (form == 1) {
        s.rampLeft = 20;
        for (int i = 0; i < 9; ++i) {
          s.svfTarget[i] = ConvertBiquadToSvf(c[(i + 1) % 4]);
          s.svfStep[i] = {
              (s.svfTarget[i].g - s.svf[i].g) / 20, (s.svfTarget[i].k - s.svf[i].k) / 20,
              (s.svfTarget[i].m0 - s.svf[i].m0) / 20, (s.svfTarget[i].m1 - s.svf[i].m1) / 20,
              (s.svfTarget[i].m2 - s.svf[i].m2) / 20};
        }
      }
      if (form == 2) s.secondOn = 0;
      break;
    case 3:  // a directCapable slot in SVF form, with the history upkeep
      s.sections = 3;
      s.directCapable = 1;
      s.svfActive = 1;
      for (int i = 0; i < 3; ++i) s.svf[i] = s.svfTarget[i] = ConvertBiquadToSvf(c[i]);
      break;
    default:  // direct form: ramped sections, then a chained pass
      s.sections = 4;
      s.directCapable = 1;
      s.rampLeft = 7;
      for (int i = 0; i < 4; ++i) {
        s.biquad[i] = c[i];
        s.biquadTarget[i] = c[(i + 2) % 4];
        s.biquadStep[i] = {
            (s.biquadTarget[i].b0 - c[i].b0) / 7, (s.biquadTarget[i].b1 - c[i].b1) / 7,
            (s.biquadTarget[i].b2 - c[i].b2) / 7, (s.biquadTarget[i].a1 - c[i].a1) / 7,
            (s.biquadTarget[i].a2 - c[i].a2) / 7};
      }
      break;
  }
  return s;
}

KernelRun Process(int form, bool vex) {
  SelectVexKernels(vex);
  KernelRun run{{}, {}, MakeSlot(form)};
  std::mt19937 rng(7u + static_cast<unsigned>(form));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int n = 300;
  for (int i = 0; i < n; ++i) {
    run.left.push_back(u(rng));
    run.right.push_back(u(rng));
  }
  // Uneven call lengths, so that ramps end inside calls and the steady cache is reused.
  for (int o = 0, len = 1; o < n; o += len, len = len * 3 % 37 + 1)
    ProcessSvfCascade(run.slot, run.left.data() + o, run.right.data() + o, std::min(len, n - o));
  return run;
}

TEST(KernelBuilds, BitIdenticalInEveryPath) {
  KernelBuildScope restore;
  if (!SelectVexKernels(true)) GTEST_SKIP() << "no AVX on this processor: one build only";
  for (int form = 0; form < 5; ++form) {
    const KernelRun a = Process(form, false), b = Process(form, true);
    EXPECT_EQ(a.left, b.left) << "form " << form;
    EXPECT_EQ(a.right, b.right) << "form " << form;
    EXPECT_EQ(std::memcmp(a.slot.svfState, b.slot.svfState, sizeof(a.slot.svfState)), 0);
    EXPECT_EQ(std::memcmp(a.slot.dfState, b.slot.dfState, sizeof(a.slot.dfState)), 0);
  }

  // Chained biquads of two bands, runs split where a history does not continue.
  DirectFormState states[2][5];
  std::vector<double> out[2][2];
  for (int build = 0; build < 2; ++build) {
    SelectVexKernels(build == 1);
    const BiquadCoefficients c = Biquad(1.05, -1.6, 0.66, -1.62, 0.69);
    ChainedBiquad entries[5];
    for (int i = 0; i < 5; ++i) entries[i] = {&c, &states[build][i]};
    out[build][0].assign(256, 0.0);
    out[build][1].assign(256, 0.0);
    out[build][0][0] = 1.0;
    out[build][1][3] = -0.5;
    for (int o = 0; o < 256; o += 32)
      ProcessChainedBiquads(entries, 5, out[build][0].data() + o, out[build][1].data() + o, 32);
  }
  EXPECT_EQ(out[0][0], out[1][0]);
  EXPECT_EQ(out[0][1], out[1][1]);
  EXPECT_EQ(std::memcmp(states[0], states[1], sizeof(states[0])), 0);
}

// The dynamics detector and gain computer, over placements, input forms and a side-chain blend
// in motion.
TEST(KernelBuilds, DynamicsBitIdentical) {
  KernelBuildScope restore;
  if (!SelectVexKernels(true)) GTEST_SKIP() << "no AVX on this processor: one build only";
  for (int variant = 0; variant < 6; ++variant) {
    DynamicsState st[2];
    std::vector<double> gains[2];
    for (int build = 0; build < 2; ++build) {
      SelectVexKernels(build == 1);
      DynamicsState& d = st[build];
      d.on = 1;
      d.fade = 1.0;
      d.detector = ConvertBiquadToSvf(Biquad(0.05, 0.0, -0.05, -1.85, 0.9));
      d.holdSamples = 12;
      d.releaseFactor = 0.995;
      d.thresholdDb = -24.0;
      d.rangeDb = variant % 2 ? 9.0 : -12.0;
      d.ratioSlope = 0.75;
      d.attackCoef = 0.9;
      d.releaseCoef = 0.999;
      d.gateLevel = 0.02;
      d.midSide = variant >= 2 && variant < 4;
      d.firstOn = variant != 3;
      d.secondOn = variant != 4;
      d.sidechainBlend = 0.0;
      d.sidechainTarget = variant == 5 ? 1.0 : 0.0;
      d.blendStep = 1.0 / 90.0;
      std::mt19937 rng(11u + static_cast<unsigned>(variant));
      std::uniform_real_distribution<double> u(-1.0, 1.0);
      std::vector<double> l(200), r(200), sl(200), sr(200);
      for (int i = 0; i < 200; ++i) {
        const double env = i < 100 ? 0.5 : 0.01;
        l[i] = env * u(rng);
        r[i] = env * u(rng);
        sl[i] = u(rng);
        sr[i] = u(rng);
      }
      const bool inputMidSide = variant == 4;
      for (int o = 0; o < 200; o += 25) {
        ProcessDynamics(d, l.data() + o, r.data() + o, sl.data() + o, sr.data() + o, 25,
                        inputMidSide);
        gains[build].push_back(d.gainDb);
      }
    }
    EXPECT_EQ(gains[0], gains[1]) << "variant " << variant;
    EXPECT_EQ(std::memcmp(st[0].detectorState, st[1].detectorState, sizeof(st[0].detectorState)),
              0);
    EXPECT_EQ(std::memcmp(st[0].peak, st[1].peak, sizeof(st[0].peak)), 0);
    EXPECT_NE(gains[0].back(), 0.0);
  }
}

}  // namespace
}  // namespace kestin
