/*
 * Replaces the global operator new and delete, so that a test can count the allocations made in a
 * stretch of code, or total the bytes it requested and has not freed. The operators all go through
 * a plain or an aligned pair of helpers, which do the bookkeeping around the C heap. Counting and
 * byte tracking are separate switches, each armed and disarmed on the thread under test. The byte
 * totals are shared globals, so only one thread may track at a time.
 */
#include "tests/support/alloc_counter.h"

#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace {
// Per thread: a second thread in a test (a UI thread, another engine) must not count against the
// thread under test. Plain thread-locals: only the owning thread reads or writes them.
thread_local bool tArmed = false;
thread_local std::size_t tCount = 0;

void CountIfArmed() {
  if (tArmed) ++tCount;
}

// The byte tracker's table: written only by the one thread that armed it.
struct Block {
  void* p;
  std::size_t size;
};
// A fixed array, because a growing container would call operator new again from inside Track.
Block gBlocks[kestin::test::kMaxTrackedBlocks];
std::size_t gBlockCount = 0;
std::size_t gAllocated = 0;
std::size_t gUnfollowed = 0;  // bytes of blocks beyond the table
thread_local bool tTracking = false;

void Track(void* p, std::size_t size) {
  if (!tTracking) return;
  gAllocated += size;
  if (gBlockCount < kestin::test::kMaxTrackedBlocks)
    gBlocks[gBlockCount++] = Block{p, size};
  else
    gUnfollowed += size;
}

void Untrack(void* p) {
  if (!tTracking || p == nullptr) return;
  // Searches from the newest entry back. Clearing the entry keeps a later block at the same
  // address from matching it, and its zero size drops it from the kept total.
  for (std::size_t i = gBlockCount; i-- > 0;)
    if (gBlocks[i].p == p) {
      gBlocks[i].p = nullptr;
      gBlocks[i].size = 0;
      return;
    }
}

void* CountedAlloc(std::size_t size) {
  CountIfArmed();
  // operator new must return a non-null pointer even for zero bytes, which malloc does not
  // promise.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  Track(p, size);
  return p;
}

void Free(void* p) noexcept {
  Untrack(p);
  std::free(p);
}
}  // namespace

namespace kestin::test {
void ArmAllocationCounter() {
  tCount = 0;
  tArmed = true;
}
std::size_t DisarmAllocationCounter() {
  tArmed = false;
  return tCount;
}
void ArmByteTracker() {
  gBlockCount = 0;
  gAllocated = 0;
  gUnfollowed = 0;
  tTracking = true;
}
TrackedBytes DisarmByteTracker() {
  tTracking = false;
  TrackedBytes t;
  t.allocated = gAllocated;
  t.blocks = gBlockCount;
  t.kept = gUnfollowed;
  // Freed entries add 0 here. After blocks of 100 and 40 bytes with the first one freed, allocated
  // is 140, blocks 2 and kept 40.
  for (std::size_t i = 0; i < gBlockCount; ++i) t.kept += gBlocks[i].size;
  return t;
}
}  // namespace kestin::test

void* operator new(std::size_t size) {
  return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
  return CountedAlloc(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the program, so a failed allocation becomes
  // null here.
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  Free(p);
}
void operator delete[](void* p) noexcept {
  Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Free(p);
}

// Over-aligned allocations count as well; they are freed by the matching aligned delete.
namespace {
void* CountedAlignedAlloc(std::size_t size, std::align_val_t alignment) {
  CountIfArmed();
  const std::size_t a = static_cast<std::size_t>(alignment);
  // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 64 become (20
  // + 63) / 64 * 64 = 64. Track still records the 20 requested.
  const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
#ifdef _WIN32
  void* p = _aligned_malloc(rounded, a);
#else
  void* p = std::aligned_alloc(a, rounded);
#endif
  if (!p) throw std::bad_alloc();
  Track(p, size);
  return p;
}
void AlignedFree(void* p) noexcept {
  Untrack(p);
#ifdef _WIN32
  _aligned_free(p);
#else
  std::free(p);
#endif
}
}  // namespace

void* operator new(std::size_t size, std::align_val_t a) {
  return CountedAlignedAlloc(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return CountedAlignedAlloc(size, a);
}
void operator delete(void* p, std::align_val_t) noexcept {
  AlignedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  AlignedFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  AlignedFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  AlignedFree(p);
}
