#pragma once
// Test-only allocation counter: the global operator new counts while armed.
// Counts only the allocations of the thread that armed it; that thread disarms it too.
#include <cstddef>

namespace kestin::test {

void ArmAllocationCounter();
// Disarms and returns the number of allocations since ArmAllocationCounter.
std::size_t DisarmAllocationCounter();

// Bytes while armed on one thread (one thread at a time): what was asked for, and what of it is
// still held when disarmed (not freed in between). At most kMaxTrackedBlocks blocks are followed;
// more count as still held.
inline constexpr std::size_t kMaxTrackedBlocks = 1 << 16;
struct TrackedBytes {
  std::size_t allocated = 0;
  std::size_t kept = 0;
  std::size_t blocks = 0;
};
void ArmByteTracker();
TrackedBytes DisarmByteTracker();

// Counts allocations made while alive.
class AllocationScope {
 public:
  AllocationScope() { ArmAllocationCounter(); }
  ~AllocationScope() {
    if (!taken_) DisarmAllocationCounter();
  }
  std::size_t Take() {
    taken_ = true;
    return DisarmAllocationCounter();
  }
  AllocationScope(const AllocationScope&) = delete;
  AllocationScope& operator=(const AllocationScope&) = delete;

 private:
  bool taken_ = false;
};

}  // namespace kestin::test
