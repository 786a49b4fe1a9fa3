#pragma once
// A growable byte buffer: what state hooks write into and read from, and what presets are kept
// as. Capacity grows at least geometrically, in whole steps (4,096 bytes unless told), so
// appending a large state in small pieces stays linear.
// Not shared between threads; allocates, so UI threads only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kestin::framework {

class ByteChunk {
 public:
  static constexpr size_t kDefaultGrowthStep = 4096;

  explicit ByteChunk(size_t growthStep = kDefaultGrowthStep)
      : growthStep_(growthStep == 0 ? 1 : growthStep) {}
  // Takes the bytes over without copying them (later growth in the given steps).
  ByteChunk(std::vector<uint8_t>&& bytes, size_t growthStep)
      : growthStep_(growthStep == 0 ? 1 : growthStep), bytes_(std::move(bytes)) {}

  size_t Size() const { return bytes_.size(); }
  bool Empty() const { return bytes_.empty(); }
  const uint8_t* Data() const { return bytes_.data(); }
  uint8_t* Data() { return bytes_.data(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // Appends size bytes; returns the new size.
  size_t PutBytes(const void* data, size_t size) {
    if (size == 0) return bytes_.size();
    Reserve(bytes_.size() + size);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return bytes_.size();
  }
  size_t PutChunk(const ByteChunk& other) { return PutBytes(other.Data(), other.Size()); }

  // Copies size bytes from position start into out. Returns the position after them, or -1 when
  // fewer remain (out untouched).
  int64_t GetBytes(void* out, size_t size, int64_t start) const {
    if (start < 0 || static_cast<uint64_t>(start) > bytes_.size() ||
        size > bytes_.size() - static_cast<size_t>(start))
      return -1;
    if (size > 0) std::memcpy(out, bytes_.data() + start, size);
    return start + static_cast<int64_t>(size);
  }

  void Resize(size_t size) {
    Reserve(size);
    bytes_.resize(size);
  }
  void Clear() { bytes_.clear(); }

 private:
  void Reserve(size_t needed) {
    if (needed <= bytes_.capacity()) return;
    const size_t wanted = std::max(needed, bytes_.capacity() + bytes_.capacity() / 2);
    bytes_.reserve((wanted + growthStep_ - 1) / growthStep_ * growthStep_);
  }

  size_t growthStep_;
  std::vector<uint8_t> bytes_;
};

}  // namespace kestin::framework
