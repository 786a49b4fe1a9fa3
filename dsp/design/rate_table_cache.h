#pragma once
// A lock-free cache of tables that depend on the sample rate alone, shared by every thread that
// designs filters. Slots are claimed by compare-and-swap and published by a release store, and
// never released; a reader takes a slot only once it is ready. Any thread, at the same time;
// no allocation (a cache is constant-initialised storage).
#include <atomic>
#include <cstdint>

namespace kestin {

inline constexpr int kRateTableSlots = 8;

inline constexpr int32_t kRateSlotFree = 0;
inline constexpr int32_t kRateSlotFilling = 1;
inline constexpr int32_t kRateSlotReady = 2;

// Table: a record with a double sampleRate member, filled by a function (Table&, double fs).
template <typename Table>
struct RateTableCache {
  std::atomic<int32_t> state[kRateTableSlots] = {};
  Table tables[kRateTableSlots];
};

// The cached table for fs, filled into a free slot on first use; scratch filled privately when
// no slot is free or fs is no rate a real stream has (non-finite, not positive), which would
// hold a slot for nothing.
template <typename Table>
const Table& FindRateTable(RateTableCache<Table>& cache, double fs, Table& scratch,
                           void (*fill)(Table&, double)) {
  if (!(fs > 0.0 && fs < 1e9)) {
    fill(scratch, fs);
    return scratch;
  }
  for (int i = 0; i < kRateTableSlots; ++i) {
    int32_t s = cache.state[i].load(std::memory_order_acquire);
    if (s == kRateSlotReady) {
      if (cache.tables[i].sampleRate == fs) return cache.tables[i];
      continue;
    }
    if (s == kRateSlotFree &&
        cache.state[i].compare_exchange_strong(s, kRateSlotFilling, std::memory_order_acquire,
                                               std::memory_order_acquire)) {
      fill(cache.tables[i], fs);
      cache.state[i].store(kRateSlotReady, std::memory_order_release);
      return cache.tables[i];
    }
  }
  fill(scratch, fs);
  return scratch;
}

}  // namespace kestin
