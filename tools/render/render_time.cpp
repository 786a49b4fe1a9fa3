/*
 * Turns decimal text into whole seconds plus nanoseconds, then into a sample index, in integer
 * arithmetic throughout. The parser's limits keep the products in FrameAt within 64 bits.
 */
#include "tools/render/render_time.h"

namespace kestin::tools {

bool ParseRenderTime(std::string_view text, RenderTime& time) {
  RenderTime parsed;
  size_t i = 0;
  bool anyDigit = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    parsed.wholeSeconds = parsed.wholeSeconds * 10 + static_cast<uint64_t>(text[i] - '0');
    // Checked after each digit, so the sum cannot overflow however long the text is.
    if (parsed.wholeSeconds > kMaxWholeSeconds) return false;
    anyDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    uint32_t scale = 100000000;  // the first decimal is worth 10^8 ns
    int decimals = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (++decimals > kMaxDecimals) return false;
      parsed.nanoseconds += static_cast<uint32_t>(text[i] - '0') * scale;
      scale /= 10;
      anyDigit = true;
    }
  }
  // One digit on either side of the point is enough: "5." passes, "." and "1.5s" do not.
  if (!anyDigit || i != text.size()) return false;
  time = parsed;
  return true;
}

uint64_t FrameAt(const RenderTime& time, uint32_t sampleRate) {
  constexpr uint64_t kNanosecondsPerSecond = 1000000000;
  // nanoseconds x rate stays below 2^63 for any 32-bit rate.
  const uint64_t fraction = static_cast<uint64_t>(time.nanoseconds) * sampleRate;
  // 1.25 s at 44100 Hz: 44100 + (250000000 x 44100 + 500000000) / 1000000000 = 44100 + 11025 =
  // 55125.
  return time.wholeSeconds * sampleRate +
         (fraction + kNanosecondsPerSecond / 2) / kNanosecondsPerSecond;
}

}  // namespace kestin::tools
