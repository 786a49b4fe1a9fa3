// Tiles drawn inside a path give the pixels of clipping to the path without anti-aliasing and
// drawing each copy: random areas under random traces, with and without an anti-aliased clip
// around them, under a scale and translation.
#include <gtest/gtest.h>

#include <random>

#include "framework/graphics/canvas.h"

namespace kestin::graphics {
namespace {

TEST(CanvasTiles, EqualAClipWithoutAntiAliasingAndTheCopies) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 60; ++round) {
    const int w = 40 + static_cast<int>(rng() % 300), h = 30 + static_cast<int>(rng() % 120);
    Bitmap tile(16 + static_cast<int>(rng() % 60), h);
    for (int y = 0; y < tile.height; ++y) {
      for (int x = 0; x < tile.width; ++x) {
        const uint32_t a = rng() % 256;
        const uint32_t c = a == 0 ? 0 : rng() % (a + 1);
        tile.Row(y)[x] = (a << 24) | (c << 16) | ((c / 2) << 8) | (c / 3);
      }
    }
    Bitmap background(w + 20, h + 20);
    for (uint32_t& p : background.pixels) p = 0xFF000000u | (rng() & 0xFFFFFFu);
    const double scale = round % 3 == 0 ? 1.0 : (round % 3 == 1 ? 1.5 : 2.0);
    // An area under a trace, in user coordinates.
    Path area;
    const double left = 2.0, right = (w - 4) / scale, bottom = (h - 2) / scale;
    area.MoveTo(left, bottom * unit(rng));
    for (double x = left + 0.7; x < right; x += 0.3 + 3.0 * unit(rng))
      area.LineTo(x, bottom * unit(rng));
    area.LineTo(right, bottom);
    area.LineTo(left, bottom);
    area.Close();
    const int x0 = 3 + static_cast<int>(rng() % 5), y0 = static_cast<int>(rng() % 6);
    const int count = (w + tile.width - 1) / tile.width;
    const bool outerClip = round % 2 == 1;

    Bitmap want = background, got = background;
    for (int pass = 0; pass < 2; ++pass) {
      Canvas c(pass == 0 ? want : got);
      c.Scale(scale, scale);
      if (outerClip) c.ClipRect(1.3, 0.7, right - 2.1, bottom - 1.6);
      if (pass == 0) {
        c.Save();
        c.ClipPath(area, FillRule::kNonZero, false);
        c.ResetMatrix();
        for (int k = 0; k < count; ++k) c.DrawImage(tile, x0 + k * tile.width, y0);
        c.Restore();
      } else {
        c.DrawTilesInPath(area, FillRule::kNonZero, tile, x0, y0, count);
      }
    }
    ASSERT_EQ(want.pixels, got.pixels) << "round " << round;
  }
}

}  // namespace
}  // namespace kestin::graphics
