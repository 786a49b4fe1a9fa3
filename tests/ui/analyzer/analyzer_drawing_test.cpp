// The analyzer's drawing: the polyline simplification table and its 0.05 px promise, the
// gradient strips (how many are drawn, when they are made again), what an empty trace draws,
// and golden images of each trace style.
#include "ui/analyzer/analyzer_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/png_image.h"
#include "tests/framework/graphics/test_images.h"
#include "tests/ui/analyzer/analyzer_test_support.h"
#include "tests/ui/golden_image.h"
#include "tests/ui/ui_test_support.h"

namespace kestin::ui {
namespace {

using graphics::Path;
using Verb = graphics::Path::Verb;

// Feeds hand-made y values, one per logical pixel column, straight to the drawing functions, so no
// audio, ring or transform takes part. Polyline captures the vertices of a simplified path for
// exact comparison, and Hill supplies smooth traces to the strip and golden tests. The fill tests
// pass trace and colour as arguments, while the golden scenes store traces in the analyzer and
// draw them together. Strip bitmaps stay in the analyzer's fillCache between draws, so each case
// builds its own analyzer.
struct Vertices {
  std::vector<Verb> verbs;
  std::vector<graphics::Point> points;
};
// Index i of y lands at x0 + i. The nonzero default start makes a path that ignores x0 fail the
// table.
Vertices Polyline(const std::vector<float>& y, float x0 = 5.0f) {
  Path p;
  AddPolylinePath(x0, y.data(), static_cast<int>(y.size()), p);
  return {p.Verbs(), p.Points()};
}

TEST(AnalyzerPolyline, SimplificationTable) {
  const auto make = [](int n, auto f) {
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) y[i] = f(i);
    return y;
  };
  // The 0.04 case ends on an odd index, so its single segment rises from 50 to 50.04 and index 1
  // lies just under 0.04 px from it, inside the tolerance.
  const struct {
    const char* name;
    std::vector<float> y;
    std::vector<int> kept;  // indices of the vertices
  } cases[] = {
      {"empty", {}, {}},
      {"one point", {3.0f}, {0}},
      {"two points", {3.0f, 9.0f}, {0, 1}},
      {"flat 1000", make(1000, [](int) { return 42.25f; }), {0, 999}},
      {"ramp", make(500, [](int i) { return 10.0f + 0.3f * i; }), {0, 499}},
      {"within 0.04 of a line",
       make(200, [](int i) { return 50.0f + (i % 2 ? 0.04f : 0.0f); }),
       {0, 199}},
      {"corner", make(201, [](int i) { return 100.0f - std::abs(i - 100) * 0.5f; }), {0, 100, 200}},
  };
  for (const auto& c : cases) {
    const Vertices v = Polyline(c.y);
    ASSERT_EQ(v.points.size(), c.kept.size()) << c.name;
    for (std::size_t k = 0; k < c.kept.size(); ++k) {
      EXPECT_EQ(v.verbs[k], k == 0 ? Verb::kMove : Verb::kLine) << c.name;
      EXPECT_EQ(v.points[k].x, 5.0f + c.kept[k]) << c.name;
      // Exact equality holds because kept vertices must be input points, never fitted or averaged
      // ones.
      EXPECT_EQ(v.points[k].y, c.y[static_cast<std::size_t>(c.kept[k])]) << c.name;
    }
  }
  // A zigzag of +-0.1 px keeps every vertex.
  const std::vector<float> zigzag = make(64, [](int i) { return 30.0f + (i % 2 ? 0.1f : -0.1f); });
  // Neighbours differ by 0.2 px, so leaving out one vertex would miss it by 0.2 px, four times the
  // tolerance.
  EXPECT_EQ(Polyline(zigzag).points.size(), 64u);
}

// On random walks every dropped point lies within 0.05 px of the segment that replaced it, and
// the graphics object's path receives the same vertices.
TEST(AnalyzerPolyline, DroppedPointsStayWithinTolerance) {
  std::mt19937 rng(3);
  std::normal_distribution<float> step(0.0f, 0.08f);
  for (int round = 0; round < 40; ++round) {
    std::vector<float> y(700);
    float v = 100.0f;
    // Every fourth round takes steps four times as large, so both gentle and rough traces are
    // covered.
    for (float& s : y) s = v += (round % 4 == 0 ? 4.0f : 1.0f) * step(rng);
    const Vertices kept = Polyline(y, 0.0f);
    // The path must reach the last input point, or the loop below would leave the tail unchecked.
    ASSERT_EQ(kept.points.back().x, 699.0);
    for (std::size_t k = 0; k + 1 < kept.points.size(); ++k) {
      const graphics::Point a = kept.points[k], b = kept.points[k + 1];
      // With x0 at 0 a vertex's x is also its index in y, so this visits just the dropped points.
      // Adjacent vertices give an empty loop, and the 1e-4 below allows for rounding.
      for (int i = static_cast<int>(a.x) + 1; i < static_cast<int>(b.x); ++i) {
        const double onLine = a.y + (b.y - a.y) * (i - a.x) / (b.x - a.x);
        ASSERT_LE(std::abs(y[i] - onLine), 0.05 + 1e-4) << round << " " << i;
      }
    }
    auto g = test::MakeGraphics(8, 8);
    g->PathClear();
    AddPolylinePath(0.0f, y.data(), static_cast<int>(y.size()), *g);
    ASSERT_EQ(g->CurrentPath().Points().size(), kept.points.size());
    for (std::size_t k = 0; k < kept.points.size(); ++k) {
      ASSERT_EQ(g->CurrentPath().Points()[k].x, kept.points[k].x);
      ASSERT_EQ(g->CurrentPath().Points()[k].y, kept.points[k].y);
    }
  }
}

// A bell-shaped bump in pixel coordinates, where a smaller y is higher and a larger depth gives a
// taller peak. With top 10, height 150 and depth 0.7, the centre has d = 0.15 + 0.8 x 0.3 = 0.39,
// so y = 58.5 + 10 = 68.5. Far from the centre d tends to 0.95, near the bottom. Values are
// rounded to quarter pixels before top is added.
std::vector<float> Hill(int n, float top, float height, float centre, float depth) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float u = (static_cast<float>(i) - centre) / (0.18f * n);
    const float d = 0.15f + 0.8f * (1.0f - depth / (1.0f + u * u));
    y[i] = std::round(std::clamp(d, 0.0f, 1.0f) * height * 4.0f) * 0.25f + top;
  }
  return y;
}

