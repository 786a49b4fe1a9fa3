// The first-order sections of cut bands (the delay-matching all-pass, and the odd-order
// Butterworth section) run as first-order recursions while steady. They must give the SVF form's
// output to rounding (1e-12 of the peak), also across ramps, where the state is handed between
// the two forms; and steady slots run together must give the same bits as one after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/design/band_design.h"
#include "dsp/filter_kernels.h"
#include "dsp/kernel_isa.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

constexpr double kFs = 48000.0;

FilterDesign CutDesign(int32_t type, double hz, int32_t slope) {
  BandParams b;
  b.active = 1;
  b.type = type;
  b.frequencyHz = hz;
  b.slopeDbPerOct = slope;
  FilterDesign d;
  DesignBandFilter(d, b, kFs);
  return d;
}

// A slot as the band bank builds a cut band's, with or without the first-order kernels.
FilterSlot CutSlot(const FilterDesign& d, bool firstOrderKernels) {
  FilterSlot slot;
  slot.sections = d.sectionCount;
  slot.firstOrderKernels = firstOrderKernels ? 1 : 0;
  for (int i = 0; i < d.sectionCount; ++i) {
    slot.svf[i] = slot.svfTarget[i] = d.svf[i];
    const BiquadCoefficients& b = d.biquad[i];
    slot.firstOrder[i] = firstOrderKernels && b.b2 == 0.0 && b.a2 == 0.0 ? 1 : 0;
    slot.foCoefficients[i] = {b.b0, b.b1, b.a1};
    slot.foActive[i] = slot.firstOrder[i];
  }
  return slot;
}

// A ramp to design d over length samples, as the band bank starts one.
void StartRamp(FilterSlot& slot, const FilterDesign& d, int length) {
  FirstOrderToSvfForm(slot);
  slot.rampLeft = length;
  for (int i = 0; i < slot.sections; ++i) {
    slot.svfTarget[i] = d.svf[i];
    const SvfCoefficients& t = slot.svfTarget[i];
    const SvfCoefficients& c = slot.svf[i];
    slot.svfStep[i] = {(t.g - c.g) / length, (t.k - c.k) / length, (t.m0 - c.m0) / length,
                       (t.m1 - c.m1) / length, (t.m2 - c.m2) / length};
    if (slot.firstOrderKernels) {
      const BiquadCoefficients& b = d.biquad[i];
      slot.firstOrder[i] = b.b2 == 0.0 && b.a2 == 0.0 ? 1 : 0;
      slot.foCoefficients[i] = {b.b0, b.b1, b.a1};
    }
  }
}

double Peak(const std::vector<double>& v) {
  double p = 0.0;
  for (double x : v) p = std::max(p, std::fabs(x));
  return p;
}

struct CutCase {
  int32_t type;
  double hz;
  int32_t slope;
  double movedHz;
};

const CutCase kCases[] = {
    {kTypeLowCut, 30.0, 6, 45.0},       {kTypeLowCut, 120.0, 12, 90.0},
    {kTypeHighCut, 9000.0, 18, 7000.0}, {kTypeHighCut, 15000.0, 12, 17000.0},
    {kTypeLowCut, 20.0, 42, 26.0},      {kTypeHighCut, 2000.0, 96, 2600.0},
};

// Runs both slots over the same noise in calls of uneven length through the block kernels and
// the per-sample step, with a ramp to the moved design in the middle.
void RunPair(FilterSlot& a, FilterSlot& b, const FilterDesign& moved, bool stereo,
             std::vector<double> out[2][2]) {
  const int n = 3000;
  const std::vector<double> l = test::UniformNoise(n, 3, 0.8), r = test::UniformNoise(n, 4, 0.6);
  FilterSlot* slots[2] = {&a, &b};
  for (int which = 0; which < 2; ++which) {
    out[which][0] = l;
    out[which][1] = r;
    FilterSlot& s = *slots[which];
    if (!stereo) s.secondOn = 0;
    int i = 0, call = 0;
    bool ramped = false;
    while (i < n) {
      if (i >= 1000 && !ramped) {
        StartRamp(s, moved, 96);
        ramped = true;
      }
      const int len = std::min(n - i, 1 + (call * 37) % 61);
      if (call % 5 == 4) {
        for (int k = 0; k < len; ++k)
          StepFilterSlotFrame(s, out[which][0][i + k], out[which][1][i + k]);
      } else {
        ProcessFilterSlot(s, out[which][0].data() + i, out[which][1].data() + i, len);
      }
      i += len;
      ++call;
    }
  }
}

