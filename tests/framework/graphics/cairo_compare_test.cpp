// Our rasterizer against Cairo (an independent rasterizer) on the same scenes, pixel by pixel.
// Linux only: Cairo is a test-only dependency.
#ifdef KESTIN_HAVE_CAIRO

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/framework/graphics/cairo_target.h"
#include "tests/framework/graphics/our_target.h"
#include "tests/framework/graphics/scenes.h"
#include "tests/framework/graphics/test_images.h"

namespace kestin::graphics::test {
namespace {

// Both rasterizers anti-alias by area, but Cairo samples 15 rows per pixel (an edge's
// coverage may be off by up to 1/15, 17 levels) and rounds colours through 16 bits. Where two
// edges cross inside one pixel, summed winding (ours) and samples (Cairo) part further.
// Limits per scene: at most kShare of the pixels differ by more than kLimit in any channel,
// and no channel by more than kLargest.
constexpr int kLargest = 80;
constexpr int kLimit = 18;
constexpr double kShare = 0.002;

class CairoCompare : public ::testing::TestWithParam<size_t> {};

TEST_P(CairoCompare, SamePixelsWithinTolerance) {
  const Scene& scene = AllScenes()[GetParam()];
  Bitmap ours(scene.width, scene.height), theirs(scene.width, scene.height);
  {
    OurTarget t(ours);
    scene.draw(t);
  }
  {
    CairoTarget t(theirs);
    scene.draw(t);
  }
  const Difference d = Compare(ours, theirs, kLimit);
  std::printf("%-12s largest %3d at (%d, %d), share above %d: %.4f%%\n", scene.name.c_str(),
              d.largest, d.worstX, d.worstY, kLimit, d.shareAbove * 100.0);
  const std::string dir = OutputFolder() + "/";
  WritePng(dir + scene.name + "_ours.png", ours);
  WritePng(dir + scene.name + "_cairo.png", theirs);
  const bool ok = d.largest <= kLargest && d.shareAbove <= kShare;
  if (!ok) WritePng(dir + scene.name + "_diff.png", Upscale(DiffImage(ours, theirs), 4));
  EXPECT_LE(d.largest, kLargest) << scene.name;
  EXPECT_LE(d.shareAbove, kShare) << scene.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, CairoCompare, ::testing::Range<size_t>(0, AllScenes().size()),
                         [](const ::testing::TestParamInfo<size_t>& p) {
                           return AllScenes()[p.param].name;
                         });

}  // namespace
}  // namespace kestin::graphics::test

#endif  // KESTIN_HAVE_CAIRO
