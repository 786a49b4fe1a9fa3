// The embedded fonts and logo are found by name; unknown names give nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/graphics/png_image.h"
#include "framework/graphics/typeface.h"
#include "resources/embedded_resources.h"
#include "tests/ui/ui_test_support.h"
#include "ui/text/glyph_image_cache.h"
#include "ui/text/palette.h"
#include "ui/text/text_style.h"

namespace kestin::ui {
namespace {

TEST(Resources, FontsAreTrueTypeWithTheEditorsCharacters) {
  for (const char* id : ui::palette::kFonts) {
    const resources::EmbeddedResource* r = resources::FindResource(id);
    ASSERT_NE(r, nullptr) << id;
    // TrueType outlines (version 0x00010000), not CFF ("OTTO").
    ASSERT_GE(r->size, 4u);
    EXPECT_EQ(r->data[0], 0);
    EXPECT_EQ(r->data[1], 1);
    auto face = graphics::Typeface::FromMemory(r->data, r->size);
    ASSERT_NE(face, nullptr) << id;
    for (uint32_t cp = 0x21; cp < 0x7F; ++cp) EXPECT_NE(face->GlyphForCodepoint(cp), 0) << cp;
    for (uint32_t cp : {0x221Eu, 0x2026u, 0x00B0u, 0x00B7u, 0x2039u, 0x203Au, 0x2212u}) {
      EXPECT_NE(face->GlyphForCodepoint(cp), 0) << std::hex << cp;
    }
  }
}

// Preset names outside ASCII: every letter of Latin-1 Supplement and Latin Extended-A has its
// own glyph in both fonts (U+0149, which Inter lacks, excepted); beyond them the missing-glyph
// box (glyph 0, which has an outline) stands in. The metrics the layout relies on stay put.
TEST(Resources, FontsCoverLatinSupplementAndExtendedA) {
  for (const char* id : ui::palette::kFonts) {
    const resources::EmbeddedResource* r = resources::FindResource(id);
    ASSERT_NE(r, nullptr) << id;
    auto face = graphics::Typeface::FromMemory(r->data, r->size);
    ASSERT_NE(face, nullptr) << id;
    for (uint32_t cp = 0xA0; cp < 0x180; ++cp) {
      if (cp == 0x149) continue;
      EXPECT_NE(face->GlyphForCodepoint(cp), 0) << id << " " << std::hex << cp;
    }
    for (uint32_t cp : {0x149u, 0x180u, 0x416u, 0x3B1u, 0x4E2Du}) {
      EXPECT_EQ(face->GlyphForCodepoint(cp), 0) << id << " " << std::hex << cp;
    }
    graphics::Path box;
    EXPECT_TRUE(face->GlyphOutline(0, 12.0, box)) << id;

    // 2816 units per em, ascent 2728, descent 680, no line gap.
    EXPECT_NEAR(face->ScaleForSize(2816.0), 1.0, 1e-6);
    double ascent = 0, descent = 0, gap = 0;
    face->VerticalMetrics(2816.0, ascent, descent, gap);
    EXPECT_NEAR(ascent, 2728.0, 1e-3);
    EXPECT_NEAR(descent, 680.0, 1e-3);
    EXPECT_NEAR(gap, 0.0, 1e-3);

    // Names as users type them map to real glyphs, one per character.
    for (const char* name : {"Café", "Größe", "Łódź", "Ærøskøbing", "Ğüzel Şarkı"}) {
      std::vector<uint16_t> glyphs;
      const std::size_t n = graphics::Utf8ToGlyphs(*face, name, std::strlen(name), glyphs);
      std::size_t characters = 0;
      for (const char* c = name; *c; ++c)
        characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
      EXPECT_EQ(n, characters) << name;
      for (std::size_t i = 0; i < n; ++i) EXPECT_NE(glyphs[i], 0) << name << " " << i;
    }
  }
}

// An accented letter draws its accent: "é" reaches well above where "e" starts, and a letter
// beyond the subsets draws the box, not nothing.
TEST(Resources, AccentedLettersDrawTheirOwnGlyphs) {
  auto topInkRow = [](const char* text) {
    auto g = test::MakeGraphics(40, 40);
    g->DrawText(MakeTextStyle(20, 0xFFFFFF, "Kestin-Inter-Regular"), text, {0, 0, 40, 40});
    const auto& px = g->Pixels();
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if ((px.At(x, y) >> 24) > 0) return y;
      }
    }
    return 40;
  };
  const int e = topInkRow("e");
  ASSERT_LT(e, 40);
  EXPECT_LT(topInkRow("é"), e - 3);
  EXPECT_LT(topInkRow("Ł"), e - 3);
  EXPECT_LT(topInkRow("Ж"), 40);
}

TEST(Resources, LogoIs158By22) {
  const resources::EmbeddedResource* r = resources::FindResource("Quenlow.png");
  ASSERT_NE(r, nullptr);
  graphics::Bitmap logo;
  ASSERT_TRUE(graphics::DecodePng(r->data, r->size, logo));
  EXPECT_EQ(logo.width, 158);
  EXPECT_EQ(logo.height, 22);
  graphics::Graphics g(200, 40);
  // Loading under a name is a separate step from the plain decode above, and it is what makes
  // FindBitmap succeed.
  EXPECT_TRUE(g.LoadBitmap("Quenlow.png", r->data, r->size));
  EXPECT_NE(g.FindBitmap("Quenlow.png"), nullptr);
}

TEST(Resources, MissingNamesGiveNothing) {
  EXPECT_EQ(resources::FindResource("Kestin-Inter-Italic"), nullptr);
  EXPECT_EQ(resources::FindResource(""), nullptr);
  auto g = test::MakeGraphics(100, 30);
  EXPECT_EQ(g->FindFont("Roboto-Regular"), nullptr);
  EXPECT_EQ(g->FindBitmap("Other.png"), nullptr);
  // The sizes 9 and 28 are the text lengths without the closing zero.
  EXPECT_FALSE(g->LoadBitmap("Broken.png", "not a png", 9));
  EXPECT_FALSE(g->LoadFont("Broken", "not a font at all, just text", 28));
  // A failed load must not leave its name registered.
  EXPECT_EQ(g->FindFont("Broken"), nullptr);
  // A real font cut short: its table directory points past the end.
  const resources::EmbeddedResource* regular = resources::FindResource("Kestin-Inter-Regular");
  ASSERT_NE(regular, nullptr);
  EXPECT_FALSE(g->LoadFont("Short", regular->data, regular->size / 2));

  // A style naming no loaded font draws nothing and touches no cache.
  GlyphImageCache::ReleaseThisThread();
  // The first call leaves the font name to the default, the second gives one that was not loaded.
  g->DrawText(MakeTextStyle(12, 0xFFFFFF), "Hello", {0, 0, 100, 30});
  g->DrawText(MakeTextStyle(12, 0xFFFFFF, "Nope"), "Hello", {0, 0, 100, 30});
  EXPECT_TRUE(test::AllClear(g->Pixels()));
  // The cache was released just before the two draws, so null here means that neither of them
  // created one.
  EXPECT_EQ(GlyphImageCache::PeekThisThread(), nullptr);
}

}  // namespace
}  // namespace kestin::ui