TEST(FirstOrderKernels, CutBandsGiveTheSvfFormsOutputToRoundingAcrossRamps) {
  for (const CutCase& c : kCases) {
    for (bool stereo : {true, false}) {
      const FilterDesign d = CutDesign(c.type, c.hz, c.slope);
      const FilterDesign moved = CutDesign(c.type, c.movedHz, c.slope);
      FilterSlot fast = CutSlot(d, true), svf = CutSlot(d, false);
      int firstOrder = 0;
      for (int i = 0; i < d.sectionCount; ++i) firstOrder += fast.firstOrder[i];
      EXPECT_EQ(firstOrder, c.slope % 12 == 6 ? 2 : 1) << c.slope;
      std::vector<double> out[2][2];
      RunPair(fast, svf, moved, stereo, out);
      EXPECT_EQ(fast.svfTarget[0].g, moved.svf[0].g);  // the ramp ran
      for (int ch = 0; ch < (stereo ? 2 : 1); ++ch) {
        const double peak = Peak(out[1][ch]);
        for (size_t k = 0; k < out[0][ch].size(); ++k)
          ASSERT_NEAR(out[0][ch][k], out[1][ch][k], 1e-12 * peak)
              << c.type << " " << c.slope << " ch " << ch << " sample " << k;
      }
      // The ramp ended, so the first-order sections run first order again.
      for (int i = 0; i < d.sectionCount; ++i) EXPECT_EQ(fast.foActive[i], fast.firstOrder[i]);
      EXPECT_EQ(fast.rampLeft, 0);
    }
  }
}

TEST(FirstOrderKernels, SteadySlotsRunTogetherAsOneAfterTheOther) {
  struct Restore {
    ~Restore() { SelectKernelIsa(DefaultKernelIsa()); }
  } restore;
  for (KernelIsa isa : {KernelIsa::kSse2, KernelIsa::kAvx, KernelIsa::kAvx2Fma}) {
    SelectKernelIsa(isa);
    std::vector<FilterSlot> together, apart;
    for (const CutCase& c : kCases) {
      together.push_back(CutSlot(CutDesign(c.type, c.hz, c.slope), true));
      apart.push_back(together.back());
    }
    std::vector<FilterSlot*> pointers;
    for (FilterSlot& s : together) pointers.push_back(&s);
    std::vector<double> l = test::UniformNoise(700, 5, 0.7), r = test::UniformNoise(700, 6, 0.7);
    std::vector<double> l2 = l, r2 = r;
    for (int i = 0; i < 700; i += 100) {
      ProcessSteadySlots(pointers.data(), static_cast<int>(pointers.size()), l.data() + i,
                         r.data() + i, 100);
      for (FilterSlot& s : apart) ProcessFilterSlot(s, l2.data() + i, r2.data() + i, 100);
    }
    EXPECT_EQ(l, l2) << static_cast<int>(isa);
    EXPECT_EQ(r, r2) << static_cast<int>(isa);
  }
}

// Cut bands of one slope side by side make neighbouring groups of the same kinds, which the FMA
// build runs two at a time in four lanes: the same bits as one band after the other, at any
// call length, the short ones included.
TEST(FirstOrderKernels, NeighbouringGroupsOfTheSameKindsRunTwoAtATimeToTheSameBits) {
  struct Restore {
    ~Restore() { SelectKernelIsa(DefaultKernelIsa()); }
  } restore;
  for (KernelIsa isa : {KernelIsa::kSse2, KernelIsa::kAvx2Fma}) {
    SelectKernelIsa(isa);
    for (int32_t slope : {6, 12, 18, 24, 48, 96}) {
      std::vector<FilterSlot> together, apart;
      for (int b = 0; b < 5; ++b) {
        const int32_t type = b % 2 ? kTypeHighCut : kTypeLowCut;
        together.push_back(
            CutSlot(CutDesign(type, b % 2 ? 15000.0 - 500.0 * b : 25.0 + 7.0 * b, slope), true));
        apart.push_back(together.back());
      }
      std::vector<FilterSlot*> pointers;
      for (FilterSlot& s : together) pointers.push_back(&s);
      const int total = 1200;
      std::vector<double> l = test::UniformNoise(total, 9, 0.7),
                          r = test::UniformNoise(total, 10, 0.7);
      std::vector<double> l2 = l, r2 = r;
      int i = 0;
      for (int call = 0; i < total; ++call) {
        const int len = std::min(total - i, call % 4 == 0 ? 256 : 1 + (call * 29) % 40);
        ProcessSteadySlots(pointers.data(), static_cast<int>(pointers.size()), l.data() + i,
                           r.data() + i, len);
        for (FilterSlot& s : apart) ProcessFilterSlot(s, l2.data() + i, r2.data() + i, len);
        i += len;
      }
      EXPECT_EQ(l, l2) << static_cast<int>(isa) << " " << slope;
      EXPECT_EQ(r, r2) << static_cast<int>(isa) << " " << slope;
      for (size_t k = 0; k < together.size(); ++k) {
        EXPECT_EQ(std::memcmp(together[k].svfState, apart[k].svfState, sizeof(apart[k].svfState)),
                  0);
        EXPECT_EQ(
            std::memcmp(together[k].foHistory, apart[k].foHistory, sizeof(apart[k].foHistory)), 0);
      }
    }
  }
}

