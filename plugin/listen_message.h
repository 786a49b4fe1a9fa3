#pragma once
// The editor-to-plug-in listen message: solo or delta listening of one band, 8 little-endian
// bytes {32-bit mode, 32-bit band} under message tag 1. Plain values, any thread.
#include <array>
#include <cstdint>

namespace kestin {

inline constexpr int kListenMessageTag = 1;
inline constexpr int kListenMessageSize = 8;

enum ListenMode : int32_t { kListenOff = 0, kListenSolo = 1, kListenDelta = 2 };

struct ListenMessage {
  int32_t mode = kListenOff;
  int32_t band = 0;
};

// The message's bytes as the editor sends them.
inline std::array<uint8_t, kListenMessageSize> ListenMessageBytes(const ListenMessage& m) {
  std::array<uint8_t, kListenMessageSize> bytes{};
  const uint32_t words[2] = {static_cast<uint32_t>(m.mode), static_cast<uint32_t>(m.band)};
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < 4; ++i) bytes[4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
  return bytes;
}

}  // namespace kestin
