// The fixed frequencies of one sample rate, and designs made through the process caches on two
// threads at once (this test runs under ThreadSanitizer in the sanitizer preset).
#include "dsp/design/rate_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

#include "dsp/design/band_design.h"
#include "dsp/design/design_selection.h"
#include "dsp/design/filter_design.h"
#include "tests/support/band_factory.h"

namespace kestin {
namespace {

double PhiAt(double f, double fs) {
  const double s = std::sin(std::numbers::pi * f / fs);
  return s * s;
}

TEST(FitGrid, PointsPerRate) {
  FitGrid g;
  FillFitGrid(g, 32000.0);
  EXPECT_EQ(g.count, 15);  // 16 kHz is fs / 2 and is skipped
  FillFitGrid(g, 48000.0);
  ASSERT_EQ(g.count, 16);
  EXPECT_DOUBLE_EQ(g.frequencyHz[0], 20.0);
  EXPECT_DOUBLE_EQ(g.frequencyHz[15], 20000.0);
}

// The points span the ranges the selection checks name, at both ends.
TEST(DesignPoints, RangesPerRate) {
  struct Case {
    double fs, top, blendTop;
  };
  const Case cases[] = {
      {8000.0, 3999.2, 4000.0}, {48000.0, 20000.0, 20000.0}, {192000.0, 20000.0, 20000.0}};
  for (const Case& c : cases) {
    DesignPoints p;
    FillDesignPoints(p, c.fs);
    EXPECT_EQ(p.sampleRate, c.fs);
    EXPECT_DOUBLE_EQ(p.accuracyHz[0], 1000.0);
    EXPECT_NEAR(p.accuracyHz[kAccuracyPoints - 1], c.top, 1e-9 * c.top);
    EXPECT_NEAR(p.accuracyPhi[0], PhiAt(1000.0, c.fs), 1e-15);
    EXPECT_NEAR(p.agreementPhi[0], PhiAt(20.0, c.fs), 1e-15);
    EXPECT_NEAR(p.agreementPhi[kAgreementPoints - 1], PhiAt(c.top, c.fs), 1e-12);
    EXPECT_NEAR(p.blendPhi[kBlendCheckPoints - 1], PhiAt(c.blendTop, c.fs), 1e-12);
    const double wtop = 2.0 * std::numbers::pi * c.blendTop / c.fs;
    EXPECT_NEAR(p.bellW[0], wtop / 64.0, 1e-12);
    EXPECT_NEAR(p.bellW[kBellGridPoints - 1], wtop, 1e-12);
    for (int k = 1; k < kBellGridPoints; ++k) EXPECT_GT(p.bellW[k], p.bellW[k - 1]);
  }
}

bool SameBiquads(const FilterDesign& a, const FilterDesign& b) {
  return a.sectionCount == b.sectionCount &&
         std::memcmp(a.biquad, b.biquad, sizeof(a.biquad[0]) * a.sectionCount) == 0;
}

// Designs at rates no other test uses, on two threads at once, agree bit for bit: a fitted Low
// Shelf (the fit's grid) and a settled Bell (per-section design, accuracy check, comparison
// with the fitted design: the design points).
TEST(RateCachesInUse, DesignsOnTwoThreadsAgree) {
  const BandParams shelf = test::Band(kTypeLowShelf, 2500.0, 7.5, 1.0, 24);
  const BandParams bell = test::Band(kTypeBell, 3100.0, 5.5, 1.3);
  FilterDesign d[4];
  std::thread c([&] { DesignBandFilter(d[0], shelf, 47993.0); });
  std::thread e([&] { DesignBandFilter(d[1], shelf, 47993.0); });
  c.join();
  e.join();
  std::thread g([&] { ChooseBandDesign(d[2], bell, 47989.0, nullptr, true); });
  std::thread h([&] { ChooseBandDesign(d[3], bell, 47989.0, nullptr, true); });
  g.join();
  h.join();
  EXPECT_TRUE(SameBiquads(d[0], d[1]));
  EXPECT_TRUE(SameBiquads(d[2], d[3]));
}

}  // namespace
}  // namespace kestin
