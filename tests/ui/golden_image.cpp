/*
 * Compares a rendered bitmap with a stored PNG, or rewrites that PNG when the update flag is set.
 * ExpectGolden checks the flag first, then decodes the reference, requires equal dimensions and
 * lets Compare count the pixels over the limit. Beyond the allowed share it saves two images and
 * records a non-fatal failure.
 */
#include "tests/ui/golden_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/graphics/png_image.h"
#include "tests/framework/graphics/test_images.h"

#ifndef KESTIN_UI_GOLDEN_DIR
#error "the build names the suite's golden folder"
#endif

namespace kestin::ui::test {

bool UpdateGoldenRequested(const char* flag) {
  return flag != nullptr && std::strcmp(flag, "1") == 0;
}

bool UpdateGoldenRequested() {
  return UpdateGoldenRequested(std::getenv("KESTIN_UPDATE_GOLDEN"));
}

void ExpectGolden(const graphics::Bitmap& actual, const std::string& name,
                  GoldenTolerance tolerance) {
  const std::string golden = std::string(KESTIN_UI_GOLDEN_DIR) + "/" + name + ".png";
  // The macros return from this function only, so the calling test goes on after a failure or a
  // skip.
  if (UpdateGoldenRequested()) {
    ASSERT_TRUE(graphics::test::WritePng(golden, actual)) << golden;
    GTEST_SKIP() << "wrote " << golden;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden image " << golden;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  graphics::Bitmap expected;
  ASSERT_TRUE(graphics::DecodePng(bytes.data(), bytes.size(), expected)) << golden;
  ASSERT_EQ(expected.width, actual.width) << name;
  ASSERT_EQ(expected.height, actual.height) << name;
  const graphics::test::Difference d =
      graphics::test::Compare(actual, expected, tolerance.channelLimit);
  // With an offShare of 0.0005, a 1280 x 720 frame may have 460 of its 921,600 pixels off.
  if (d.shareAbove <= tolerance.offShare) return;
  const std::string out = graphics::test::OutputFolder() + "/" + name;
  graphics::test::WritePng(out + "_actual.png", actual);
  graphics::test::WritePng(out + "_diff.png", graphics::test::DiffImage(actual, expected));
  ADD_FAILURE() << name << ": " << d.pixelsAbove << " pixels differ by more than "
                << tolerance.channelLimit << " (largest " << d.largest << " at " << d.worstX << ", "
                << d.worstY << "); see " << out << "_actual.png and " << out << "_diff.png";
}

}  // namespace kestin::ui::test
