#include "ui/snap_editor_size.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SnapEditorSize, Table) {
  const struct {
    int64_t pixels;
    double scale;
    int minimum;
    int expected;
  } rows[] = {
      {1502, 1.5, 800, 1501},  // 1,001 logical pixels
      {1000, 1.5, 800, 1200},  // 667 is below the minimum
      {700, 1.0, 800, 800},
      {20000, 1.0, 800, 16384},
      {1280, 1.0, 800, 1280},
      {1281, 2.0, 450, 1280},
      {450, 1.0, 450, 450},
      {0, 1.0, 450, 450},
      {40000, 2.0, 800, 32768},
      {1001, 1.25, 800, 1001},
      {1000, 1.25, 800, 1000},
      // Lengths from extreme rectangles: no 32-bit overflow of pixels + 1 or of the products.
      {INT32_MAX, 1.0, 800, 16384},
      {int64_t{INT32_MAX} - INT32_MIN, 1.0, 800, 16384},
      {int64_t{INT32_MIN} - INT32_MAX, 1.0, 450, 450},
      {-1, 1.0, 450, 450},
      {INT32_MAX, 2.0, 800, 32768},
      {1280, 0.0, 800, 1280},  // a scale that is not positive counts as 1
  };
  for (const auto& r : rows) {
    EXPECT_EQ(kestin::SnapEditorSize(r.pixels, r.scale, r.minimum), r.expected)
        << r.pixels << " at " << r.scale << " min " << r.minimum;
  }
}

}  // namespace
