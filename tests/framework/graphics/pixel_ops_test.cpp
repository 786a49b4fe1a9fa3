// The row kernels against the scalar blend formulas, in every instruction set the processor has;
// and the rasterizer's repeated rows against sweeping every row.
#include "framework/graphics/pixel_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "framework/graphics/color.h"
#include "framework/graphics/rasterizer.h"

namespace kestin::graphics {
namespace {

// Tries each set and keeps those SelectPixelIsa really grants: it returns the set now in use,
// which differs from the request when the processor lacks it. The probing changes the shared
// selection, so the widest set is asked for again before returning.
std::vector<PixelIsa> AvailableIsas() {
  std::vector<PixelIsa> out;
  for (PixelIsa want : {PixelIsa::kScalar, PixelIsa::kSse2, PixelIsa::kAvx2}) {
    if (SelectPixelIsa(want) == want) out.push_back(want);
  }
  SelectPixelIsa(PixelIsa::kAvx2);
  return out;
}

// A valid premultiplied pixel (no channel above the alpha), with the extremes likely.
uint32_t RandomPixel(std::mt19937& rng) {
  // Of the eight picks one forces alpha 0 and one forces 255, the two ends where rounding and
  // shortcuts matter; the other six draw alpha evenly.
  const uint32_t pick = rng() % 8;
  const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : rng() % 256;
  // Drawing modulo a + 1 keeps a channel at or below alpha: with alpha 100 it is 0 to 100.
  auto ch = [&] { return a == 0 ? 0u : static_cast<uint32_t>(rng() % (a + 1)); };
  return (a << 24) | (ch() << 16) | (ch() << 8) | ch();
}

uint8_t RandomCoverage(std::mt19937& rng) {
  const uint32_t pick = rng() % 6;
  return pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(rng() % 256);
}

TEST(PixelOps, BlendsEqualTheScalarFormulasInEveryInstructionSet) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    // Lengths 0 to 69 take in the empty row and tails that do not fill a vector, such as 69 = 8 *
    // 8 + 5 pixels.
    const int n = static_cast<int>(rng() % 70);
    const uint32_t colour = RandomPixel(rng);
    std::vector<uint32_t> dst(n), src(n);
    std::vector<uint8_t> cov(n), mask(n);
    for (int i = 0; i < n; ++i) {
      dst[i] = RandomPixel(rng);
      src[i] = RandomPixel(rng);
      cov[i] = RandomCoverage(rng);
      mask[i] = RandomCoverage(rng);
    }
    std::vector<uint32_t> wantColour(dst), wantCoverage(dst), wantImage(dst);
    std::vector<uint8_t> wantBytes(n);
    for (int i = 0; i < n; ++i) {
      // No channel can carry into its neighbour: with alpha 100 the colour adds at most 100 and
      // the scaled destination at most 155, which makes 255.
      wantColour[i] = colour + MulPixel(dst[i], 255u - (colour >> 24));
      wantCoverage[i] = Over(MulPixel(colour, cov[i]), dst[i]);
      wantImage[i] = Over(src[i], dst[i]);
      wantBytes[i] = static_cast<uint8_t>(Mul255(cov[i], mask[i]));
    }
    // The range is evaluated once, before the body runs, so the probing in AvailableIsas cannot
    // undo the selection made below.
    for (PixelIsa isa : AvailableIsas()) {
      SCOPED_TRACE(static_cast<int>(isa));
      SelectPixelIsa(isa);
      // The blends write over their destination, so every instruction set starts from its own copy
      // of dst.
      std::vector<uint32_t> a(dst), b(dst), c(dst);
      std::vector<uint8_t> bytes(n);
      BlendColour(colour, a.data(), n);
      BlendColourCoverage(colour, cov.data(), b.data(), n);
      BlendImage(src.data(), c.data(), n);
      MulBytes(cov.data(), mask.data(), bytes.data(), n);
      EXPECT_EQ(a, wantColour);
      EXPECT_EQ(b, wantCoverage);
      EXPECT_EQ(c, wantImage);
      EXPECT_EQ(bytes, wantBytes);
    }
    // The selection outlives the test, so the widest set is put back for whatever runs next.
    SelectPixelIsa(PixelIsa::kAvx2);
  }
}

