// The block kernels' two builds (SSE2, and the VEX encoding picked at run time where the
// processor has AVX) give bit-identical samples and states in every kernel path.
#include "dsp/kernel_isa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dsp/design/filter_design.h"
#include "dsp/filter_kernels.h"

namespace kestin {
namespace {

struct KernelRun {
  std::vector<double> left, right;
  FilterSlot slot;
};

// Restores the default build whatever the test does.
struct KernelBuildScope {
  ~KernelBuildScope() { SelectVexKernels(true); }
};

BiquadCoefficients Biquad(double b0, double b1, double b2, double a1, double a2) {
  return {b0, b1, b2, a1, a2};
}

FilterSlot MakeSlot(int form) {
  FilterSlot s;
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
    ProcessFilterSlot(run.slot, run.left.data() + o, run.right.data() + o, std::min(len, n - o));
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

}  // namespace
}  // namespace kestin