TEST(AnalyzerFill, StripsTiledAcrossTheDeviceWidth) {
  const struct {
    int logicalWidth;
    float scale;
    int strips;
  } cases[] = {{600, 1.0f, 3}, {300, 2.0f, 3}, {256, 1.0f, 1}, {257, 1.0f, 2}, {400, 1.5f, 3}};
  // The count depends on device pixels: 600 x 1.0, 300 x 2.0 and 400 x 1.5 all cover 600 and need
  // three strips of 256. Widths 256 and 257 sit on either side of the boundary between one strip
  // and two.
  for (const auto& c : cases) {
    auto g = test::MakeGraphics(c.logicalWidth + 20, 200, c.scale);
    g->BeginFrame();
    SpectrumAnalyzer a(nullptr, &test::LogAxis);
    const AnalyzerRect r{10, 10, static_cast<float>(c.logicalWidth), 150};
    const std::vector<float> trace = Hill(c.logicalWidth, r.top, r.height, 100, 0.7f);
    EXPECT_EQ(DrawAnalyzerFill(a, *g, r, 2, trace, graphics::Color::FromRgb(0x35E6FF, 90)),
              c.strips)
        << c.logicalWidth << " at " << c.scale;
  }
}

TEST(AnalyzerFill, StripsMadeAgainOnlyWhenBoundsScaleOrColourChange) {
  auto g = test::MakeGraphics(420, 200);
  SpectrumAnalyzer a(nullptr, &test::LogAxis);
  const graphics::Color colour = graphics::Color::FromRgb(0x279FB3, 40);
  AnalyzerRect r{10, 10, 400, 150};
  // Returns the address of channel 0's cached bitmap, so an equal pointer means the strip was
  // reused. The centre moves only the trace and must not affect the cache.
  const auto draw = [&](const AnalyzerRect& rect, float centre, graphics::Color c) {
    g->BeginFrame();
    DrawAnalyzerFill(a, *g, rect, 0,
                     Hill(static_cast<int>(rect.width), rect.top, rect.height, centre, 0.6f), c);
    return a.fillCache[0].image.get();
  };
  const graphics::Bitmap* first = draw(r, 100, colour);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, kFillStripWidth);
  EXPECT_EQ(first->height, 150);
  EXPECT_EQ(draw(r, 250, colour), first);  // the spectrum moved: same strip
  // One step of alpha, 40 to 41, already counts as another colour.
  const graphics::Bitmap* other = draw(r, 250, graphics::Color::FromRgb(0x279FB3, 41));
  EXPECT_NE(other, first);
  EXPECT_NE(draw({10, 30, 400, 130}, 250, graphics::Color::FromRgb(0x279FB3, 41)), other);
  const graphics::Bitmap* moved = a.fillCache[0].image.get();
  // The logical rectangle and colour stay the same, so only the scale can force a new strip; its
  // 130 logical rows become 260 device rows.
  g->Resize(420, 200, 2.0f);  // display scale: the device rows change
  const graphics::Bitmap* scaled =
      draw({10, 30, 400, 130}, 250, graphics::Color::FromRgb(0x279FB3, 41));
  EXPECT_NE(scaled, moved);
  EXPECT_EQ(scaled->height, 260);
}

