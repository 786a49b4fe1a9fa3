// The process-wide fit grid cache, shared without locks by the audio, prepare and editor
// threads (this test runs under ThreadSanitizer in the sanitizer preset).
#include <gtest/gtest.h>

#include <thread>

#include "dsp/design/band_design.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/matched_fit.h"

namespace kestin {
namespace {

bool SameGrid(const FitGrid& a, const FitGrid& b) {
  if (a.sampleRate != b.sampleRate || a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i) {
    if (a.frequencyHz[i] != b.frequencyHz[i] || a.phi[i] != b.phi[i]) return false;
  }
  return true;
}

bool SameDesign(const FilterDesign& a, const FilterDesign& b) {
  if (a.sectionCount != b.sectionCount) return false;
  for (int i = 0; i < a.sectionCount; ++i) {
    const BiquadCoefficients &x = a.biquad[i], &y = b.biquad[i];
    if (x.b0 != y.b0 || x.b1 != y.b1 || x.b2 != y.b2 || x.a1 != y.a1 || x.a2 != y.a2) return false;
  }
  return true;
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

// Two threads ask for the same new rates at once: each slot is filled once, both see complete
// grids, and the designs they make agree bit for bit.
TEST(FitGridCache, TwoThreadsShareSlots) {
  static FitGridCache cache;
  const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
  bool ok[2] = {true, true};
  auto worker = [&](int id) {
    for (int round = 0; round < 200; ++round) {
      for (double fs : rates) {
        FitGrid scratch, expected;
        FillFitGrid(expected, fs);
        ok[id] = ok[id] && SameGrid(FindFitGrid(cache, fs, scratch), expected);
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

  // The same through the process cache, at a rate no other test uses.
  BandParams band;
  band.type = kTypeLowShelf;
  band.frequencyHz = 2500.0;
  band.gainDb = 7.5;
  band.slopeDbPerOct = 24;
  FilterDesign d[2];
  std::thread c([&] { DesignBandFilter(d[0], band, 47993.0); });
  std::thread e([&] { DesignBandFilter(d[1], band, 47993.0); });
  c.join();
  e.join();
  EXPECT_TRUE(SameDesign(d[0], d[1]));
}

// A ninth rate finds no slot and works from a private grid, with the same values.
TEST(FitGridCache, FullCacheFallsBackToPrivateGrid) {
  static FitGridCache cache;
  FitGrid scratch;
  for (int i = 0; i < kFitGridSlots; ++i) FindFitGrid(cache, 40000.0 + 1000.0 * i, scratch);
  FitGrid expected;
  FillFitGrid(expected, 96000.0);
  const FitGrid& got = FindFitGrid(cache, 96000.0, scratch);
  EXPECT_EQ(&got, &scratch);
  EXPECT_TRUE(SameGrid(got, expected));
  EXPECT_NE(&FindFitGrid(cache, 41000.0, scratch), &scratch);
}

}  // namespace
}  // namespace kestin
