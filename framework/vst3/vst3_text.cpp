/*
 * Converts between UTF-8 and the fixed arrays of the VST3 structures with plain bit operations,
 * one character per step and without reporting malformed input.
 */
#include "framework/vst3/vst3_text.h"

#include <cstring>

namespace kestin::framework::vst3 {

void CopyUtf8ToUtf16(const char* text, kestin::vst3::char16* out, std::size_t size) {
  if (size == 0) return;
  std::size_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p != 0 && n + 1 < size) {
    char32_t cp = *p;
    // The lead byte tells how many continuation bytes to expect. For C3 A9, extra is 1, cp starts
    // as C3 & 1F = 3, and the loop below makes it 3 << 6 | 29 = E9.
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra > 0) cp &= 0x3Fu >> extra;
    ++p;
    // Stopping at the first byte that isn't a continuation keeps a cut-off sequence from running
    // past the terminating zero.
    for (int k = 0; k < extra && (*p & 0xC0) == 0x80; ++k, ++p) cp = (cp << 6) | (*p & 0x3Fu);
    out[n++] = cp > 0xFFFF ? u'?' : static_cast<kestin::vst3::char16>(cp);
  }
  out[n] = 0;
}

std::string Utf16ToUtf8(const kestin::vst3::char16* text, std::size_t maxUnits) {
  std::string out;
  for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
    const char32_t cp = text[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

void CopyText(const char* text, char* out, std::size_t size) {
  if (size == 0) return;
  std::memset(out, 0, size);
  if (text == nullptr) return;
  std::size_t n = std::strlen(text);
  std::memcpy(out, text, n < size - 1 ? n : size - 1);
}

}  // namespace kestin::framework::vst3
