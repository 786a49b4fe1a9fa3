// The placement-to-channel rule and the mid/side form, against their definitions.
#include "dsp/placement.h"

#include <gtest/gtest.h>

#include "dsp/mid_side.h"

namespace kestin {
namespace {

TEST(Placement, ChannelsOfEachPlacement) {
  struct Case {
    int32_t placement;
    bool midSide, first, second;
  };
  const Case cases[] = {
      {kPlaceStereo, false, true, true}, {kPlaceLeft, false, true, false},
      {kPlaceRight, false, false, true}, {kPlaceMid, true, true, false},
      {kPlaceSide, true, false, true},
  };
  static_assert(sizeof(cases) / sizeof(cases[0]) == kNumPlacements);
  for (const Case& c : cases) {
    const PlacementChannels ch = ChannelsOf(c.placement);
    EXPECT_EQ(ch.midSide, c.midSide) << c.placement;
    EXPECT_EQ(ch.first, c.first) << c.placement;
    EXPECT_EQ(ch.second, c.second) << c.placement;
    EXPECT_EQ(IsMidSidePlacement(c.placement), c.midSide) << c.placement;
  }
}

// M = (L + R) / 2, S = (L - R) / 2; values chosen so that every step is exact.
TEST(MidSide, EncodeDecodeByDefinition) {
  double l = 0.75, r = -0.25;
  EncodeMidSide(l, r);
  EXPECT_EQ(l, 0.25);
  EXPECT_EQ(r, 0.5);
  DecodeMidSide(l, r);
  EXPECT_EQ(l, 0.75);
  EXPECT_EQ(r, -0.25);

  double a[3] = {1.0, 0.5, -2.0}, b[3] = {1.0, -0.5, 2.0};
  EncodeMidSide(a, b, 3);
  EXPECT_EQ(a[0], 1.0);
  EXPECT_EQ(b[0], 0.0);  // a centred signal has no side
  EXPECT_EQ(a[1], 0.0);
  EXPECT_EQ(b[1], 0.5);  // an anti-phase signal has no mid
  DecodeMidSide(a, b, 3);
  EXPECT_EQ(a[2], -2.0);
  EXPECT_EQ(b[2], 2.0);
}

}  // namespace
}  // namespace kestin
