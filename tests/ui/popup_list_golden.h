#pragma once
// Golden images of the menus and header controls: the pixels of a frame against a PNG in the
// suite's golden folder. On a mismatch the actual image and a diff image are written to the test
// output folder; with KESTIN_UPDATE_GOLDEN set, the golden file is (re)written instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/graphics/bitmap.h"
#include "framework/graphics/png_image.h"
#include "tests/framework/graphics/test_images.h"

namespace kestin::ui::test {

// limit: largest channel difference a pixel may have; share: the part of all pixels allowed
// above it (antialiased edges may move by a unit between compilers).
inline void ExpectGolden(const graphics::Bitmap& actual, const std::string& name, int limit,
                         double share) {
  const std::string golden = std::string(KESTIN_UI_GOLDEN_DIR) + "/" + name + ".png";
  const std::string out = graphics::test::OutputFolder() + "/" + name;
  graphics::test::WritePng(out + "_actual.png", actual);
  if (std::getenv("KESTIN_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(graphics::test::WritePng(golden, actual)) << golden;
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden image " << golden;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  graphics::Bitmap expected;
  ASSERT_TRUE(graphics::DecodePng(bytes.data(), bytes.size(), expected)) << golden;
  ASSERT_EQ(expected.width, actual.width) << name;
  ASSERT_EQ(expected.height, actual.height) << name;
  const graphics::test::Difference d = graphics::test::Compare(actual, expected, limit);
  const bool ok = d.shareAbove <= share;
  if (!ok) graphics::test::WritePng(out + "_diff.png", graphics::test::DiffImage(actual, expected));
  EXPECT_TRUE(ok) << name << ": " << d.pixelsAbove << " pixels differ by more than " << limit
                  << " (largest " << d.largest << " at " << d.worstX << ", " << d.worstY
                  << "); see " << out << "_diff.png";
}

}  // namespace kestin::ui::test
