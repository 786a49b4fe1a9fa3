#pragma once
// Test helpers: PNG output of pixel buffers, comparisons with a tolerance, hashes.

#include <cstdint>
#include <string>

#include "framework/graphics/bitmap.h"

namespace kestin::graphics::test {

// Folder for the PNG files the tests write (KESTIN_TEST_OUTPUT, else ./graphics_out).
std::string OutputFolder();
// Writes straight-alpha RGBA; returns false on failure.
bool WritePng(const std::string& path, const Bitmap& b);
bool WritePng(const std::string& path, const AlphaBitmap& b);

struct Difference {
  int largest = 0;          // largest difference of any channel, 0..255
  double shareAbove = 0.0;  // share of pixels whose largest channel difference exceeds the limit
  int pixelsAbove = 0;
  int worstX = 0, worstY = 0;  // where the largest difference is
};
Difference Compare(const Bitmap& a, const Bitmap& b, int limit);  // same sizes
// Red where the channels differ (brighter for larger differences), grey of b elsewhere.
Bitmap DiffImage(const Bitmap& a, const Bitmap& b);

// Each pixel as a k x k block, for looking at details.
Bitmap Upscale(const Bitmap& b, int k);

// 64-bit FNV-1a over the pixel words in little-endian byte order.
uint64_t HashPixels(const Bitmap& b);

}  // namespace kestin::graphics::test
