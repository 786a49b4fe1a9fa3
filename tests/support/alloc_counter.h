#pragma once
// Test-only allocation counter: the global operator new counts while armed.
// Counts only the allocations of the thread that armed it; that thread disarms it too.
#include <cstddef>

namespace kestin::test {

void ArmAllocationCounter();
// Disarms and returns the number of allocations since ArmAllocationCounter.
std::size_t DisarmAllocationCounter();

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
