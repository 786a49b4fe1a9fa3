// A snapshot puts back exactly the pixels it took, and only inside the canvas's clip bounds.
#include "framework/graphics/pixel_snapshot.h"

#include <gtest/gtest.h>

#include <random>

namespace kestin::graphics {
namespace {

TEST(PixelSnapshot, PutsBackWhatItTookWithinTheClip) {
  Bitmap b(40, 30);
  std::mt19937 rng(1);
  for (uint32_t& p : b.pixels) p = rng();
  const Bitmap original = b;
  Canvas c(b);
  PixelSnapshot s;
  EXPECT_FALSE(s.Holds());
  s.Take(c, {5, 4, 30, 20});
  ASSERT_TRUE(s.Holds());
  EXPECT_EQ(s.Bounds(), (IntRect{5, 4, 30, 20}));

  // Everything changes; the snapshot comes back inside a clip that cuts it.
  c.Clear(0xFF102030u);
  c.ClipRect(10, 0, 40, 12);
  s.Put(c);
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const bool back = x >= 10 && x < 30 && y >= 4 && y < 12;
      EXPECT_EQ(b.At(x, y), back ? original.At(x, y) : 0xFF102030u) << x << "," << y;
    }
  }

  // A rectangle partly outside the buffer is cut to it; a dropped snapshot puts nothing.
  s.Take(c, {-5, 25, 10, 40});
  EXPECT_EQ(s.Bounds(), (IntRect{0, 25, 10, 30}));
  s.Drop();
  EXPECT_FALSE(s.Holds());
  c.ResetClip();
  const Bitmap before = b;
  s.Put(c);
  EXPECT_EQ(b.pixels, before.pixels);
}

}  // namespace
}  // namespace kestin::graphics
