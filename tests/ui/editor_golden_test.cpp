// Golden images of the whole first screen offscreen at 1280 x 720 and 800 x 450, display
// scales 1, 1.5 and 2, with every parameter at its default and the meter silent. The golden
// PNGs in tests/ui/golden were looked at before they were committed. Tolerance: a pixel differs
// when a channel differs by more than kChannelLimit; at most kShareLimit of the pixels may.
// On failure the actual frame and a diff image go to the test output folder.
// KESTIN_UPDATE_GOLDEN=1 writes the current frames as the new golden images instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/graphics/png_image.h"
#include "tests/framework/graphics/test_images.h"
#include "tests/ui/editor_fixture.h"
#include "tests/ui/golden_image.h"

namespace kestin::ui {
namespace {

constexpr int kChannelLimit = 4;
constexpr double kShareLimit = 0.0005;

struct GoldenCase {
  int width, height;
  float scale;
};

std::string GoldenName(const GoldenCase& c) {
  return "editor_" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_s" +
         std::to_string(static_cast<int>(c.scale * 10));
}

class EditorGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(EditorGolden, FirstScreenMatches) {
  const GoldenCase c = GetParam();
  test::EditorFixture f(c.scale);
  if (c.width != 1280 || c.height != 720)
    f.window->HostResize(static_cast<int>(c.width * c.scale), static_cast<int>(c.height * c.scale));
  ASSERT_EQ(f.G().Width(), c.width);
  ASSERT_EQ(f.G().Height(), c.height);
  const graphics::Bitmap& actual = f.window->FullFrame();
  ASSERT_EQ(actual.width, static_cast<int>(c.width * c.scale));

  test::ExpectGolden(actual, GoldenName(c), {kChannelLimit, kShareLimit});
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditorGolden,
                         ::testing::Values(GoldenCase{1280, 720, 1.0f}, GoldenCase{1280, 720, 1.5f},
                                           GoldenCase{1280, 720, 2.0f}, GoldenCase{800, 450, 1.0f},
                                           GoldenCase{800, 450, 1.5f}, GoldenCase{800, 450, 2.0f}));

}  // namespace
}  // namespace kestin::ui
