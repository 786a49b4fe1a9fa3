// The canvas on its own: exact area coverage against closed forms, and the edge cases.
#include "framework/graphics/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/graphics/det_math.h"
#include "framework/graphics/graphics.h"

namespace kestin::graphics {
namespace {

const Color kWhite{255, 255, 255, 255};

uint32_t Alpha(const Bitmap& b, int x, int y) {
  return b.At(x, y) >> 24;
}

double TotalCoverage(const Bitmap& b) {
  double sum = 0;
  for (uint32_t p : b.pixels) sum += (p >> 24) / 255.0;
  return sum;
}

int Expected(double coverage) {
  return static_cast<int>(coverage * 255.0 + 0.5);
}

TEST(Canvas, RectangleCoverageIsItsArea) {
  Bitmap b(30, 30);
  Canvas c(b);
  c.FillRect(10.25, 10.5, 5.5, 3.25, Paint::Solid(kWhite));
  // Columns 10 and 15 are three quarters covered; rows 10 and 13 half and three quarters.
  EXPECT_EQ(Alpha(b, 12, 11), 255u);
  EXPECT_EQ(static_cast<int>(Alpha(b, 10, 11)), Expected(0.75));
  EXPECT_EQ(static_cast<int>(Alpha(b, 15, 11)), Expected(0.75));
  EXPECT_EQ(static_cast<int>(Alpha(b, 12, 10)), Expected(0.5));
  EXPECT_EQ(static_cast<int>(Alpha(b, 12, 13)), Expected(0.75));
  EXPECT_EQ(static_cast<int>(Alpha(b, 10, 10)), Expected(0.375));
  EXPECT_EQ(Alpha(b, 9, 11), 0u);
  EXPECT_EQ(Alpha(b, 16, 11), 0u);
}

TEST(Canvas, DiagonalEdgeCoverageIsExact) {
  // A triangle whose hypotenuse halves every pixel it crosses.
  Bitmap b(20, 20);
  Canvas c(b);
  Path p;
  p.MoveTo(2, 2);
  p.LineTo(12, 2);
  p.LineTo(2, 12);
  p.Close();
  c.FillPath(p, Paint::Solid(kWhite));
  for (int i = 2; i < 12; ++i) {
    EXPECT_EQ(static_cast<int>(Alpha(b, 11 - (i - 2), i)), Expected(0.5)) << i;
  }
  EXPECT_NEAR(TotalCoverage(b), 50.0, 0.05);
}

TEST(Canvas, CircleCoverageIsItsPolygonsArea) {
  Bitmap b(64, 64);
  Canvas c(b);
  Path p;
  p.AddCircle(31.7, 32.2, 20);
  c.FillPath(p, Paint::Solid(kWhite));
  // The coverage sums to the area of the polygon the curve became (shoelace formula), and that
  // polygon lies within 0.1 px inside the circle.
  FlatPath flat;
  p.Flatten({}, 0.1, flat);
  double area = 0;
  const auto& q = flat.points;
  for (size_t i = 0; i < q.size(); ++i) {
    const Point& a = q[i];
    const Point& n = q[(i + 1) % q.size()];
    area += a.x * n.y - n.x * a.y;
  }
  area = std::fabs(area) / 2;
  EXPECT_NEAR(TotalCoverage(b), area, 0.5);  // 8-bit rounding of ~250 edge pixels
  EXPECT_NEAR(area, kPi * 400.0, 2 * kPi * 20 * 0.1);
}

TEST(Canvas, FillRules) {
  // Two nested squares of the same direction: the inner one is a hole only with even-odd.
  Path p;
  p.AddRect(2, 2, 16, 16);
  p.AddRect(6, 6, 8, 8);
  Bitmap a(20, 20), b(20, 20);
  Canvas ca(a), cb(b);
  ca.FillPath(p, Paint::Solid(kWhite), FillRule::kNonZero);
  cb.FillPath(p, Paint::Solid(kWhite), FillRule::kEvenOdd);
  EXPECT_EQ(Alpha(a, 10, 10), 255u);
  EXPECT_EQ(Alpha(b, 10, 10), 0u);
  EXPECT_EQ(Alpha(b, 3, 10), 255u);
}

TEST(Canvas, HairlinesStayVisible) {
  Bitmap b(40, 20);
  Canvas c(b);
  StrokeStyle s;
  Path p;
  p.MoveTo(2, 5.5);
  p.LineTo(38, 5.5);
  s.width = 0.25;
  c.StrokePath(p, s, Paint::Solid(kWhite));
  EXPECT_EQ(static_cast<int>(Alpha(b, 20, 5)), Expected(0.25));
  // Width 0 is a hairline of one device pixel at any scale.
  p.Clear();
  p.MoveTo(1, 6.75);
  p.LineTo(19, 6.75);
  c.Scale(2, 2);
  s.width = 0;
  c.StrokePath(p, s, Paint::Solid(kWhite));
  EXPECT_EQ(Alpha(b, 20, 13), 255u);
  EXPECT_EQ(Alpha(b, 20, 12), 0u);
  EXPECT_EQ(Alpha(b, 20, 14), 0u);
}

TEST(Canvas, DegenerateInputDrawsNothingAndDoesNotCrash) {
  Bitmap b(20, 20);
  Canvas c(b);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Path p;
  c.FillPath(p, Paint::Solid(kWhite));  // empty
  p.MoveTo(nan, 3);
  p.LineTo(10, inf);
  p.LineTo(5, 5);
  p.Close();
  c.FillPath(p, Paint::Solid(kWhite));
  c.StrokePath(p, {}, Paint::Solid(kWhite));
  p.Clear();
  p.MoveTo(5, 5);  // a lone move
  c.StrokePath(p, {}, Paint::Solid(kWhite));
  p.AddRect(2, 2, 10, 10);
  c.Save();
  c.Scale(0, 0);  // singular
  c.FillPath(p, Paint::Solid(kWhite));
  c.StrokePath(p, {}, Paint::Solid(kWhite));
  c.Restore();
  c.Restore();  // more restores than saves
  EXPECT_TRUE(std::all_of(b.pixels.begin(), b.pixels.end(), [](uint32_t v) { return v == 0; }));
  Path huge;
  huge.AddRect(-1e12, -1e12, 2e12, 2e12);
  c.Save();
  c.ClipRect(4, 4, 4, 4);
  c.FillPath(huge, Paint::Solid(kWhite));
  c.Restore();
  EXPECT_EQ(Alpha(b, 5, 5), 255u);
  EXPECT_EQ(Alpha(b, 3, 3), 0u);
  EXPECT_EQ(Alpha(b, 8, 8), 0u);
}

TEST(Canvas, ZeroLengthSegmentsGetRoundDots) {
  Bitmap b(40, 20);
  Canvas c(b);
  Path p;
  p.MoveTo(10, 10);
  p.LineTo(10, 10);
  StrokeStyle s;
  s.width = 6;
  c.StrokePath(p, s, Paint::Solid(kWhite));  // butt: nothing
  EXPECT_EQ(Alpha(b, 10, 10), 0u);
  s.cap = LineCap::kRound;
  c.StrokePath(p, s, Paint::Solid(kWhite));
  EXPECT_EQ(Alpha(b, 10, 10), 255u);
  // A polygon within 0.1 px of the circle of radius 3.
  EXPECT_NEAR(TotalCoverage(b), kPi * 9, 2 * kPi * 3 * 0.1);
}

TEST(Canvas, ClipsNestAndRestore) {
  Bitmap b(40, 40);
  Canvas c(b);
  c.Save();
  Path circle;
  circle.AddCircle(20, 20, 10);
  c.ClipPath(circle);
  c.ClipRect(20, 0, 20, 40);  // the right half of the circle
  c.FillRect(0, 0, 40, 40, Paint::Solid(kWhite));
  c.Restore();
  EXPECT_EQ(Alpha(b, 25, 20), 255u);
  EXPECT_EQ(Alpha(b, 15, 20), 0u);
  EXPECT_EQ(Alpha(b, 35, 20), 0u);
  // After the restore nothing clips.
  c.FillRect(0, 0, 2, 2, Paint::Solid(kWhite));
  EXPECT_EQ(Alpha(b, 0, 0), 255u);
  EXPECT_EQ(c.SaveDepth(), 0);
}

TEST(Canvas, DrawingStaysInsideTheRegion) {
  Graphics g(100, 50, 2.0f);
  g.FillRect(kWhite, {0, 0, 100, 50});
  const Rect dirty{10.25f, 5, 20, 15};
  g.BeginFrame(&dirty);
  g.FillRect({255, 255, 0, 0}, {0, 0, 100, 50});
  const Bitmap& px = g.Pixels();
  // Device pixels 20..40 x 10..30 are red; everything else is still white.
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      const bool inside = x >= 20 && x < 40 && y >= 10 && y < 30;
      ASSERT_EQ(px.At(x, y), inside ? 0xFFFF0000u : 0xFFFFFFFFu) << x << "," << y;
    }
  }
}

