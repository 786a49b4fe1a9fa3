#pragma once
// PNG decoding (stb_image) into a premultiplied pixel buffer.
// Any thread; allocates the image.

#include <cstddef>

#include "framework/graphics/bitmap.h"

namespace kestin::graphics {

// False (and `out` untouched) when the data are no PNG image.
bool DecodePng(const void* data, std::size_t size, Bitmap& out);

}  // namespace kestin::graphics
