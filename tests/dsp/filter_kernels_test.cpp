#include "dsp/filter_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "tests/support/signals.h"

namespace kestin {
namespace {

std::vector<double> Noise(int n, unsigned seed) {
  return kestin::test::UniformNoise(static_cast<std::size_t>(n), seed, 1.0);
}

// A resonant low-mid boost and a gentle cut, both stable, written as direct-form biquads.
BiquadCoefficients PeakBiquad(double f, double gainDb, double q, double fs) {
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w = 2.0 * std::numbers::pi * f / fs;
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha / a;
  return {(1.0 + alpha * a) / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha * a) / a0,
          -2.0 * std::cos(w) / a0, (1.0 - alpha / a) / a0};
}

// The same transfer function in SVF form, from matching H at z = 1 and z = -1 and the
// denominator (written out here so the kernels are checked against an independent mapping).
SvfCoefficients ToSvf(const BiquadCoefficients& c) {
  const double p = 1.0 + c.a1 + c.a2, m = 1.0 - c.a1 + c.a2;
  SvfCoefficients s;
  s.g = std::sqrt(p / m);
  s.k = 2.0 * (1.0 - c.a2) / (m * s.g);
  s.m0 = (c.b0 - c.b1 + c.b2) / m;
  s.m1 = 2.0 * (c.b0 - c.b2) / (m * s.g) - s.m0 * s.k;
  s.m2 = (c.b0 + c.b1 + c.b2) / p - s.m0;
  return s;
}

SvfCoefficients Svf(double g, double k, double m0, double m1, double m2) {
  return {g, k, m0, m1, m2};
}

FilterSlot SvfSlot(std::initializer_list<SvfCoefficients> sections) {
  FilterSlot slot;
  for (const SvfCoefficients& c : sections) {
    slot.svf[slot.sections] = slot.svfTarget[slot.sections] = c;
    ++slot.sections;
  }
  return slot;
}

FilterSlot DirectSlot(std::initializer_list<BiquadCoefficients> sections) {
  FilterSlot slot;
  slot.directCapable = 1;
  for (const BiquadCoefficients& c : sections) {
    slot.biquad[slot.sections] = slot.biquadTarget[slot.sections] = c;
    slot.svf[slot.sections] = slot.svfTarget[slot.sections] = ToSvf(c);
    ++slot.sections;
  }
  return slot;
}

// Complex gain of a steady sine through a run of n samples, measured over whole periods.
std::complex<double> ToneGain(const std::vector<double>& in, const std::vector<double>& out,
                              double w, int from) {
  std::complex<double> x, y;
  for (size_t i = static_cast<size_t>(from); i < in.size(); ++i) {
    const std::complex<double> e = std::polar(1.0, -w * static_cast<double>(i));
    x += in[i] * e;
    y += out[i] * e;
  }
  return y / x;
}

TEST(FilterKernels, EmptySlotLeavesTheSignalUnchanged) {
  FilterSlot slot;
  std::vector<double> l = Noise(64, 1), r = Noise(64, 2);
  const std::vector<double> l0 = l, r0 = r;
  ProcessFilterSlot(slot, l.data(), r.data(), 64);
  double a = 0.25, b = -0.5;
  StepFilterSlotFrame(slot, a, b);
  EXPECT_EQ(l, l0);
  EXPECT_EQ(r, r0);
  EXPECT_EQ(a, 0.25);
  EXPECT_EQ(b, -0.5);
}

// The SVF recursion against the section's closed-form response
// H = m0 + (m2 + j m1 W) / (1 - W^2 + j k W), W = tan(pi f / fs) / g.
TEST(FilterKernels, SvfSectionsFollowTheirClosedFormResponse) {
  const double fs = 48000.0;
  const SvfCoefficients cases[] = {
      Svf(std::tan(std::numbers::pi * 1000.0 / fs), 0.5, 1.0, 1.2, 0.0),      // peak
      Svf(std::tan(std::numbers::pi * 200.0 / fs), std::sqrt(2.0), 0, 0, 1),  // low-pass
      Svf(std::tan(std::numbers::pi * 9000.0 / fs), 1.0, 1.0, -1.0, -1.0),
  };
  const int n = 4800;  // whole periods of every probe below
  for (const SvfCoefficients& c : cases) {
    for (double f : {100.0, 1000.0, 5000.0}) {
      const double w = 2.0 * std::numbers::pi * f / fs;
      std::vector<double> in(n), l(n), r(n);
      for (int i = 0; i < n; ++i) in[i] = std::sin(w * i);
      l = in;
      r = in;
      FilterSlot slot = SvfSlot({c});
      ProcessFilterSlot(slot, l.data(), r.data(), n);
      const double W = std::tan(std::numbers::pi * f / fs) / c.g;
      const std::complex<double> j(0.0, 1.0);
      const std::complex<double> h = c.m0 + (c.m2 + j * c.m1 * W) / (1.0 - W * W + j * c.k * W);
      const std::complex<double> got = ToneGain(in, l, w, 2400);
      EXPECT_NEAR(std::abs(got - h), 0.0, 1e-6 * std::abs(h) + 1e-9) << "f " << f;
      EXPECT_EQ(l, r);
    }
  }
}

TEST(FilterKernels, RampEndsExactlyOnItsTarget) {
  const SvfCoefficients a = Svf(0.1, 1.3, 1.0, 0.7, 0.1);
  const SvfCoefficients b = Svf(0.3, 0.6, 1.0, -0.4, 0.05);
  FilterSlot slot = SvfSlot({a});
  slot.svfTarget[0] = b;
  slot.svfStep[0] = {(b.g - a.g) / 32, (b.k - a.k) / 32, 0.0, (b.m1 - a.m1) / 32,
                     (b.m2 - a.m2) / 32};
  slot.rampLeft = 32;
  std::vector<double> l = Noise(20, 3), r = Noise(20, 4);
  ProcessFilterSlot(slot, l.data(), r.data(), 20);
  EXPECT_EQ(slot.rampLeft, 12);
  ProcessFilterSlot(slot, l.data(), r.data(), 20);
  EXPECT_EQ(slot.rampLeft, 0);
  EXPECT_EQ(std::memcmp(&slot.svf[0], &b, sizeof b), 0);

  // Direct form, through the per-sample step.
  const BiquadCoefficients p = PeakBiquad(500, 6, 1, 48000), q = PeakBiquad(900, -3, 2, 48000);
  FilterSlot direct = DirectSlot({p});
  direct.biquadTarget[0] = q;
  direct.biquadStep[0] = {(q.b0 - p.b0) / 32, (q.b1 - p.b1) / 32, (q.b2 - p.b2) / 32,
                          (q.a1 - p.a1) / 32, (q.a2 - p.a2) / 32};
  direct.rampLeft = 32;
  for (int i = 0; i < 32; ++i) {
    double x = 0.1, y = -0.1;
    StepFilterSlotFrame(direct, x, y);
  }
  EXPECT_EQ(direct.rampLeft, 0);
  EXPECT_EQ(std::memcmp(&direct.biquad[0], &q, sizeof q), 0);
}

TEST(FilterKernels, SteadyThreeSectionCascadeEqualsThreeSinglePasses) {
  const SvfCoefficients s[3] = {Svf(0.05, 1.1, 0.0, 0.0, 1.0), Svf(0.2, 0.4, 1.0, 0.9, 0.0),
                                Svf(0.7, 1.4, 1.0, -1.4, -1.0)};
  FilterSlot three = SvfSlot({s[0], s[1], s[2]});
  FilterSlot single[3] = {SvfSlot({s[0]}), SvfSlot({s[1]}), SvfSlot({s[2]})};
  std::vector<double> l = Noise(256, 5), r = Noise(256, 6);
  std::vector<double> l2 = l, r2 = r;
  for (int block = 0; block < 8; ++block) {
    ProcessFilterSlot(three, l.data() + 32 * block, r.data() + 32 * block, 32);
    for (FilterSlot& one : single)
      ProcessFilterSlot(one, l2.data() + 32 * block, r2.data() + 32 * block, 32);
  }
  for (size_t i = 0; i < l.size(); ++i) {
    EXPECT_NEAR(l[i], l2[i], 1e-14);
    EXPECT_NEAR(r[i], r2[i], 1e-14);
  }
}

// Five entries of one continuous chain run as groups (3 + 2); an entry whose history was just
// reset must start a new run, or its own (zero) history would be replaced by its predecessor's.
TEST(FilterKernels, ChainedBiquadsSplitRunsWhereHistoryBreaks) {
  const double fs = 48000.0;
  BiquadCoefficients c[5];
  for (int i = 0; i < 5; ++i) c[i] = PeakBiquad(200.0 * (i + 1), 4.0 - 2.0 * i, 0.7 + 0.3 * i, fs);
  for (int broken : {-1, 2}) {
    DirectFormState chained[5], alone[5];
    std::vector<double> l = Noise(96, 7), r = Noise(96, 8);
    std::vector<double> l2 = l, r2 = r;
    for (int block = 0; block < 3; ++block) {
      if (block == 2 && broken >= 0) chained[broken] = alone[broken] = DirectFormState{};
      ChainedBiquad entries[5];
      for (int i = 0; i < 5; ++i) entries[i] = {&c[i], &chained[i]};
      ProcessChainedBiquads(entries, 5, l.data() + 32 * block, r.data() + 32 * block, 32);
      for (int i = 0; i < 5; ++i) {
        ChainedBiquad one{&c[i], &alone[i]};
        ProcessChainedBiquads(&one, 1, l2.data() + 32 * block, r2.data() + 32 * block, 32);
      }
    }
    EXPECT_EQ(l, l2) << "broken " << broken;
    EXPECT_EQ(r, r2) << "broken " << broken;
  }
}

// The same biquads run in direct form and, converted, in SVF form. While the SVF form runs,
// the kernels keep the direct-form history, so switching back continues seamlessly.
TEST(FilterKernels, SvfAndDirectFormsOfOneDesignAgree) {
  const double fs = 44100.0;
  FilterSlot direct = DirectSlot(
      {PeakBiquad(120, 9, 0.8, fs), PeakBiquad(3000, -6, 2.5, fs), PeakBiquad(12000, 3, 0.5, fs)});
  FilterSlot svf = direct;
  svf.svfActive = 1;
  std::vector<double> l = Noise(2048, 9), r = Noise(2048, 10);
  std::vector<double> l2 = l, r2 = r;
  for (int p = 0; p < 2048; p += 32) {
    if (p == 1024) svf.svfActive = 0;  // back to direct form, no state transfer
    ProcessFilterSlot(direct, l.data() + p, r.data() + p, 32);
    ProcessFilterSlot(svf, l2.data() + p, r2.data() + p, 32);
  }
  // Stated tolerance: 1e-11 of a full-scale signal (the two forms round differently).
  for (size_t i = 0; i < l.size(); ++i) {
    ASSERT_NEAR(l[i], l2[i], 1e-11) << i;
    ASSERT_NEAR(r[i], r2[i], 1e-11) << i;
  }
  EXPECT_GE(svf.settledSamples, 2);
}

TEST(FilterKernels, OneChannelSlotNeverTouchesTheOtherChannel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int form = 0; form < 3; ++form) {
    FilterSlot slot = form == 2 ? SvfSlot({Svf(0.2, 1.0, 1.0, 0.5, 0.1), Svf(0.4, 1.0, 0, 0, 1)})
                                : DirectSlot({PeakBiquad(800, 6, 1, 48000)});
    slot.svfActive = form == 1 ? 1 : 0;
    slot.secondOn = 0;
    slot.rampLeft = 8;  // steps are zero: exercises the ramped kernels too
    for (int i = 0; i < slot.sections; ++i) {
      slot.svfStep[i] = Svf(0, 0, 0, 0, 0);
      slot.biquadStep[i] = {0, 0, 0, 0, 0};
    }
    std::vector<double> l = Noise(64, 11), r(64, nan);
    ProcessFilterSlot(slot, l.data(), r.data(), 64);
    double a = 0.5, b = nan;
    StepFilterSlotFrame(slot, a, b);
    for (double v : l) EXPECT_TRUE(std::isfinite(v)) << "form " << form;
    for (double v : r) EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_TRUE(std::isnan(b));
    EXPECT_EQ(slot.svfState[1][0][0], 0.0);
    EXPECT_EQ(slot.dfState[0].y1[1], 0.0);
  }
}

}  // namespace
}  // namespace kestin
