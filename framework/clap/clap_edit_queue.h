#pragma once
// Editor edits on their way to the host: the UI thread pushes gesture begin, value and gesture
// end records; the audio thread's process (or a flush, never at the same time) pops them into
// the host's output events. Single producer, single consumer, fixed capacity; neither side
// allocates or locks. When full, further edits are dropped (the parameter values themselves are
// already stored; only the host's view of the gesture lags).
#include <atomic>
#include <cstdint>

namespace kestin::framework {

struct ClapEdit {
  enum Kind : std::uint16_t { kBegin = 0, kValue = 1, kEnd = 2 };
  Kind kind = kValue;
  std::uint32_t paramId = 0;
  double value = 0.0;  // kValue: in the CLAP exchange form
};

class ClapEditQueue {
 public:
  static constexpr std::uint32_t kCapacity = 1024;  // a power of two

  bool Push(const ClapEdit& edit) {
    const std::uint32_t w = write_.load(std::memory_order_relaxed);
    if (w - read_.load(std::memory_order_acquire) >= kCapacity) return false;
    slots_[w & (kCapacity - 1)] = edit;
    write_.store(w + 1, std::memory_order_release);
    return true;
  }
  // The oldest edit into out; false when empty.
  bool Peek(ClapEdit& out) const {
    const std::uint32_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) return false;
    out = slots_[r & (kCapacity - 1)];
    return true;
  }
  void Pop() { read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
  bool Empty() const {
    return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
  }

 private:
  ClapEdit slots_[kCapacity];
  std::atomic<std::uint32_t> write_{0};
  std::atomic<std::uint32_t> read_{0};
};

}  // namespace kestin::framework
