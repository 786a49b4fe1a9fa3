#pragma once
// The editor state the framework saves and restores: {width, height, scale}, serialised as
// 12 little-endian bytes (32-bit width, 32-bit height, 32-bit float scale).
// Plain value; the chunk functions allocate, so UI threads only.
#include <cstdint>

#include "framework/core/byte_chunk.h"

namespace kestin::framework {

struct EditorState {
  int32_t width = 0;   // logical pixels
  int32_t height = 0;  // logical pixels
  float scale = 1.0f;  // draw scale
  bool operator==(const EditorState&) const = default;
};

inline constexpr int kEditorStateBytes = 12;

// Appends the 12 bytes.
void SerializeEditorState(const EditorState& state, ByteChunk& chunk);

// Reads 12 bytes from start. Returns the position after them, or -1 (state untouched).
int64_t UnserializeEditorState(const ByteChunk& chunk, int64_t start, EditorState& state);

}  // namespace kestin::framework
