#pragma once
// Colours: straight 8-bit ARGB for callers, premultiplied 32-bit words (0xAARRGGBB) in buffers.
// Any thread; allocates nothing.

#include <cstdint>

namespace kestin::graphics {

struct Color {
  int a = 255, r = 0, g = 0, b = 0;  // each 0..255, not premultiplied

  static Color FromRgb(uint32_t rgb, int alpha = 255) {
    return {alpha, static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
            static_cast<int>(rgb & 0xFF)};
  }
  bool operator==(const Color&) const = default;
};

// x * y / 255, rounded, for 8-bit x and y.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
  const uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// Every channel of a premultiplied pixel times m / 255.
inline uint32_t MulPixel(uint32_t p, uint32_t m) {
  uint32_t rb = (p & 0x00FF00FFu) * m + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((p >> 8) & 0x00FF00FFu) * m + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Source over destination, both premultiplied.
inline uint32_t Over(uint32_t src, uint32_t dst) {
  return src + MulPixel(dst, 255u - (src >> 24));
}

inline uint32_t Premultiply(int a, int r, int g, int b) {
  const uint32_t ua = static_cast<uint32_t>(a);
  return (ua << 24) | (Mul255(static_cast<uint32_t>(r), ua) << 16) |
         (Mul255(static_cast<uint32_t>(g), ua) << 8) | Mul255(static_cast<uint32_t>(b), ua);
}

inline uint32_t Premultiply(const Color& c) {
  return Premultiply(c.a, c.r, c.g, c.b);
}

}  // namespace kestin::graphics
