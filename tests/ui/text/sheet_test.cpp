// Sheets of the icons and text at scales 1, 1.5 and 2, written as PNG files to look at; their
// hashes also pin the pixels on every platform (glyph outlines and the rasterizer are
// deterministic).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/framework/graphics/test_images.h"
#include "tests/ui/ui_test_support.h"
#include "ui/text/glyph_image_cache.h"
#include "ui/text/text_style.h"
#include "ui/text/vector_icons.h"

namespace kestin::ui {
namespace {

using graphics::Color;

// The order must match the type index given to DrawBandTypeIcon, as DrawSheet uses the same t for
// the icon and its label.
const char* const kNames[8] = {"Bell",     "Low Shelf", "High Shelf", "Low Cut",
                               "High Cut", "Notch",     "Band Pass",  "Tilt"};

// Coordinates are logical units on a 400 x 200 sheet; the graphics object applies the scale. Any
// visible change here alters the recorded hashes.
void DrawSheet(graphics::Graphics& g) {
  g.FillRect({255, 24, 27, 33}, {0, 0, 400, 200});
  const Color ink{255, 220, 224, 230};
  for (int t = 0; t < 8; ++t) {
    // Columns are 48 apart, so the last icon starts at 346 and its label ends at 380, inside the
    // sheet.
    const float x = 10 + t * 48;
    DrawBandTypeIcon(g, t, x, 10, 1.0f, ink);
    g.DrawText(MakeTextStyle(7, 0xB0B8C4, "Kestin-Inter-Regular"), kNames[t],
               {x - 10, 28, x + 34, 38});
  }
  for (int p = 0; p < 5; ++p) DrawPlacementIcon(g, p, 10 + p * 34, 48, 1.0f, 0x181B21);
  DrawPowerIcon(g, 200, 56, 0.7f, {255, 214, 170, 85});
  DrawHeadphonesIcon(g, 230, 56, 0.7f, ink);
  DrawTriangleIcon(g, 260, 56, 0.7f, ink);
  DrawChevron(g, 290, 56, 4, 2.5f, false, ink, 1.5f);
  DrawChevron(g, 310, 56, 4, 2.5f, true, ink, 1.5f);
  g.DrawText(MakeTextStyle(16, 0xFFFFFF, "Kestin-Inter-Bold", graphics::Align::kNear),
             "Kestin EQ 1.0", {10, 72, 390, 96});
  // The escapes are UTF-8 for infinity, the ellipsis and the degree sign. A hex escape swallows
  // any hex digits that follow it, so the character after each one must not be such a digit.
  g.DrawText(MakeTextStyle(10, 0xD6AA55, "Kestin-Inter-Regular", graphics::Align::kNear),
             "20 Hz  1.00 kHz  -\xE2\x88\x9E dB  \xE2\x88\x9E:1  Save As\xE2\x80\xA6  45\xC2\xB0",
             {10, 96, 390, 112});
  g.DrawText(MakeTextStyle(9, 0xC0C0C0, "Kestin-Inter-Regular", graphics::Align::kNear),
             "The quick brown fox jumps over the lazy dog 0123456789 %&()[]{}<>/\\|@#$",
             {10, 112, 390, 126});
  graphics::Text centred = MakeTextStyle(9, 0xFFFFFF, "Kestin-Inter-Regular");
  g.FillRect({255, 45, 50, 60}, {10, 130, 130, 150});
  g.DrawText(centred, "centred", {10, 130, 130, 150});
  centred.align = graphics::Align::kFar;
  g.FillRect({255, 45, 50, 60}, {140, 130, 260, 150});
  g.DrawText(centred, "far", {140, 130, 260, 150});
  graphics::Text turned = MakeTextStyle(9, 0xFFFFFF, "Kestin-Inter-Regular");
  // Turned text is drawn from outlines instead of cached glyph images, so the sheet covers both
  // drawing paths.
  turned.angle = -90;
  g.FillRect({255, 45, 50, 60}, {270, 120, 290, 195});
  g.DrawText(turned, "rotated", {270, 120, 290, 195});
  const graphics::Blend faint{0.35f};
  g.DrawText(MakeTextStyle(9, 0xFFFFFF, "Kestin-Inter-Bold"), "blended", {300, 130, 390, 150},
             &faint);
  const resources::EmbeddedResource* logo = resources::FindResource("Quenlow.png");
  // The target is 158 x 22, the logo's own size, so it is not resampled at scale 1. If the logo
  // fails to load it is merely left out here, and the hash comparison then fails.
  if (logo != nullptr && g.LoadBitmap("Quenlow.png", logo->data, logo->size)) {
    g.DrawBitmap(*g.FindBitmap("Quenlow.png"), {10, 160, 168, 182});
  }
}

// Recorded from the Linux release build, checked on every platform.
struct Golden {
  float scale;
  uint64_t hash;
};
const Golden kGolden[] = {
    {1.0f, 0xa82795e4ab21546cull},
    {1.5f, 0xe8720d923ca39691ull},
    {2.0f, 0x059544653e5ff088ull},
};

// The cache is emptied first so that the glyph images are built during this test, and again at the
// end so that none are left for later tests on this thread.
TEST(Sheet, IconsAndTextAtThreeScales) {
  GlyphImageCache::ReleaseThisThread();
  for (const Golden& gold : kGolden) {
    auto g = test::MakeGraphics(400, 200, gold.scale);
    DrawSheet(*g);
    char name[64];
    std::snprintf(name, sizeof name, "/sheet_x%.1f.png", gold.scale);
    // Written before the comparison, so the picture is there to look at when the hash differs.
    graphics::test::WritePng(graphics::test::OutputFolder() + name, g->Pixels());
    const uint64_t h = graphics::test::HashPixels(g->Pixels());
    // Prints a line in the form of a kGolden row, ready to be copied there after an intended
    // change in drawing.
    std::printf("    {%.1ff, 0x%016" PRIx64 "ull},\n", gold.scale, h);
    EXPECT_EQ(h, gold.hash) << gold.scale;
  }
  GlyphImageCache::ReleaseThisThread();
}

}  // namespace
}  // namespace kestin::ui
