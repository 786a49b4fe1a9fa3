// The per-rate table of fixed design points, shared without locks by the audio, prepare and
// editor threads like the fit grid cache (this test runs under ThreadSanitizer in the sanitizer
// preset).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>

#include "dsp/design/design_selection.h"
#include "dsp/design/matched_fit.h"

namespace kestin {
namespace {

bool SamePoints(const DesignPoints& a, const DesignPoints& b) {
  return std::memcmp(&a, &b, sizeof(DesignPoints)) == 0;
}

double PhiAt(double f, double fs) {
  const double s = std::sin(std::numbers::pi * f / fs);
  return s * s;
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

// Two threads ask for the same new rates at once: both see complete tables equal to a private
// fill, and the designs made through the process cache agree bit for bit.
TEST(DesignPointCache, TwoThreadsShareSlots) {
  static DesignPointCache cache;
  const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
  bool ok[2] = {true, true};
  auto worker = [&](int id) {
    for (int round = 0; round < 100; ++round) {
      for (double fs : rates) {
        DesignPoints scratch, expected;
        FillDesignPoints(expected, fs);
        ok[id] = ok[id] && SamePoints(FindDesignPoints(cache, fs, scratch), expected);
      }
    }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
  int ready = 0;
  for (int i = 0; i < kFitGridSlots; ++i) ready += cache.state[i].load() == kGridSlotReady;
  EXPECT_LE(ready, 8);
  EXPECT_GE(ready, 6);

  // A settled Bell (per-section design, accuracy check, comparison with the fitted design) at
  // a rate no other test uses, designed on two threads at once.
  BandParams band;
  band.type = kTypeBell;
  band.frequencyHz = 3100.0;
  band.gainDb = 5.5;
  band.q = 1.3;
  FilterDesign d[2];
  std::thread c([&] { ChooseBandDesign(d[0], band, 47989.0, nullptr, true); });
  std::thread e([&] { ChooseBandDesign(d[1], band, 47989.0, nullptr, true); });
  c.join();
  e.join();
  ASSERT_EQ(d[0].sectionCount, d[1].sectionCount);
  EXPECT_EQ(std::memcmp(d[0].biquad, d[1].biquad, sizeof(d[0].biquad)), 0);
}

// A ninth rate, or a rate no stream has, works from the private table with the same values.
TEST(DesignPointCache, FullCacheAndOddRatesUseScratch) {
  static DesignPointCache cache;
  DesignPoints scratch;
  for (int i = 0; i < kFitGridSlots; ++i) FindDesignPoints(cache, 40000.0 + 1000.0 * i, scratch);
  DesignPoints expected;
  FillDesignPoints(expected, 96000.0);
  const DesignPoints& got = FindDesignPoints(cache, 96000.0, scratch);
  EXPECT_EQ(&got, &scratch);
  EXPECT_TRUE(SamePoints(got, expected));
  EXPECT_NE(&FindDesignPoints(cache, 41000.0, scratch), &scratch);

  static DesignPointCache empty;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(&FindDesignPoints(empty, nan, scratch), &scratch);
  EXPECT_EQ(&FindDesignPoints(empty, 0.0, scratch), &scratch);
  for (int i = 0; i < kFitGridSlots; ++i) EXPECT_EQ(empty.state[i].load(), kGridSlotFree);
}

}  // namespace
}  // namespace kestin
