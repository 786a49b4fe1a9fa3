#pragma once
// Pixel buffers: premultiplied 32-bit ARGB images and 8-bit alpha images.
// Owned by one thread at a time; allocate when created or resized.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestin::graphics {

struct IntRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
  IntRect Intersect(const IntRect& o) const {
    IntRect r{left > o.left ? left : o.left, top > o.top ? top : o.top,
              right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
    if (r.Empty()) r = {};
    return r;
  }
  bool operator==(const IntRect&) const = default;
};

// Premultiplied ARGB words (0xAARRGGBB), row after row, no padding.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Bitmap() = default;
  Bitmap(int w, int h) { Resize(w, h); }
  void Resize(int w, int h) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign(static_cast<std::size_t>(width) * height, 0u);
  }
  uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const uint32_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// 8-bit coverage or alpha, row after row.
struct AlphaBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  AlphaBitmap() = default;
  AlphaBitmap(int w, int h) { Resize(w, h); }
  void Resize(int w, int h) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
  }
  uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

}  // namespace kestin::graphics
