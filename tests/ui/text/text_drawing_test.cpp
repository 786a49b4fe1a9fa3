// The editor's text drawing: styles, the two drawing paths and the glyph image cache.
#include "ui/text/text_drawing.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/graphics/typeface.h"
#include "tests/framework/graphics/test_images.h"
#include "tests/ui/ui_test_support.h"
#include "ui/text/glyph_image_cache.h"
#include "ui/text/text_style.h"

namespace kestin::ui {
namespace {

using graphics::Bitmap;
using graphics::Canvas;
using graphics::Font;
using graphics::Paint;

// The glyph cache belongs to the thread and outlives a single test, so it is released before and
// after each one. The entry counts below rely on starting from nothing.
class TextDrawing : public ::testing::Test {
 protected:
  void SetUp() override { GlyphImageCache::ReleaseThisThread(); }
  void TearDown() override { GlyphImageCache::ReleaseThisThread(); }
  // Peeking does not create a cache. A result of 0 therefore means either no cache or an empty
  // one; tests that must tell them apart compare PeekThisThread() with nullptr.
  static std::size_t Entries() {
    GlyphImageCache* c = GlyphImageCache::PeekThisThread();
    return c ? c->Size() : 0;
  }
  // The graphics object dies on return, but the Font shares ownership of the typeface and keeps it
  // alive for the caller.
  static Font Regular(double size) {
    auto g = test::MakeGraphics(1, 1);
    return {g->FindFont("Kestin-Inter-Regular"), size};
  }
};

TEST_F(TextDrawing, MakeTextStyle) {
  const graphics::Text t =
      MakeTextStyle(10.0f, 0x12AB34, "Kestin-Inter-Bold", graphics::Align::kFar);
  // The style's size is larger than the size asked for: 10 becomes 12.1.
  EXPECT_FLOAT_EQ(t.size, 12.1f);
  EXPECT_EQ(t.fgColor, (graphics::Color{255, 0x12, 0xAB, 0x34}));
  EXPECT_STREQ(t.fontId, "Kestin-Inter-Bold");
  EXPECT_EQ(t.angle, 0.0f);
  EXPECT_EQ(t.align, graphics::Align::kFar);
  EXPECT_EQ(t.valign, graphics::VAlign::kMiddle);
  EXPECT_STREQ(MakeTextStyle(10.0f, 0).fontId, "Roboto-Regular");
  // Ids longer than 63 characters are cut, never overrun.
  const std::string longId(100, 'x');
  EXPECT_EQ(std::string(MakeTextStyle(10.0f, 0, longId.c_str()).fontId), std::string(63, 'x'));
}

TEST_F(TextDrawing, EmptyStringDrawsNothingAndCachesNothing) {
  Bitmap b(60, 20);
  Canvas c(b);
  DrawTextRun(c, "", 0, 5, 15, Regular(12), Paint::Solid({255, 255, 255, 255}));
  // The length argument decides how much is drawn, not the terminator, so "abc" with length 0 is
  // an empty run.
  DrawTextRun(c, "abc", 0, 5, 15, Regular(12), Paint::Solid({255, 255, 255, 255}));
  EXPECT_TRUE(test::AllClear(b));
  EXPECT_EQ(Entries(), 0u);
}

// A glyph without ink still gets an entry, with a null image. Code that uses GetGlyphImage has to
// check for that before reading the image.
TEST_F(TextDrawing, SpaceHasAnEntryWithoutImageAndAdvances) {
  const Font f = Regular(16);
  Bitmap a(80, 24), b(80, 24);
  Canvas ca(a), cb(b);
  DrawTextRun(ca, " ", 1, 5, 18, f, Paint::Solid({255, 255, 255, 255}));
  EXPECT_TRUE(test::AllClear(a));
  ASSERT_EQ(Entries(), 1u);
  const uint16_t space = f.typeface->GlyphForCodepoint(' ');
  EXPECT_EQ(GetGlyphImage(f, space).image, nullptr);
  // " H" equals "H" drawn one space advance further right.
  const double adv = f.typeface->AdvanceUnits(space) * f.typeface->ScaleForSize(f.size);
  DrawTextRun(ca, " H", 2, 5, 18, f, Paint::Solid({255, 255, 255, 255}));
  DrawTextRun(cb, "H", 1, 5 + adv, 18, f, Paint::Solid({255, 255, 255, 255}));
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_FALSE(test::AllClear(a));
}

// The same text at size 10 needs a second entry at scale 1.5 because entries are kept per device
// size. Only the repeated draw at scale 1 finds its entry already there.
TEST_F(TextDrawing, SeparateEntriesPerSizeAndTypeface) {
  auto g1 = test::MakeGraphics(100, 30, 1.0f);
  auto g15 = test::MakeGraphics(100, 30, 1.5f);
  g1->DrawText(MakeTextStyle(10, 0xFFFFFF, "Kestin-Inter-Regular"), "A", {0, 0, 100, 30});
  EXPECT_EQ(Entries(), 1u);
  g1->DrawText(MakeTextStyle(10, 0xFFFFFF, "Kestin-Inter-Regular"), "A", {0, 0, 100, 30});
  EXPECT_EQ(Entries(), 1u);
  g15->DrawText(MakeTextStyle(10, 0xFFFFFF, "Kestin-Inter-Regular"), "A", {0, 0, 100, 30});
  EXPECT_EQ(Entries(), 2u);
  g1->DrawText(MakeTextStyle(10, 0xFFFFFF, "Kestin-Inter-Bold"), "A", {0, 0, 100, 30});
  EXPECT_EQ(Entries(), 3u);
}

// Sizes are told apart in steps of 1/64, which a double holds exactly: size x 64 runs from 256 to
// 4351, giving 4096 different keys. One more glyph clears everything and is then stored itself,
// hence the count of 1 and not 4097.
TEST_F(TextDrawing, The4097thGlyphEmptiesTheCache) {
  Font f = Regular(4);
  const uint16_t glyph = f.typeface->GlyphForCodepoint('.');
  for (int i = 0; i < 4096; ++i) {
    f.size = 4.0 + i / 64.0;  // a new key each time
    GetGlyphImage(f, glyph);
  }
  EXPECT_EQ(Entries(), 4096u);
  f.size = 4.0 + 4096 / 64.0;
  GetGlyphImage(f, glyph);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(TextDrawing, LargeSizesNeverShareAnEntry) {
  // 1030 and 2054 pixels: size x 64 agrees in its low 16 bits (65,920 and 131,456).
  Font a = Regular(1030), b = Regular(2054);
  const uint16_t dot = a.typeface->GlyphForCodepoint('.');
  const GlyphImage ia = GetGlyphImage(a, dot);
  const GlyphImage ib = GetGlyphImage(b, dot);
  EXPECT_EQ(Entries(), 2u);
  ASSERT_NE(ia.image, nullptr);
  ASSERT_NE(ib.image, nullptr);
  EXPECT_NE(ia.image->width, ib.image->width);
  EXPECT_FALSE(GlyphImageCache::MakeKey(a, dot) == GlyphImageCache::MakeKey(b, dot));
}

TEST_F(TextDrawing, RotatedOrSqueezedTextUsesOutlines) {
  auto g = test::MakeGraphics(120, 120);
  graphics::Text t = MakeTextStyle(14, 0xFFFFFF, "Kestin-Inter-Regular");
  t.angle = 90;
  g->DrawText(t, "Rotated", {0, 0, 120, 120});
  EXPECT_FALSE(test::AllClear(g->Pixels()));
  int x0, y0, x1, y1;
  ASSERT_TRUE(test::InkBounds(g->Pixels(), x0, y0, x1, y1));
  // Ink that is taller than it is wide proves the turn, as the unturned word is wider than tall.
  EXPECT_GT(y1 - y0, x1 - x0);  // runs down the page
  // The cache was released in SetUp, so a null here shows that the whole run was drawn without
  // creating one.
  EXPECT_EQ(GlyphImageCache::PeekThisThread(), nullptr);

  Bitmap b(120, 40);
  Canvas c(b);
  // Scaling x and y differently rules out the cached images, just as rotation does.
  c.Scale(2.0, 1.0);
  DrawTextRun(c, "Wide", 4, 2, 25, Regular(14), Paint::Solid({255, 255, 255, 255}));
  EXPECT_FALSE(test::AllClear(b));
  EXPECT_EQ(GlyphImageCache::PeekThisThread(), nullptr);
}

TEST_F(TextDrawing, FractionalOriginsSnapHalvesAwayFromZero) {
  EXPECT_EQ(RoundHalfAway(0.5), 1.0);
  EXPECT_EQ(RoundHalfAway(2.5), 3.0);
  // Adding a half and rounding down would give 0 here; halves have to move away from zero on the
  // negative side too.
  EXPECT_EQ(RoundHalfAway(-0.5), -1.0);
  EXPECT_EQ(RoundHalfAway(-2.49), -2.0);
  const Font f = Regular(14);
  const Paint white = Paint::Solid({255, 255, 255, 255});
  // Each call draws on a fresh bitmap and returns its pixels. The translation is added to x, so
  // the origin can land on a negative device position.
  auto draw = [&](double x, double y, double tx) {
    Bitmap b(60, 30);
    Canvas c(b);
    c.Translate(tx, 0);
    DrawTextRun(c, "H", 1, x, y, f, white);
    return b.pixels;
  };
  EXPECT_EQ(draw(10.5, 20.5, 0), draw(11, 21, 0));
  EXPECT_EQ(draw(10.49, 20.2, 0), draw(10, 20, 0));
  // Device x = 10 - 10.5 = -0.5 lands on -1.
  EXPECT_EQ(draw(10, 20, -10.5), draw(-1, 20, 0));
  // Guards the check above: if the glyph looked the same at -1 and at 0, that equality would prove
  // nothing.
  EXPECT_NE(draw(10, 20, -10.5), draw(0, 20, 0));
}

TEST_F(TextDrawing, ScaledTextSnapsToDevicePixels) {
  // At scale 2 the image path draws at device size: glyph edges land on whole pixels the same
  // way whatever the logical origin's fraction below half a device pixel.
  const Font f = Regular(10);
  const Paint white = Paint::Solid({255, 255, 255, 255});
  Bitmap a(80, 40), b(80, 40);
  Canvas ca(a), cb(b);
  ca.Scale(2, 2);
  cb.Scale(2, 2);
  DrawTextRun(ca, "Ag", 2, 5.0, 15.0, f, white);
  // The origin is rounded after scaling, so 10.4 and 30.4 fall on 10 and 30, the same pixels as
  // the first run.
  DrawTextRun(cb, "Ag", 2, 5.2, 15.2, f, white);  // 10.4 and 30.4 device pixels
  EXPECT_EQ(a.pixels, b.pixels);
  // One entry each for "A" and "g"; the second canvas finds both already cached.
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(TextDrawing, AlignmentPlacesTheOriginWithinTheRectangle) {
  // Ink of "HH" (flat sides, small side bearings) near, centred and far in a 200-wide box,
  // vertically centred on the box's middle (cap height centred within a pixel or two).
  const graphics::Align aligns[3] = {graphics::Align::kNear, graphics::Align::kCenter,
                                     graphics::Align::kFar};
  int left[3], right[3];
  for (int i = 0; i < 3; ++i) {
    auto g = test::MakeGraphics(240, 60);
    g->DrawText(MakeTextStyle(20, 0xFFFFFF, "Kestin-Inter-Regular", aligns[i]), "HH",
                {20, 10, 220, 50});
    int x0, y0, x1, y1;
    ASSERT_TRUE(test::InkBounds(g->Pixels(), x0, y0, x1, y1));
    left[i] = x0;
    // InkBounds gives the last inked column, so one is added to get the edge just past the ink.
    // The vertical centre below adds one for the same reason.
    right[i] = x1 + 1;
    EXPECT_NEAR((y0 + y1 + 1) / 2.0, 30.0, 1.5) << i;
  }
  // The tolerance of 4 leaves room for the side bearing between the origin and the first ink.
  EXPECT_NEAR(left[0], 20, 4);
  EXPECT_NEAR(right[2], 220, 4);
  EXPECT_NEAR((left[1] + right[1]) / 2.0, 120, 1.5);
  // Alignment may move the text but not change its width, which holds exactly because origins snap
  // to whole pixels.
  EXPECT_EQ(right[0] - left[0], right[2] - left[2]);
}

TEST_F(TextDrawing, BlendWeightScalesAlpha) {
  auto g = test::MakeGraphics(60, 30);
  const graphics::Blend half{0.5f};
  g->DrawText(MakeTextStyle(14, 0xFFFFFF, "Kestin-Inter-Bold"), "I", {0, 0, 60, 30}, &half);
  uint32_t most = 0;
  // The top byte is alpha. The largest value comes from a fully covered pixel of the stem, where
  // 255 x 0.5 is about 128; antialiased edges are lower.
  for (uint32_t p : g->Pixels().pixels) most = std::max(most, p >> 24);
  EXPECT_NEAR(static_cast<int>(most), 128, 1);
}

TEST_F(TextDrawing, EachThreadHasItsOwnCache) {
  const Font f = Regular(12);
  // Fills this thread's cache before the other thread starts, so the null seen there shows that
  // the cache is not shared.
  GetGlyphImage(f, f.typeface->GlyphForCodepoint('x'));
  std::size_t other = 0;
  std::thread t([&] {
    EXPECT_EQ(GlyphImageCache::PeekThisThread(), nullptr);
    GetGlyphImage(f, f.typeface->GlyphForCodepoint('y'));
    GetGlyphImage(f, f.typeface->GlyphForCodepoint('z'));
    other = GlyphImageCache::PeekThisThread()->Size();
    // Releases only the calling thread's cache; the entry for "x" is still counted after the join.
    GlyphImageCache::ReleaseThisThread();
  });
  // Reading other is valid only after the join, and f, captured by reference, must live until
  // then.
  t.join();
  EXPECT_EQ(other, 2u);
  EXPECT_EQ(Entries(), 1u);
}

// Opened and closed calls are counted, so after two opens the first close keeps the cache and the
// second frees it.
TEST_F(TextDrawing, LastEditorClosingFreesTheThreadsCache) {
  GlyphCacheEditorOpened();
  GlyphCacheEditorOpened();
  const Font f = Regular(12);
  GetGlyphImage(f, f.typeface->GlyphForCodepoint('x'));
  GlyphCacheEditorClosed();
  EXPECT_NE(GlyphImageCache::PeekThisThread(), nullptr);
  GlyphCacheEditorClosed();
  EXPECT_EQ(GlyphImageCache::PeekThisThread(), nullptr);
}

TEST_F(TextDrawing, NoEntryOutlivesItsTypeface) {
  const resources::EmbeddedResource* r = resources::FindResource("Kestin-Inter-Bold");
  ASSERT_NE(r, nullptr);
  std::shared_ptr<const graphics::Typeface> face = graphics::Typeface::FromMemory(r->data, r->size);
  const uint32_t id = face->UniqueId();
  // The Font holds a second reference to the typeface. Both it and face must be reset before the
  // typeface is destroyed, which is what removes its entries.
  Font f{face, 12};
  // GlyphImage shares ownership of its pixels, so the image survives when its cache entry is
  // removed.
  const GlyphImage kept = GetGlyphImage(f, face->GlyphForCodepoint('k'));
  ASSERT_NE(kept.image, nullptr);
  EXPECT_EQ(Entries(), 1u);
  f.typeface.reset();
  face.reset();  // the font and its data are gone
  EXPECT_EQ(Entries(), 0u);
  // An image a draw still holds stays valid; a new font never takes the old id.
  EXPECT_GT(kept.image->width, 0);
  auto again = graphics::Typeface::FromMemory(r->data, r->size);
  EXPECT_NE(again->UniqueId(), id);
}

}  // namespace
}  // namespace kestin::ui
