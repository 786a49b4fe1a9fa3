#pragma once
// Test helper: builds chunk bytes field by field, independently of the writers under test.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestin::test {

struct ChunkBytes {
  std::vector<uint8_t> bytes;

  ChunkBytes& Text(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  ChunkBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ChunkBytes& F64(double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  ChunkBytes& Raw(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  // A sub-chunk: tag, payload length, payload.
  ChunkBytes& Sub(std::string_view tag, const ChunkBytes& payload) {
    Text(tag).U32(static_cast<uint32_t>(payload.bytes.size()));
    return Raw(payload.bytes);
  }
  size_t size() const { return bytes.size(); }
};

// A value list payload from (index, value) pairs.
inline ChunkBytes ValueList(const std::vector<std::pair<uint32_t, double>>& entries) {
  ChunkBytes b;
  b.U32(static_cast<uint32_t>(entries.size()));
  for (const auto& [index, value] : entries) b.U32(index).F64(value);
  return b;
}

// "KSEQ", version, body length, body.
inline ChunkBytes StateChunkOf(const ChunkBytes& body, uint32_t version = 1) {
  ChunkBytes b;
  b.Text("KSEQ").U32(version).U32(static_cast<uint32_t>(body.size()));
  return b.Raw(body.bytes);
}

}  // namespace kestin::test