TEST(Canvas, GradientStopsAndWeight) {
  Bitmap b(256, 4);
  Canvas c(b);
  Paint p = Paint::Linear(0, 0, 256, 0, {255, 0, 0, 0}, {255, 255, 0, 0});
  c.FillRect(0, 0, 256, 2, p);
  // t at the pixel centre, x + 0.5 over 256: red = 255 t.
  for (int x : {0, 64, 128, 255}) {
    const int red = static_cast<int>((b.At(x, 0) >> 16) & 0xFF);
    EXPECT_NEAR(red, 255.0 * (x + 0.5) / 256.0, 0.51) << x;
  }
  // Padded outside the line, and the weight halves the alpha.
  Paint q = Paint::Linear(100, 0, 150, 0, {255, 0, 0, 255}, {255, 0, 255, 0});
  q.weight = 0.5;
  c.FillRect(0, 2, 256, 2, q);
  EXPECT_EQ(b.At(10, 2), Premultiply(128, 0, 0, 255));
  EXPECT_EQ(b.At(250, 2), Premultiply(128, 0, 255, 0));
  Paint full;
  for (int i = 0; i < Paint::kMaxStops; ++i) EXPECT_TRUE(full.AddStop(i / 16.0, kWhite));
  EXPECT_FALSE(full.AddStop(1.0, kWhite));
}

