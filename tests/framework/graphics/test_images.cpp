/*
 * Writes test bitmaps as PNG files and compares, enlarges and hashes them. Pixels are
 * premultiplied, with alpha in the top byte; the comparison and the hash work on those stored
 * bytes, and just the colour PNG writer converts them back to plain colour.
 */
#include "tests/framework/graphics/test_images.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/framework/graphics/stb_write_impl.h"

namespace kestin::graphics::test {

std::string OutputFolder() {
  const char* env = std::getenv("KESTIN_TEST_OUTPUT");
  std::string dir = env && *env ? env : "graphics_out";
  std::error_code ec;
  // The error code form does not throw; a folder that could not be made shows up later, when
  // WritePng returns false.
  std::filesystem::create_directories(dir, ec);
  return dir;
}

bool WritePng(const std::string& path, const Bitmap& b) {
  std::vector<unsigned char> rgba(static_cast<size_t>(b.width) * b.height * 4);
  for (size_t i = 0; i < b.pixels.size(); ++i) {
    const uint32_t p = b.pixels[i];
    const uint32_t a = p >> 24;
    // Undoes the premultiplication with rounding: channel 64 at alpha 128 gives (16320 + 64) / 128
    // = 128. Alpha 0 gives 0, avoiding a division by zero, and 255 caps a channel above its alpha.
    auto un = [a](uint32_t c) {
      return static_cast<unsigned char>(a == 0 ? 0
                                               : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    rgba[i * 4 + 0] = un((p >> 16) & 0xFF);
    rgba[i * 4 + 1] = un((p >> 8) & 0xFF);
    rgba[i * 4 + 2] = un(p & 0xFF);
    rgba[i * 4 + 3] = static_cast<unsigned char>(a);
  }
  return stbi_write_png(path.c_str(), b.width, b.height, 4, rgba.data(), b.width * 4) != 0;
}

bool WritePng(const std::string& path, const AlphaBitmap& b) {
  return stbi_write_png(path.c_str(), b.width, b.height, 1, b.pixels.data(), b.width) != 0;
}

Difference Compare(const Bitmap& a, const Bitmap& b, int limit) {
  Difference d;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int x = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
      const int y = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
      worst = std::max(worst, std::abs(x - y));
    }
    // Strictly greater, so the first of several equally bad pixels is the one reported.
    if (worst > d.largest) {
      d.largest = worst;
      d.worstX = static_cast<int>(i % a.width);
      d.worstY = static_cast<int>(i / a.width);
    }
    if (worst > limit) ++d.pixelsAbove;
  }
  d.shareAbove = a.pixels.empty() ? 0.0 : static_cast<double>(d.pixelsAbove) / a.pixels.size();
  return d;
}

// b must have at least as many pixels as a.
Bitmap DiffImage(const Bitmap& a, const Bitmap& b) {
  Bitmap out(a.width, a.height);
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      worst = std::max(worst, std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                       static_cast<int>((b.pixels[i] >> shift) & 0xFF)));
    }
    const uint32_t p = b.pixels[i];
    // Dividing the sum of three channels by 6 gives half the average, so white becomes 127 and the
    // red marks stand out.
    const uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 6;
    if (worst == 0) {
      out.pixels[i] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    } else {
      // Even a difference of 1 shows, as red 100; from 40 on it is full red.
      const uint32_t r = static_cast<uint32_t>(std::min(255, 96 + worst * 4));
      out.pixels[i] = 0xFF000000u | (r << 16);
    }
  }
  return out;
}

Bitmap Upscale(const Bitmap& b, int k) {
  Bitmap out(b.width * k, b.height * k);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.Row(y)[x] = b.At(x / k, y / k);
  }
  return out;
}

uint64_t HashPixels(const Bitmap& b) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : b.pixels) {
    for (int k = 0; k < 4; ++k) {
      // Bytes are taken by shifting, lowest first, so the hash does not depend on the machine's
      // byte order.
      h ^= (p >> (8 * k)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

}  // namespace kestin::graphics::test