TEST(AnalyzerFill, GradientFadesDownwardsInsideTheSpectrumOnly) {
  auto g = test::MakeGraphics(300, 220);
  g->BeginFrame();
  SpectrumAnalyzer a(nullptr, &test::LogAxis);
  const AnalyzerRect r{10, 10, 256, 200};
  std::vector<float> trace(256, 60.0f);  // flat, 50 px below the top
  DrawAnalyzerFill(a, *g, r, 2, trace, graphics::Color::FromRgb(0x35E6FF, 90));
  const graphics::Bitmap& px = g->Pixels();
  EXPECT_EQ(px.At(100, 59) >> 24, 0u);  // above the spectrum: clipped away
  // Below it the alpha is the fill alpha times the distance from the graph's bottom.
  for (int y : {61, 100, 150, 200}) {
    // The half pixel samples the row's centre, and 210 is the graph's bottom edge. Row 100 gives
    // 90 x 109.5 / 200 = 49.3. The fade is measured over the graph's full height of 200, not from
    // the trace down.
    const double expected = 90.0 * (210.0 - (y + 0.5)) / 200.0;
    EXPECT_NEAR(static_cast<double>(px.At(100, y) >> 24), expected, 1.5) << y;
  }
  EXPECT_EQ(px.At(5, 100) >> 24, 0u);    // left of the graph
  // The 256 points start at x = 10, so the last one is at 265.
  EXPECT_EQ(px.At(270, 100) >> 24, 0u);  // right of the trace's last point
}

TEST(AnalyzerDraw, EmptyTracesDrawNothing) {
  auto g = test::MakeGraphics(300, 200);
  g->BeginFrame();
  SpectrumAnalyzer a(nullptr, &test::LogAxis);
  DrawAnalyzer(a, *g, {10, 10, 280, 180});
  EXPECT_TRUE(test::AllClear(g->Pixels()));
  // A channel without a trace must not even build its gradient bitmap.
  for (const AnalyzerFillCache& c : a.fillCache) EXPECT_FALSE(c.image);
}

// ---- Golden images ----------------------------------------------------------------------------

// Three overlapping spectra with the output's peak hold, on the graph's dark background.
void DrawScene(graphics::Graphics& g, SpectrumAnalyzer& a, bool peaks) {
  g.BeginFrame();
  g.FillRect(graphics::Color::FromRgb(0x111318), {0, 0, 400, 200});
  const AnalyzerRect r{10, 10, 380, 180};
  a.traces[0].level = Hill(380, r.top, r.height, 90, 0.55f);
  a.traces[1].level = Hill(380, r.top, r.height, 300, 0.35f);
  a.traces[2].level = Hill(380, r.top, r.height, 150, 0.75f);
  // Each peak shares its level's centre but has a larger depth, so it lies above: for channel 2
  // the centres are at y 51.5 and 73. Nothing here clears old peaks, so a scene without them needs
  // a new analyzer.
  if (peaks) {
    a.traces[2].peak = Hill(380, r.top, r.height, 150, 0.9f);
    a.traces[0].peak = Hill(380, r.top, r.height, 90, 0.65f);
  }
  DrawAnalyzer(a, g, r);
}

TEST(AnalyzerGolden, TraceStyles) {
  const struct {
    const char* name;
    float scale;
    bool peaks;
    int only;  // -1: all three channels
  } cases[] = {
      {"analyzer_three_sources", 1.0f, false, -1},
      {"analyzer_peak_hold", 1.0f, true, -1},
      {"analyzer_peak_hold_x2", 2.0f, true, -1},
      {"analyzer_output_only", 1.0f, true, 2},
  };
  for (const auto& c : cases) {
    auto g = test::MakeGraphics(400, 200, c.scale);
    SpectrumAnalyzer a(nullptr, &test::LogAxis);
    // DrawScene fills all three channels, so the single-channel case sets up its own scene. It
    // sets a peak whatever the peaks flag says.
    if (c.only >= 0) {
      g->BeginFrame();
      g->FillRect(graphics::Color::FromRgb(0x111318), {0, 0, 400, 200});
      const AnalyzerRect r{10, 10, 380, 180};
      a.traces[c.only].level = Hill(380, r.top, r.height, 200, 0.8f);
      a.traces[c.only].peak = Hill(380, r.top, r.height, 200, 0.95f);
      DrawAnalyzer(a, *g, r);
    } else {
      DrawScene(*g, a, c.peaks);
    }
    // Every channel within 2 of the golden image.
    test::ExpectGolden(g->Pixels(), c.name, {2, 0.0});
  }
}

}  // namespace
}  // namespace kestin::ui
