// The fit rule on its own: a text that fits is left exactly as it is; one that does not is
// drawn smaller, in proportion to how much too wide it is, down to the floor, and below that cut
// with "…" at a character boundary; rows that leave the room shrink it about its middle.
#include "ui/text/text_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/text/text_style.h"

namespace kestin::ui {
namespace {

using graphics::Rect;

float WidthOf(const graphics::Graphics& g, const graphics::Text& style, const std::string& s) {
  Rect r{0, 0, 1000, 20};
  return g.MeasureText(style, s.c_str(), r);
}

TEST(TextFit, FittingTextIsUnchanged) {
  auto g = test::MakeGraphics(400, 40);
  const graphics::Text style = MakeTextStyle(12, 0xFFFFFF, "Kestin-Inter-Regular");
  const Rect box{10, 0, 200, 40};
  const FittedText fit = FitText(*g, style, "Options", box, box);
  EXPECT_EQ(fit.text, "Options");
  EXPECT_EQ(fit.style.size, style.size);
  EXPECT_EQ(fit.bounds.L, box.L);
  EXPECT_EQ(fit.bounds.R, box.R);
}

TEST(TextFit, TooWideShrinksInProportionAndCentresInTheRoom) {
  auto g = test::MakeGraphics(400, 40);
  const graphics::Text style = MakeTextStyle(12, 0xFFFFFF, "Kestin-Inter-Regular");
  const float w = WidthOf(*g, style, "Zero Latency");
  // A room 85 % as wide as the text (plus the margins kept on both sides).
  const Rect room{100, 0, 100 + 0.85f * w + 3.0f, 40};
  const Rect bounds{90, 0, 100 + w, 40};
  const FittedText fit = FitText(*g, style, "Zero Latency", bounds, room);
  EXPECT_EQ(fit.text, "Zero Latency");
  EXPECT_NEAR(fit.style.size / style.size, 0.85f, 0.01f);
  float left = 0, right = 0;
  FittedExtent(*g, fit, left, right);
  EXPECT_GE(left, room.L);
  EXPECT_LE(right, room.R);
  EXPECT_NEAR(0.5f * (left + right), room.MW(), 0.01f);
}

TEST(TextFit, BelowTheFloorCutsWithAnEllipsisAtACharacterBoundary) {
  auto g = test::MakeGraphics(400, 40);
  const graphics::Text style =
      MakeTextStyle(12, 0xFFFFFF, "Kestin-Inter-Regular", graphics::Align::kNear);
  const std::string name = "Dynamic Low-End Control \xC5\x81\xC3\xB3\x64\xC5\xBA";
  const float w = WidthOf(*g, style, name);
  const Rect room{0, 0, 0.4f * w, 40};
  const FittedText fit = FitText(*g, style, name, room, room);
  EXPECT_NEAR(fit.style.size, style.size * kTextFloorShare, 1e-4);
  ASSERT_GE(fit.text.size(), 3u);
  EXPECT_EQ(fit.text.substr(fit.text.size() - 3), "\xE2\x80\xA6");
  const std::string kept = fit.text.substr(0, fit.text.size() - 3);
  EXPECT_EQ(name.substr(0, kept.size()), kept);
  EXPECT_NE(kept.back(), ' ');
  EXPECT_LE(WidthOf(*g, fit.style, fit.text), room.W());
  // A room too narrow for anything keeps only the "…".
  EXPECT_EQ(FitText(*g, style, name, Rect{0, 0, 2, 40}, Rect{0, 0, 2, 40}).text, "\xE2\x80\xA6");
  EXPECT_EQ(ElideToWidth(*g, style, "Kick", 1000.0f), "Kick\xE2\x80\xA6");
}

TEST(TextFit, RowsLeavingTheRoomMoveIntoItOrShrink) {
  auto g = test::MakeGraphics(400, 40);
  const graphics::Text style = MakeTextStyle(12, 0xFFFFFF, "Kestin-Inter-Bold");
  const Rect bounds{0, 0, 200, 30};
  float top = 0, bottom = 0;
  InkRows(bounds, style.size, top, bottom, "SIDECH");
  // Room enough below: the same size, moved down into the room (one device pixel inside).
  const Rect lower{0, top + 3.0f, 200, 40};
  FittedText fit = FitText(*g, style, "SIDECH", bounds, lower);
  EXPECT_EQ(fit.style.size, style.size);
  EXPECT_NEAR(fit.bounds.T - bounds.T, 4.0f, 1e-4);
  // A room lower than the rows: centred in it, and smaller.
  const float middle = 0.5f * (top + bottom);
  const Rect low{0, middle - 4.5f, 200, middle + 4.5f};
  fit = FitText(*g, style, "SIDECH", bounds, low);
  EXPECT_LT(fit.style.size, style.size);
  EXPECT_NEAR(fit.bounds.MH(), bounds.MH(), 1e-4);
  InkRows(fit.bounds, fit.style.size, top, bottom, "SIDECH");
  EXPECT_GE(top, low.T);
  EXPECT_LE(bottom, low.B);
  // Descenders need more room below than capitals.
  float capsBottom = 0, descBottom = 0;
  InkRows(bounds, style.size, top, capsBottom, "SIDECH");
  InkRows(bounds, style.size, top, descBottom, "High Shelf");
  EXPECT_GT(descBottom, capsBottom);
}

TEST(TextFit, QuarterTurnedTextFitsAlongTheRoomsHeight) {
  auto g = test::MakeGraphics(400, 200);
  graphics::Text style = MakeTextStyle(15, 0xFFFFFF, "Kestin-Inter-Bold");
  style.angle = -90.0f;
  const float w = WidthOf(*g, style, "DYNAMICS");
  const Rect box{100, 100 - 0.4f * w, 120, 100 + 0.4f * w};  // narrow and tall
  const FittedText fit = FitText(*g, style, "DYNAMICS", box, box);
  EXPECT_EQ(fit.style.angle, -90.0f);
  EXPECT_LE(fit.style.size / style.size, 0.8f);  // less the margins kept at both ends
  EXPECT_GE(fit.style.size / style.size, 0.75f);
  EXPECT_EQ(fit.bounds.L, box.L);
}

TEST(TextFit, CircleRoomsAndRadialLinesThatGiveWay) {
  // A line 10 above the centre of a circle of radius 20, its capitals 4.4 high about that:
  // the chord at 14.9 from the centre.
  const Rect box{0, 0, 100, 20};  // middle at 10
  const Rect room = RoomInCircle(box, 12.1f, 50, 20, 20);
  float top = 0, bottom = 0;
  InkRows(box, 12.1f, top, bottom);
  const float d = 20 - top;
  EXPECT_NEAR(room.W(), 2 * std::sqrt(400 - d * d), 1e-3);
  EXPECT_EQ(RoomInCircle(box, 12.1f, 50, 60, 20).W(), 0.0f);  // the line is outside the circle

  // A ray straight down from (0, 0) through a box from y 5 to 9 starts past it; one to the
  // right misses it.
  const Rect text{-3, 5, 3, 9};
  EXPECT_NEAR(RadialStartClearOf(0, 0, 180.0f, 2, 20, &text, 1), 9.0f, 1e-4);
  EXPECT_NEAR(RadialStartClearOf(0, 0, 90.0f, 2, 20, &text, 1), 2.0f, 1e-4);
}

}  // namespace
}  // namespace kestin::ui
