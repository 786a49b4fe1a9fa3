// The vector icons: boxes, placement fills and the chevron's mirror.
#include "ui/text/vector_icons.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui/ui_test_support.h"

namespace kestin::ui {
namespace {

using graphics::Bitmap;
using graphics::Color;
using graphics::Graphics;

const Color kWhite{255, 255, 255, 255};

// The ink of one band-type icon at (x, y) with scale s lies within the box [x0, x1] x [y0, y1]
// (logical units) widened by half the stroke, one pixel of anti-aliasing and the few hundredths
// by which a miter at the join of two flattened curves reaches past the true offset.
void ExpectInside(int type, float s, float bx0, float by0, float bx1, float by1) {
  Graphics g(64, 48);
  const float x = 10, y = 10;
  DrawBandTypeIcon(g, type, x, y, s, kWhite);
  int x0, y0, x1, y1;
  ASSERT_TRUE(test::InkBounds(g.Pixels(), x0, y0, x1, y1)) << type;
  const float pad = 0.9f * s + 1.1f;
  EXPECT_GE(x0, x + bx0 - pad) << type;
  EXPECT_GE(y0, y + by0 - pad) << type;
  EXPECT_LE(x1 + 1, x + bx1 + pad) << type;
  EXPECT_LE(y1 + 1, y + by1 + pad) << type;
}

TEST(VectorIcons, BandTypesStayInTheirBox) {
  for (int type = 0; type < 8; ++type) {
    ExpectInside(type, 1.0f, 1, 2, 23, 13);
    ExpectInside(type, 0.75f, 0, 0, 18, 12);
  }
}

TEST(VectorIcons, UnknownBandTypeDrawsNothing) {
  Graphics g(40, 30);
  DrawBandTypeIcon(g, 8, 5, 5, 1, kWhite);
  DrawBandTypeIcon(g, -1, 5, 5, 1, kWhite);
  EXPECT_TRUE(test::AllClear(g.Pixels()));
}

// Pixel at a logical point of the placement icon drawn at (0, 0) with scale s.
uint32_t PlacementPixel(int placement, float s, float px, float py, uint32_t cutOut) {
  Graphics g(static_cast<int>(26 * s), static_cast<int>(16 * s));
  g.FillRect({255, 0, 0, 0}, {0, 0, 26 * s, 16 * s});
  DrawPlacementIcon(g, placement, 0, 0, s, cutOut);
  return g.Pixels().At(static_cast<int>(px * s), static_cast<int>(py * s));
}

TEST(VectorIcons, PlacementFills) {
  const uint32_t black = 0xFF000000u, gold = graphics::Premultiply(kIconHighlight);
  const uint32_t cut = 0x203040, cutPixel = 0xFF203040u;
  const float s = 4.0f;
  // Logical points: left crescent (5, 7), lens centre (12, 7), right crescent (19, 7).
  struct Case {
    int placement;
    uint32_t left, lens, right;
  };
  const Case cases[] = {
      {0, black, black, black},   // Stereo: two outlines, no fill
      {1, gold, gold, black},     // Left
      {2, black, gold, gold},     // Right
      {3, black, gold, black},    // Mid: the lens only
      {4, gold, cutPixel, gold},  // Side: two crescents around a cut-out lens
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacementPixel(c.placement, s, 5, 7, cut), c.left) << c.placement;
    EXPECT_EQ(PlacementPixel(c.placement, s, 12, 7, cut), c.lens) << c.placement;
    EXPECT_EQ(PlacementPixel(c.placement, s, 19, 7, cut), c.right) << c.placement;
  }
  // Every placement outlines both circles: their leftmost and rightmost points have ink.
  for (int p = 0; p < 5; ++p) {
    EXPECT_NE(PlacementPixel(p, s, 3.5f, 7, cut), black) << p;
    EXPECT_NE(PlacementPixel(p, s, 20.5f, 7, cut), black) << p;
  }
}

TEST(VectorIcons, ChevronUpMirrorsDown) {
  // cy = 20 lies between pixel rows 19 and 20, so row r mirrors to row 39 - r.
  Graphics down(40, 40), up(40, 40);
  DrawChevron(down, 20, 20, 8, 5, false, kWhite, 1.5f);
  DrawChevron(up, 20, 20, 8, 5, true, kWhite, 1.5f);
  int worst = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const int a = static_cast<int>(down.Pixels().At(x, y) >> 24);
      const int b = static_cast<int>(up.Pixels().At(x, 39 - y) >> 24);
      worst = std::max(worst, std::abs(a - b));
    }
  }
  EXPECT_LE(worst, 1);  // float rounding of mirrored edges only
  // Without the flag it points down: the tip row (cy + b = 25) has ink at the centre.
  EXPECT_GT(down.Pixels().At(20, 24) >> 24, 0u);
  EXPECT_EQ(down.Pixels().At(20, 15) >> 24, 0u);
}

TEST(VectorIcons, SymbolsDrawAroundTheirCentre) {
  using Draw = void (*)(Graphics&, float, float, float, Color);
  const Draw icons[] = {&DrawPowerIcon, &DrawHeadphonesIcon, &DrawTriangleIcon};
  for (Draw d : icons) {
    Graphics g(60, 60);
    d(g, 30, 30, 2.0f, kWhite);
    int x0, y0, x1, y1;
    ASSERT_TRUE(test::InkBounds(g.Pixels(), x0, y0, x1, y1));
    // Symmetric about x = 30 within a pixel, and within 9.5 e of the centre.
    EXPECT_NEAR(x0 + x1 + 1, 60, 1);
    EXPECT_GE(x0, 30 - 19 - 2);
    EXPECT_LE(y1, 30 + 19 + 2);
  }
  // The power symbol's ring is open at the top: on the ring's top point no ink.
  Graphics g(60, 60);
  DrawPowerIcon(g, 30, 30, 2.0f, kWhite);
  EXPECT_EQ(g.Pixels().At(30 - 4, 30 + 0 - 16) >> 24, 0u);  // left of the bar, on the ring
  EXPECT_GT(g.Pixels().At(30, 30 + 16) >> 24, 0u);          // bottom of the ring
}

}  // namespace
}  // namespace kestin::ui
