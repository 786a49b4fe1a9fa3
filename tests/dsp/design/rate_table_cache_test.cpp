// The per-rate table caches, shared without locks by the audio, prepare and editor threads
// (this test runs under ThreadSanitizer in the sanitizer preset). One set of cases for every
// table kind the design code caches.
#include "dsp/design/rate_table_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>

#include "dsp/design/rate_points.h"

namespace kestin {
namespace {

template <typename Table>
struct TableKind;

template <>
struct TableKind<FitGrid> {
  static void Fill(FitGrid& t, double fs) { FillFitGrid(t, fs); }
  static const FitGrid& Find(FitGridCache& c, double fs, FitGrid& s) {
    return FindFitGrid(c, fs, s);
  }
  static bool Same(const FitGrid& a, const FitGrid& b) {
    if (a.sampleRate != b.sampleRate || a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
      if (a.frequencyHz[i] != b.frequencyHz[i] || a.phi[i] != b.phi[i]) return false;
    }
    return true;
  }
};

template <>
struct TableKind<DesignPoints> {
  static void Fill(DesignPoints& t, double fs) { FillDesignPoints(t, fs); }
  static const DesignPoints& Find(DesignPointCache& c, double fs, DesignPoints& s) {
    return FindDesignPoints(c, fs, s);
  }
  static bool Same(const DesignPoints& a, const DesignPoints& b) {
    return std::memcmp(&a, &b, sizeof(DesignPoints)) == 0;
  }
};

template <typename Table>
class RateTableCacheTest : public ::testing::Test {};

using TableTypes = ::testing::Types<FitGrid, DesignPoints>;
TYPED_TEST_SUITE(RateTableCacheTest, TableTypes);

// Two threads ask for the same new rates at once: both always see complete tables equal to a
// private fill.
TYPED_TEST(RateTableCacheTest, TwoThreadsShareSlots) {
  using Kind = TableKind<TypeParam>;
  static RateTableCache<TypeParam> cache;
  const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
  bool ok[2] = {true, true};
  auto worker = [&](int id) {
    for (int round = 0; round < 100; ++round) {
      for (double fs : rates) {
        TypeParam scratch, expected;
        Kind::Fill(expected, fs);
        ok[id] = ok[id] && Kind::Same(Kind::Find(cache, fs, scratch), expected);
      }
    }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
  int ready = 0;
  for (int i = 0; i < kRateTableSlots; ++i) ready += cache.state[i].load() == kRateSlotReady;
  EXPECT_GE(ready, 6) << "every rate asked for holds a slot";
  EXPECT_LE(ready, kRateTableSlots)
      << "a race may fill one rate into two slots, but a slot is never published twice";
}

// A ninth rate finds no slot and works from the private table, with the same values; a rate
// that no stream has never takes a slot.
TYPED_TEST(RateTableCacheTest, FullCacheAndOddRatesUseScratch) {
  using Kind = TableKind<TypeParam>;
  static RateTableCache<TypeParam> cache;
  TypeParam scratch;
  for (int i = 0; i < kRateTableSlots; ++i) Kind::Find(cache, 40000.0 + 1000.0 * i, scratch);
  TypeParam expected;
  Kind::Fill(expected, 96000.0);
  const TypeParam& got = Kind::Find(cache, 96000.0, scratch);
  EXPECT_EQ(&got, &scratch);
  EXPECT_TRUE(Kind::Same(got, expected));
  EXPECT_NE(&Kind::Find(cache, 41000.0, scratch), &scratch);

  static RateTableCache<TypeParam> empty;
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 0.0, -48000.0};
  for (double fs : odd) EXPECT_EQ(&Kind::Find(empty, fs, scratch), &scratch) << fs;
  for (int i = 0; i < kRateTableSlots; ++i) EXPECT_EQ(empty.state[i].load(), kRateSlotFree);
}

}  // namespace
}  // namespace kestin
