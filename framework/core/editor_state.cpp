/*
 * Packs an EditorState into a byte chunk and reads it back; both directions depend on the same
 * field order and byte helpers.
 */
#include "framework/core/editor_state.h"

#include <bit>

namespace kestin::framework {
namespace {

// Shifts fix the byte order whatever the machine uses: 800 (0x320) is stored as 0x20, 0x03, 0x00,
// 0x00.
void PutU32(ByteChunk& chunk, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  chunk.PutBytes(bytes, 4);
}

uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened before its shift, because p[3] << 24 as a promoted int could reach the
  // sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void SerializeEditorState(const EditorState& state, ByteChunk& chunk) {
  PutU32(chunk, static_cast<uint32_t>(state.width));
  PutU32(chunk, static_cast<uint32_t>(state.height));
  PutU32(chunk, std::bit_cast<uint32_t>(state.scale));
}

int64_t UnserializeEditorState(const ByteChunk& chunk, int64_t start, EditorState& state) {
  uint8_t bytes[kEditorStateBytes];
  const int64_t end = chunk.GetBytes(bytes, sizeof(bytes), start);
  if (end < 0) return -1;
  state.width = static_cast<int32_t>(GetU32(bytes));
  state.height = static_cast<int32_t>(GetU32(bytes + 4));
  state.scale = std::bit_cast<float>(GetU32(bytes + 8));
  return end;
}

}  // namespace kestin::framework
