#include "tests/support/alloc_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bounded_wait.h"

namespace {

// Clang may remove a new/delete pair whose memory nothing reads; publishing the pointer keeps
// the allocation observable.
template <typename T>
void Escape(T* p) {
  asm volatile("" : : "g"(p) : "memory");
}

TEST(AllocationCounter, CountsTheArmingThreadOnly) {
  std::atomic<bool> stop{false};
  std::atomic<long> otherAllocations{0};
  // A busy second thread, as a UI thread beside the audio thread would be.
  std::thread other([&] {
    while (!stop.load()) {
      auto p = std::make_unique<std::vector<int>>(64);
      otherAllocations.fetch_add(1);
    }
  });
  // The other thread's allocations are waited for (up to the generous limit), not assumed.
  const auto yield = [] { std::this_thread::yield(); };
  const bool started = kestin::test::WaitUntil([&] { return otherAllocations.load() >= 10; },
                                               "the other thread never allocated", yield);
  EXPECT_TRUE(started);

  // Made before the count is armed: waiting allocates nothing unless it fails.
  const std::string stalled = "the other thread stopped allocating while the count was armed";
  kestin::test::AllocationScope scope;
  const long before = otherAllocations.load();
  const testing::AssertionResult during = kestin::test::WaitUntil(
      [&] { return otherAllocations.load() >= before + 100; }, stalled, yield);
  EXPECT_EQ(scope.Take(), 0u) << "another thread's allocations were counted";
  EXPECT_TRUE(during);
  stop.store(true);
  other.join();
}

TEST(AllocationCounter, CountsOwnAllocationsWhileArmed) {
  kestin::test::AllocationScope scope;
  auto a = std::make_unique<int>(1);
  auto b = std::make_unique<double[]>(8);
  Escape(a.get());
  Escape(b.get());
  EXPECT_EQ(scope.Take(), 2u);
  auto c = std::make_unique<int>(2);  // after Take: not counted, and nothing breaks
  EXPECT_EQ(*c, 2);
}

}  // namespace
