#pragma once
// A graphics object with the embedded fonts loaded and the editor's text step installed.

#include <cstdint>
#include <memory>

#include "framework/graphics/graphics.h"
#include "resources/embedded_resources.h"
#include "ui/text/palette.h"
#include "ui/text/text_drawing.h"

namespace kestin::ui::test {

inline std::unique_ptr<graphics::Graphics> MakeGraphics(int w, int h, float scale = 1.0f) {
  auto g = std::make_unique<graphics::Graphics>(w, h, scale);
  for (const char* id : ui::palette::kFonts) {
    const resources::EmbeddedResource* r = resources::FindResource(id);
    if (r != nullptr) g->LoadFont(id, r->data, r->size);
  }
  g->SetTextHook(&DrawTextHook);
  return g;
}

// The smallest rectangle of pixels with any alpha; false when none.
inline bool InkBounds(const graphics::Bitmap& b, int& x0, int& y0, int& x1, int& y1) {
  x0 = y0 = 1 << 30;
  x1 = y1 = -1;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if ((b.At(x, y) >> 24) == 0) continue;
      x0 = x < x0 ? x : x0;
      y0 = y < y0 ? y : y0;
      x1 = x > x1 ? x : x1;
      y1 = y > y1 ? y : y1;
    }
  }
  return x1 >= 0;
}

inline bool AllClear(const graphics::Bitmap& b) {
  for (uint32_t p : b.pixels) {
    if (p != 0) return false;
  }
  return true;
}

}  // namespace kestin::ui::test