TEST(Canvas, AlphaImageTintedAndImagesSampled) {
  Bitmap b(20, 20);
  Canvas c(b);
  AlphaBitmap mask(2, 1);
  mask.pixels = {255, 128};
  c.DrawAlphaImage(mask, 3, 4, Paint::Solid({255, 0, 255, 0}));
  EXPECT_EQ(b.At(3, 4), 0xFF00FF00u);
  EXPECT_EQ(b.At(4, 4), MulPixel(0xFF00FF00u, 128));
  // A 2 x 1 image scaled by 4 with nearest sampling: crisp halves.
  Bitmap img(2, 1);
  img.pixels = {0xFFFF0000u, 0xFF0000FFu};
  c.DrawImageRect(img, 0, 10, 8, 4, Sampling::kNearest);
  EXPECT_EQ(b.At(3, 11), 0xFFFF0000u);
  EXPECT_EQ(b.At(4, 11), 0xFF0000FFu);
  // Bilinear: the pixel centres between the two texels mix them.
  Bitmap m(8, 1);
  Canvas cm(m);
  cm.DrawImageRect(img, 0, 0, 8, 1, Sampling::kBilinear);
  const uint32_t mid = m.At(4, 0);
  EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 96, 2);
  EXPECT_NEAR(static_cast<int>(mid & 0xFF), 159, 2);
}

}  // namespace
}  // namespace kestin::graphics

#include "tests/support/alloc_counter.h"

namespace kestin::graphics {
namespace {

TEST(Canvas, RepeatedFramesAllocateNothing) {
  // Once the buffers have grown, drawing the same kinds of things again allocates nothing.
  Graphics g(200, 100);
  StrokeOptions dashed;
  dashed.dashes = {6, 3};
  auto frame = [&] {
    g.BeginFrame();
    g.FillRect({255, 30, 30, 40}, {0, 0, 200, 100});
    g.PathClear();
    for (int i = 0; i <= 100; ++i) {
      const double x = 2.0 * i, y = 50 + 30 * ((i % 20) - 10) / 10.0;
      if (i == 0) {
        g.PathMoveTo(x, y);
      } else {
        g.PathLineTo(x, y);
      }
    }
    g.PathStroke(Color{255, 200, 170, 90}, 1.5f, dashed);
    g.PathTransformSave();
    g.PathClipRegion({20.5f, 10, 120, 80});
    g.FillCircle({128, 60, 200, 255}, 70, 50, 30);
    g.PathTransformRestore();
    g.GetCanvas().FillRect(0, 0, 200, 20, Paint::Linear(0, 0, 200, 0, kWhite, {0, 0, 0, 0}));
  };
  frame();
  test::AllocationScope scope;
  frame();
  EXPECT_EQ(scope.Take(), 0u);
}

}  // namespace
}  // namespace kestin::graphics

