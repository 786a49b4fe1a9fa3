// The embedded fonts and logo are found by name; unknown names give nothing.
#include <gtest/gtest.h>

#include "framework/graphics/png_image.h"
#include "framework/graphics/typeface.h"
#include "resources/embedded_resources.h"
#include "tests/ui/ui_test_support.h"
#include "ui/text/glyph_image_cache.h"
#include "ui/text/text_style.h"

namespace kestin::ui {
namespace {

TEST(Resources, FontsAreTrueTypeWithTheEditorsCharacters) {
  for (const char* id : {"Kestin-Inter-Regular", "Kestin-Inter-Bold"}) {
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

TEST(Resources, LogoIs158By22) {
  const resources::EmbeddedResource* r = resources::FindResource("Quenlow.png");
  ASSERT_NE(r, nullptr);
  graphics::Bitmap logo;
  ASSERT_TRUE(graphics::DecodePng(r->data, r->size, logo));
  EXPECT_EQ(logo.width, 158);
  EXPECT_EQ(logo.height, 22);
  graphics::Graphics g(200, 40);
  EXPECT_TRUE(g.LoadBitmap("Quenlow.png", r->data, r->size));
  EXPECT_NE(g.FindBitmap("Quenlow.png"), nullptr);
}

TEST(Resources, MissingNamesGiveNothing) {
  EXPECT_EQ(resources::FindResource("Kestin-Inter-Italic"), nullptr);
  EXPECT_EQ(resources::FindResource(""), nullptr);
  auto g = test::MakeGraphics(100, 30);
  EXPECT_EQ(g->FindFont("Roboto-Regular"), nullptr);
  EXPECT_EQ(g->FindBitmap("Other.png"), nullptr);
  EXPECT_FALSE(g->LoadBitmap("Broken.png", "not a png", 9));
  EXPECT_FALSE(g->LoadFont("Broken", "not a font at all, just text", 28));
  EXPECT_EQ(g->FindFont("Broken"), nullptr);
  // A real font cut short: its table directory points past the end.
  const resources::EmbeddedResource* regular = resources::FindResource("Kestin-Inter-Regular");
  ASSERT_NE(regular, nullptr);
  EXPECT_FALSE(g->LoadFont("Short", regular->data, regular->size / 2));

  // A style naming no loaded font draws nothing and touches no cache.
  GlyphImageCache::ReleaseThisThread();
  g->DrawText(MakeTextStyle(12, 0xFFFFFF), "Hello", {0, 0, 100, 30});
  g->DrawText(MakeTextStyle(12, 0xFFFFFF, "Nope"), "Hello", {0, 0, 100, 30});
  EXPECT_TRUE(test::AllClear(g->Pixels()));
  EXPECT_EQ(GlyphImageCache::PeekThisThread(), nullptr);
}

}  // namespace
}  // namespace kestin::ui