// Gliding bands side by side: slots whose ramps have the same samples left run as one chain and
// give the same bits, states, coefficients and histories as one after the other.
TEST(FirstOrderKernels, RampingSlotsRunTogetherAsOneAfterTheOther) {
  struct Restore {
    ~Restore() { SelectKernelIsa(DefaultKernelIsa()); }
  } restore;
  for (KernelIsa isa : {KernelIsa::kSse2, KernelIsa::kAvx, KernelIsa::kAvx2Fma}) {
    SelectKernelIsa(isa);
    std::vector<FilterSlot> together;
    for (int k = 0; k < 7; ++k) {
      const CutCase& c = kCases[k % 6];
      FilterSlot slot = CutSlot(CutDesign(c.type, c.hz, c.slope), true);
      if (k % 3 == 1) {
        // A directCapable slot in SVF form, as a gliding Bell's: with its history upkeep.
        BandParams b;
        b.active = 1;
        b.type = kTypeBell;
        b.frequencyHz = 300.0 * (k + 1);
        b.gainDb = 4.0;
        b.q = 1.0;
        FilterDesign d;
        DesignBandFilter(d, b, kFs);
        slot = FilterSlot{};
        slot.directCapable = 1;
        slot.svfActive = 1;
        slot.sections = d.sectionCount;
        for (int i = 0; i < d.sectionCount; ++i) slot.svf[i] = slot.svfTarget[i] = d.svf[i];
      }
      const CutCase& m = kCases[(k + 1) % 6];
      StartRamp(slot, CutDesign(m.type, m.movedHz, slot.directCapable ? 12 : m.slope), 96);
      if (slot.directCapable) {
        slot.firstOrderKernels = 0;
        for (int i = 0; i < kMaxSections; ++i) slot.firstOrder[i] = 0;
      }
      together.push_back(slot);
    }
    std::vector<FilterSlot> apart = together;
    std::vector<FilterSlot*> pointers;
    for (FilterSlot& s : together) pointers.push_back(&s);
    std::vector<double> l = test::UniformNoise(96, 7, 0.7), r = test::UniformNoise(96, 8, 0.7);
    std::vector<double> l2 = l, r2 = r;
    for (int i = 0; i < 96; i += 32) {
      ProcessRampingSlots(pointers.data(), static_cast<int>(pointers.size()), l.data() + i,
                          r.data() + i, 32);
      for (FilterSlot& s : apart) ProcessFilterSlot(s, l2.data() + i, r2.data() + i, 32);
    }
    EXPECT_EQ(l, l2) << static_cast<int>(isa);
    EXPECT_EQ(r, r2) << static_cast<int>(isa);
    for (size_t k = 0; k < together.size(); ++k) {
      const FilterSlot& a = together[k];
      const FilterSlot& b = apart[k];
      EXPECT_EQ(a.rampLeft, 0);
      EXPECT_EQ(a.rampLeft, b.rampLeft);
      EXPECT_EQ(a.settledSamples, b.settledSamples);
      EXPECT_EQ(std::memcmp(a.svfState, b.svfState, sizeof(a.svfState)), 0) << k;
      EXPECT_EQ(std::memcmp(a.svf, b.svf, sizeof(a.svf)), 0) << k;
      EXPECT_EQ(std::memcmp(a.dfState, b.dfState, sizeof(a.dfState)), 0) << k;
      EXPECT_EQ(std::memcmp(a.foHistory, b.foHistory, sizeof(a.foHistory)), 0) << k;
      EXPECT_EQ(std::memcmp(a.foActive, b.foActive, sizeof(a.foActive)), 0) << k;
    }
  }
}

}  // namespace
}  // namespace kestin