namespace kestin::graphics {
namespace {

// A curve's fill and stroke over a patterned ground, at a transform and a clip.
void DrawCurveShapes(Canvas& c, double shift, CoverageRecord* record, bool replay) {
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) c.Target().Row(y)[x] = 0xFF000000u | (x * 7 + y * 13);
  if (record != nullptr) c.BeginCoverageRecord(*record, replay);
  Path p;
  p.MoveTo(2.3, 30);
  for (int i = 1; i <= 40; ++i) p.LineTo(2.3 + i * 1.4, 30 + 18 * std::sin(i * 0.3 + shift));
  p.LineTo(58.3, 50);
  p.LineTo(2.3, 50);
  p.Close();
  c.FillPath(p, Paint::Solid({90, 40, 200, 120}));
  Path line;
  line.MoveTo(1.5, 10);
  for (int i = 1; i <= 30; ++i) line.LineTo(1.5 + i * 2.0, 10 + 25 * std::cos(i * 0.4 + shift));
  StrokeStyle style;
  style.width = 1.8;
  c.StrokePath(line, style, Paint::Solid({255, 250, 180, 20}));
  if (record != nullptr) c.EndCoverageRecord();
}

TEST(CoverageRecord, ReplayPaintsWhatConvertingPaints) {
  struct Case {
    const char* what;
    double scale;
    IntRect region;
    bool clipRect;
  };
  const Case cases[] = {
      {"whole buffer", 1.0, {0, 0, 64, 64}, false},
      {"scaled", 1.5, {0, 0, 64, 64}, false},
      {"region", 1.0, {5, 7, 50, 44}, false},
      {"fractional clip (mask)", 1.25, {0, 0, 64, 64}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Bitmap direct(64, 64), replayed(64, 64);
    Canvas a(direct), b(replayed);
    CoverageRecord record;
    for (Canvas* c : {&a, &b}) {
      c->SetRegion(k.region);
      c->SetMatrix(Matrix::Scaling(k.scale, k.scale));
      if (k.clipRect) c->ClipRect(3.3, 2.7, 40.1, 41.9);
    }
    DrawCurveShapes(b, 0.0, &record, false);
    ASSERT_TRUE(record.Complete());
    DrawCurveShapes(a, 0.0, nullptr, false);
    DrawCurveShapes(b, 0.0, &record, true);
    EXPECT_EQ(direct.pixels, replayed.pixels);
  }
}

TEST(CoverageRecord, AChangedClipOrTransformConvertsAfresh) {
  Bitmap direct(64, 64), replayed(64, 64);
  Canvas a(direct), b(replayed);
  CoverageRecord record;
  DrawCurveShapes(b, 0.0, &record, false);
  // Another transform, then another clip: the record must not be painted as it stands.
  for (int step = 0; step < 2; ++step) {
    for (Canvas* c : {&a, &b}) {
      c->SetRegion({0, 0, 64, 64});
      if (step == 0) c->SetMatrix(Matrix::Scaling(1.2, 1.2));
      if (step == 1) c->ClipRect(0, 0, 30, 64);
    }
    DrawCurveShapes(a, 0.0, nullptr, false);
    DrawCurveShapes(b, 0.0, &record, true);
    EXPECT_EQ(direct.pixels, replayed.pixels) << step;
    EXPECT_TRUE(record.Complete());
  }
  // The record now holds the last sequence and paints it again.
  DrawCurveShapes(b, 0.0, &record, true);
  EXPECT_EQ(direct.pixels, replayed.pixels);
  // A different shape the caller does not vouch for is converted afresh.
  DrawCurveShapes(a, 1.0, nullptr, false);
  DrawCurveShapes(b, 1.0, &record, false);
  EXPECT_EQ(direct.pixels, replayed.pixels);
}

}  // namespace
}  // namespace kestin::graphics
