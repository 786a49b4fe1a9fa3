// The host's proposed editor sizes as Kestin EQ's CLAP size adjustment answers them.
#include <gtest/gtest.h>

#include "clap/kestin_clap.h"

namespace {

TEST(ClapAdjustSize, Table) {
  const struct {
    std::uint32_t w, h;
    double scale;
    std::uint32_t ew, eh;
  } rows[] = {
      {5000, 5000, 1.0, 5000, 5000},
      {100, 100, 1.0, 800, 450},
      {4000000, 4000000, 1.0, 16384, 16384},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 1.0, 16384, 16384},  // unsigned: no wrap to a small size
      {1280, 720, 1.0, 1280, 720},
      {1502, 1000, 1.5, 1501, 1000},
      {1000, 600, 1.5, 1200, 675},  // below the minimum in logical pixels
      {0, 0, 2.0, 1600, 900},
  };
  for (const auto& r : rows) {
    std::uint32_t w = r.w, h = r.h;
    kestin::clap::KestinClap::AdjustSize(w, h, r.scale, 800, 450);
    EXPECT_EQ(w, r.ew) << r.w << "x" << r.h << " at " << r.scale;
    EXPECT_EQ(h, r.eh) << r.w << "x" << r.h << " at " << r.scale;
  }
}

}  // namespace
