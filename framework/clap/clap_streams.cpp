#include "framework/clap/clap_streams.h"

#include <vector>

namespace kestin::framework {

bool WriteAllToStream(const clap_ostream_t* stream, const std::uint8_t* bytes, std::uint64_t size) {
  if (!stream || !stream->write) return size == 0;
  std::uint64_t done = 0;
  while (done < size) {
    const std::uint64_t rest = size - done;
    const std::int64_t n = stream->write(stream, bytes + done, rest);
    if (n < 1 || static_cast<std::uint64_t>(n) > rest) return false;
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool ReadWholeStream(const clap_istream_t* stream, ByteChunk& chunk, std::uint64_t limit) {
  if (!stream || !stream->read) return false;
  // Gathered in a doubling buffer first: the chunk grows in fixed steps, which would copy a
  // large state over and over.
  std::vector<std::uint8_t> bytes;
  std::uint8_t piece[kClapStateReadPiece];
  for (;;) {
    const std::int64_t n = stream->read(stream, piece, sizeof(piece));
    if (n == 0) break;
    if (n < 0 || static_cast<std::uint64_t>(n) > sizeof(piece)) return false;
    if (bytes.size() + static_cast<std::uint64_t>(n) > limit) return false;
    bytes.insert(bytes.end(), piece, piece + n);
  }
  chunk.PutBytes(bytes.data(), bytes.size());
  return true;
}

}  // namespace kestin::framework
