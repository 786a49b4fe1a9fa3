#pragma once
// The analyzer settings word: eight bytes handled as one 64-bit value by its shared owner.
// Plain value, any thread.
#include <cstdint>

namespace kestin {

struct AnalyzerSettings {
  uint8_t speed = 2;      // 0..3: "Very slow", "Slow", "Medium", "Fast"
  uint8_t tilt = 2;       // 0..4: 0, 1.5, 3, 4.5, 6 dB/oct
  uint8_t range = 1;      // 0..2: 60, 90, 120 dB
  uint8_t pre = 1;        // input trace shown
  uint8_t post = 1;       // output trace shown
  uint8_t sidechain = 1;  // side-chain trace shown
  uint8_t peakHold = 0;
  uint8_t freeze = 0;  // never stored
  bool operator==(const AnalyzerSettings&) const = default;
};
static_assert(sizeof(AnalyzerSettings) == 8, "the analyzer settings are one 64-bit word");

}  // namespace kestin