TEST(PixelOps, ScansFindTheFirstOtherByte) {
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    const int n = static_cast<int>(rng() % 100);
    std::vector<uint8_t> p(n);
    const uint8_t v = rng() % 2 ? 0 : 255;
    const int stop = n == 0 ? 0 : static_cast<int>(rng() % n);
    // Bytes from stop onwards are random and may equal v again, so the expected ends are found
    // from the data by plain loops and not taken from stop.
    for (int i = 0; i < n; ++i) p[i] = i < stop ? v : RandomCoverage(rng);
    const int from = stop == 0 ? 0 : static_cast<int>(rng() % (stop + 1));
    // With v = 0, bytes 0 0 0 255 7 and from = 1, the run of v and the run below 128 both end at
    // 3, while the partial run and the run of 128 or more end at once, at 1. A run that never
    // breaks ends at n.
    int wantWhile = from, wantPartial = from, wantOn = from, wantOff = from;
    while (wantOn < n && p[wantOn] < 128) ++wantOn;
    while (wantOff < n && p[wantOff] >= 128) ++wantOff;
    while (wantWhile < n && p[wantWhile] == v) ++wantWhile;
    while (wantPartial < n && p[wantPartial] != 0 && p[wantPartial] != 255) ++wantPartial;
    for (PixelIsa isa : AvailableIsas()) {
      SelectPixelIsa(isa);
      EXPECT_EQ(ScanWhile(p.data(), from, n, v), wantWhile) << static_cast<int>(isa);
      EXPECT_EQ(ScanPartial(p.data(), from, n), wantPartial) << static_cast<int>(isa);
      EXPECT_EQ(ScanHalf(p.data(), from, n, false), wantOn) << static_cast<int>(isa);
      EXPECT_EQ(ScanHalf(p.data(), from, n, true), wantOff) << static_cast<int>(isa);
    }
    SelectPixelIsa(PixelIsa::kAvx2);
  }
}

// Records every row the rasterizer hands over.
struct RecordingSink final : CoverageSink {
  std::vector<std::tuple<int, int, std::vector<uint8_t>>> rows;
  void Row(int y, int x, int count, const uint8_t* c) override {
    rows.emplace_back(y, x, std::vector<uint8_t>(c, c + count));
  }
};

// Writes coverage into an image; uncovered pixels stay as they are, so pieces may be left out.
struct ImageSink final : CoverageSink {
  // Row writes without a bounds check; the clips used below end at 199 at most, so 240 by 240 is
  // large enough.
  AlphaBitmap image{240, 240};
  bool SplitFree() const override { return true; }
  void Row(int y, int x, int count, const uint8_t* c) override {
    for (int i = 0; i < count; ++i) image.Row(y)[x + i] = c[i];
  }
};

TEST(Rasterizer, RepeatedRowsEqualSweepingEveryRow) {
  // Shapes of vertical edges only (rectangles, overlapping, either orientation, thin and tall
  // across the sweep's bands), at fractional positions, partly outside the clip.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-20.0f, 220.0f), size(0.05f, 150.0f);
  for (int round = 0; round < 600; ++round) {
    const int count = 1 + static_cast<int>(rng() % 12);
    std::vector<std::array<float, 4>> rects;
    for (int k = 0; k < count; ++k) {
      float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
      // About a third of the rectangles get whole-pixel left, top and width. The added 1 keeps a
      // width such as 0.3, which rounds to 0, from vanishing.
      if (rng() % 3 == 0) x = std::round(x), y = std::round(y), w = std::round(w) + 1;
      rects.push_back({x, y, w, h});
    }
    const IntRect clip{static_cast<int>(rng() % 10), static_cast<int>(rng() % 10),
                       190 + static_cast<int>(rng() % 10), 190 + static_cast<int>(rng() % 10)};
    for (FillRule rule : {FillRule::kNonZero, FillRule::kEvenOdd}) {
      RecordingSink sinks[2];
      ImageSink images[2];
      // Passes 0 and 1 record rows with reuse off and on; passes 2 and 3 do the same into images.
      // A new Rasterizer each time keeps one pass from affecting another.
      for (int pass = 0; pass < 4; ++pass) {
        const int reuse = pass % 2;
        Rasterizer r;
        r.SetRowReuse(reuse == 1);
        r.Reset(clip);
        for (size_t k = 0; k < rects.size(); ++k) {
          const auto [x, y, w, h] = rects[k];
          const Point ring[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
          // The same corners in the opposite direction. Where an odd and an even rectangle
          // overlap, their windings cancel under the nonzero rule, so the covered area changes
          // inside the shape too.
          const Point back[4] = {ring[0], ring[3], ring[2], ring[1]};
          r.AddPolygon(k % 2 ? back : ring, 4);
        }
        if (pass < 2) {
          r.Sweep(rule, sinks[reuse]);
        } else {
          r.Sweep(rule, images[reuse]);
        }
      }
      // The recorded rows must match call for call, including where each one starts and ends; the
      // images need just the same final pixels, however the rows were cut.
      ASSERT_EQ(sinks[0].rows, sinks[1].rows) << "round " << round;
      ASSERT_EQ(images[0].image.pixels, images[1].image.pixels) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace kestin::graphics
