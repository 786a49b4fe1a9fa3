/*
 * Fills a text style from a few parameters, with fixed defaults for the rest.
 */
#include "ui/text/text_style.h"

#include <cstring>

namespace kestin::ui {

graphics::Text MakeTextStyle(float size, uint32_t colour, const char* fontId,
                             graphics::Align align) {
  graphics::Text t;
  t.size = size * 1.21f;
  t.fgColor = graphics::Color::FromRgb(colour & 0xFFFFFFu, 255);
  const char* id = fontId != nullptr ? fontId : "Roboto-Regular";
  std::memset(t.fontId, 0, sizeof t.fontId);
  // The last byte lies outside the copy limit and stays zero, so an overlong id still ends
  // properly.
  std::strncpy(t.fontId, id, sizeof t.fontId - 1);
  t.angle = 0.0f;
  t.align = align;
  t.valign = graphics::VAlign::kMiddle;
  return t;
}

}  // namespace kestin::ui
