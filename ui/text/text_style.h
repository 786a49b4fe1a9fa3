#pragma once
// The text styles every control draws with.
// UI thread; allocates nothing.

#include <cstdint>

#include "framework/graphics/graphics.h"

namespace kestin::ui {

// size x 1.21, colour 0xRRGGBB opaque, the font id ("Roboto-Regular" when none is given;
// longer ids are cut to 63 characters), angle 0, the given horizontal alignment, vertically
// centred.
graphics::Text MakeTextStyle(float size, uint32_t colour, const char* fontId = nullptr,
                             graphics::Align align = graphics::Align::kCenter);

}  // namespace kestin::ui
