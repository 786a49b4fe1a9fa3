#pragma once
// Moving a state chunk through the host's CLAP streams (main thread; allocates).
#include <cstdint>

#include "framework/core/byte_chunk.h"
#include "sdk/clap/stream.h"

namespace kestin::framework {

// Far above any real state; a stream that never ends stops here instead of exhausting the host.
inline constexpr std::uint64_t kMaxClapStateBytes = 16u * 1024u * 1024u;
inline constexpr std::uint64_t kClapStateReadPiece = 256;

// Writes all bytes with repeated calls on the rest. Each call must report 1 to the bytes still
// to write; any other answer fails at once (the stream may then hold part of the data).
bool WriteAllToStream(const clap_ostream_t* stream, const std::uint8_t* bytes, std::uint64_t size);

// Reads pieces of 256 bytes until a read returns 0, then appends them to chunk. A negative or
// over-reporting read, or more than limit bytes, fails and leaves chunk untouched.
bool ReadWholeStream(const clap_istream_t* stream, ByteChunk& chunk,
                     std::uint64_t limit = kMaxClapStateBytes);

}  // namespace kestin::framework
