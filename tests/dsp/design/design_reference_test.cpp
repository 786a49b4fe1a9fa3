// The engine's band designs on a fixed table of bands against coefficients recorded from an
// earlier build (design_reference_data.h). Faster arithmetic in the design may move a coefficient
// by at most 1e-12 of its section's largest coefficient (or of 1); anything larger is a change of
// the sound. The values were recorded with glibc's libm; another C library (MinGW's) rounds sin,
// exp and pow differently in the last place, and the Bell fit's minimax line search, which stops
// within an absolute tolerance, carries that much further on some narrow low bands at high rates
// (1.6e-10 measured for a Bell at 70 Hz, Q 3, 192 kHz).
//
// To record the values again (only when the designs are meant to change): run this suite with
// KESTIN_WRITE_DESIGN_REFERENCE=path/design_reference_data.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dsp/design/design_selection.h"
#include "tests/dsp/design/design_reference_data.h"

namespace kestin {
namespace {

#ifdef __GLIBC__
constexpr double kTolerance = 1e-12;
#else
constexpr double kTolerance = 1e-9;
#endif
constexpr double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0};
constexpr int kFrequencies = 13;
constexpr double kGains[] = {-9.0, 4.5};
constexpr double kQs[] = {0.5, 3.0};

struct Variant {
  int32_t type;
  int32_t slope;
  bool settled;
};
// Bells as a gliding band designs them and as a settled one does, a shelf and a Tilt through
// the fitted design, and a 6 dB/oct shelf through the per-section one.
constexpr Variant kVariants[] = {{kTypeBell, 12, false},     {kTypeBell, 12, true},
                                 {kTypeLowShelf, 12, false}, {kTypeHighShelf, 24, true},
                                 {kTypeLowShelf, 6, true},   {kTypeTilt, 12, false}};

// 20 Hz to 20 kHz in 12 steps, and one band above the Nyquist frequency of the two lower rates.
double FrequencyAt(int i) {
  return i < kFrequencies - 1 ? 20.0 * std::pow(1000.0, i / (kFrequencies - 2.0)) : 23000.0;
}

struct Case {
  BandParams band;
  double fs;
  bool settled;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Variant& v : kVariants)
    for (double fs : kRates)
      for (int f = 0; f < kFrequencies; ++f)
        for (double g : kGains)
          for (double q : kQs) {
            BandParams b;
            b.active = 1;
            b.type = v.type;
            b.slopeDbPerOct = v.slope;
            b.frequencyHz = FrequencyAt(f);
            b.gainDb = g;
            b.q = q;
            cases.push_back({b, fs, v.settled});
          }
  return cases;
}

constexpr int kCoefficients = 3 * 5;  // at most three sections of five biquad coefficients

struct Designed {
  int32_t count = 0;
  double c[kCoefficients] = {};
};

Designed Design(const Case& c) {
  FilterDesign d;
  ChooseBandDesign(d, c.band, c.fs, nullptr, c.settled);
  Designed out;
  out.count = d.sectionCount;
  for (int s = 0; s < std::min(3, d.sectionCount); ++s) {
    const BiquadCoefficients& q = d.biquad[s];
    const double v[5] = {q.b0, q.b1, q.b2, q.a1, q.a2};
    for (int k = 0; k < 5; ++k) out.c[5 * s + k] = v[k];
  }
  return out;
}

void WriteReference(const char* path, const std::vector<Designed>& designs) {
  std::FILE* f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f,
               "#pragma once\n// Recorded by design_reference_test.cpp (see there): the section "
               "count and up to\n// three sections of biquad coefficients of each design, in the "
               "order of its table.\n\nnamespace kestin::reference {\n\n"
               "inline constexpr int kDesignCount = %d;\n"
               "inline constexpr int kDesignSections[] = {",
               static_cast<int>(designs.size()));
  for (size_t i = 0; i < designs.size(); ++i)
    std::fprintf(f, "%s%d", i == 0 ? "" : (i % 32 == 0 ? ",\n    " : ", "), designs[i].count);
  std::fprintf(f, "};\ninline constexpr double kDesignCoefficients[][%d] = {\n", kCoefficients);
  for (const Designed& d : designs) {
    std::fprintf(f, "    {");
    for (int k = 0; k < kCoefficients; ++k)
      std::fprintf(f, "%s%a", k == 0 ? "" : (k % 5 == 0 ? ",\n     " : ", "), d.c[k]);
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n\n}  // namespace kestin::reference\n");
  std::fclose(f);
}

TEST(DesignReference, DesignsStayWithinTheToleranceOfTheRecordedCoefficients) {
  const std::vector<Case> cases = Cases();
  std::vector<Designed> designs;
  for (const Case& c : cases) designs.push_back(Design(c));
  if (const char* path = std::getenv("KESTIN_WRITE_DESIGN_REFERENCE")) {
    WriteReference(path, designs);
    GTEST_SKIP() << "wrote " << path;
  }
  ASSERT_EQ(reference::kDesignCount, static_cast<int>(cases.size()));
  double worst = 0.0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    ASSERT_EQ(designs[i].count, reference::kDesignSections[i])
        << "type " << c.band.type << " f " << c.band.frequencyHz << " fs " << c.fs;
    for (int s = 0; s < std::min(3, designs[i].count); ++s) {
      const double* expected = reference::kDesignCoefficients[i] + 5 * s;
      double scale = 1.0;
      for (int k = 0; k < 5; ++k) scale = std::max(scale, std::fabs(expected[k]));
      for (int k = 0; k < 5; ++k) {
        const double error = std::fabs(designs[i].c[5 * s + k] - expected[k]) / scale;
        worst = std::max(worst, error);
        ASSERT_LE(error, kTolerance)
            << "type " << c.band.type << " slope " << c.band.slopeDbPerOct << " f "
            << c.band.frequencyHz << " gain " << c.band.gainDb << " q " << c.band.q << " fs "
            << c.fs << " section " << s << " coefficient " << k;
      }
    }
  }
  std::printf("largest coefficient change: %.3g of its section's scale\n", worst);
}

// A band's memo only keeps values that its keys determine: designs through it equal designs
// without it bit for bit, over a glide of the centre, a change of Q and a change of gain.
TEST(DesignReference, TheBandMemoChangesNoBit) {
  auto memo = std::make_unique<BellGridMemo>();
  BandParams b;
  b.active = 1;
  b.type = kTypeBell;
  b.gainDb = 5.0;
  b.q = 1.2;
  for (int i = 0; i < 300; ++i) {
    b.frequencyHz = 30.0 * std::pow(2.0, i / 30.0);
    if (i == 150) b.q = 4.0;
    if (i == 200) b.gainDb = -7.5;
    for (bool settled : {false, true}) {
      FilterDesign with, without;
      ChooseBandDesign(with, b, 48000.0, nullptr, settled, memo.get());
      ChooseBandDesign(without, b, 48000.0, nullptr, settled);
      ASSERT_EQ(with.sectionCount, without.sectionCount) << i;
      for (int s = 0; s < with.sectionCount; ++s) {
        const BiquadCoefficients& x = with.biquad[s];
        const BiquadCoefficients& y = without.biquad[s];
        ASSERT_TRUE(x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2)
            << i << " section " << s;
      }
    }
  }
}

}  // namespace
}  // namespace kestin
