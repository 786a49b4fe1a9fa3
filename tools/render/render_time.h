#pragma once
// Times into a render ("1.25" seconds) as exact sample positions. One rule for every option
// that names a time: the decimal text is read exactly and the position is the nearest sample,
// halves rounding up. No binary floating point between the text and the sample, so a change
// meant for a block boundary never lands a block late. Tool code: any thread, no allocation.
#include <cstdint>
#include <string_view>

namespace kestin::tools {

// A non-negative time of at most kMaxDecimals decimals, held exactly.
struct RenderTime {
  uint64_t wholeSeconds = 0;
  uint32_t nanoseconds = 0;  // 0 to 999,999,999
};

inline constexpr int kMaxDecimals = 9;
inline constexpr uint64_t kMaxWholeSeconds = 1000000000;  // far beyond any render

// Reads "S", "S.F" or ".F" (digits only, no sign or exponent, at most kMaxDecimals decimals).
bool ParseRenderTime(std::string_view text, RenderTime& time);

// The sample position of a time at a whole-number sample rate: time x rate, rounded to the
// nearest sample, a half rounding up.
uint64_t FrameAt(const RenderTime& time, uint32_t sampleRate);

}  // namespace kestin::tools
