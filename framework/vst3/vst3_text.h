#pragma once
// Text helpers of the VST3 wrapper: UTF-8 into the format's fixed UTF-16 arrays and fixed
// 8-bit arrays, truncated to their size with a terminating zero, and the format's UTF-16 back
// into UTF-8. Any thread; only Utf16ToUtf8 allocates.
#include <cstddef>
#include <string>

#include "sdk/vst3/base.h"

namespace kestin::framework::vst3 {

// UTF-8 text into at most size-1 UTF-16 units (characters beyond the basic plane become '?').
void CopyUtf8ToUtf16(const char* text, kestin::vst3::char16* out, std::size_t size);
// UTF-16 (at most maxUnits units, up to a zero) into UTF-8; each unit is taken as one character,
// so a surrogate half becomes three bytes of its own.
std::string Utf16ToUtf8(const kestin::vst3::char16* text, std::size_t maxUnits);
// Bytes into at most size-1 chars, the rest of the array zero.
void CopyText(const char* text, char* out, std::size_t size);

}  // namespace kestin::framework::vst3
