// The block kernels' builds picked at run time: SSE2 and the VEX encoding (AVX) give
// bit-identical samples and states in every kernel path; the AVX2 + FMA build agrees with them
// to 1e-12 relative.
#include "dsp/kernel_isa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
  ~KernelBuildScope() { SelectKernelIsa(DefaultKernelIsa()); }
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

KernelRun Process(int form, KernelIsa isa) {
  SelectKernelIsa(isa);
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

// Chained biquads of two bands, runs split where a history does not continue.
struct ChainRun {
  DirectFormState states[5];
  std::vector<double> left, right;
};

ChainRun Chain(KernelIsa isa) {
  SelectKernelIsa(isa);
  ChainRun run;
  const BiquadCoefficients c = Biquad(1.05, -1.6, 0.66, -1.62, 0.69);
  ChainedBiquad entries[5];
  for (int i = 0; i < 5; ++i) entries[i] = {&c, &run.states[i]};
  run.left.assign(256, 0.0);
  run.right.assign(256, 0.0);
  run.left[0] = 1.0;
  run.right[3] = -0.5;
  for (int o = 0; o < 256; o += 32)
    ProcessChainedBiquads(entries, 5, run.left.data() + o, run.right.data() + o, 32);
  return run;
}

TEST(KernelBuilds, VexBitIdenticalInEveryPath) {
  KernelBuildScope restore;
  if (SelectKernelIsa(KernelIsa::kAvx) != KernelIsa::kAvx)
    GTEST_SKIP() << "no AVX on this processor: one build only";
  for (int form = 0; form < 5; ++form) {
    const KernelRun a = Process(form, KernelIsa::kSse2), b = Process(form, KernelIsa::kAvx);
    EXPECT_EQ(a.left, b.left) << "form " << form;
    EXPECT_EQ(a.right, b.right) << "form " << form;
    EXPECT_EQ(std::memcmp(a.slot.svfState, b.slot.svfState, sizeof(a.slot.svfState)), 0);
    EXPECT_EQ(std::memcmp(a.slot.dfState, b.slot.dfState, sizeof(a.slot.dfState)), 0);
  }
  const ChainRun a = Chain(KernelIsa::kSse2), b = Chain(KernelIsa::kAvx);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(std::memcmp(a.states, b.states, sizeof(a.states)), 0);
}

// Relative to the largest magnitude of the expected values.
void ExpectClose(const double* expected, const double* actual, size_t count, const char* what,
                 int form) {
  double peak = 0.0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(expected[i]));
  for (size_t i = 0; i < count; ++i)
    ASSERT_NEAR(actual[i], expected[i], 1e-12 * peak) << what << " form " << form << " at " << i;
}

constexpr size_t kDirectStateDoubles =
    kMaxDirectSections * sizeof(DirectFormState) / sizeof(double);

TEST(KernelBuilds, FmaWithinTolerance) {
  KernelBuildScope restore;
  if (SelectKernelIsa(KernelIsa::kAvx2Fma) != KernelIsa::kAvx2Fma)
    GTEST_SKIP() << "no AVX2 + FMA on this processor";
  for (int form = 0; form < 5; ++form) {
    const KernelRun a = Process(form, KernelIsa::kSse2), b = Process(form, KernelIsa::kAvx2Fma);
    ExpectClose(a.left.data(), b.left.data(), a.left.size(), "left", form);
    ExpectClose(a.right.data(), b.right.data(), a.right.size(), "right", form);
    ExpectClose(&a.slot.svfState[0][0][0], &b.slot.svfState[0][0][0],
                sizeof(a.slot.svfState) / sizeof(double), "SVF state", form);
    ExpectClose(&a.slot.dfState[0].x1[0], &b.slot.dfState[0].x1[0], kDirectStateDoubles,
                "direct-form state", form);
  }
  const ChainRun a = Chain(KernelIsa::kSse2), b = Chain(KernelIsa::kAvx2Fma);
  ExpectClose(a.left.data(), b.left.data(), a.left.size(), "chained left", 0);
  ExpectClose(a.right.data(), b.right.data(), a.right.size(), "chained right", 0);
}

}  // namespace
}  // namespace kestin
