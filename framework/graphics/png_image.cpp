/*
 * Decodes an image in memory with stb_image and converts it pixel by pixel to premultiplied
 * colour, replacing `out` only once everything has succeeded.
 */
#include "framework/graphics/png_image.h"

#include <stb_image.h>

#include <climits>

#include "framework/graphics/color.h"

namespace kestin::graphics {

bool DecodePng(const void* data, std::size_t size, Bitmap& out) {
  // stb_image takes the length as an int, so larger sizes are refused before the cast.
  if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
  int w = 0, h = 0, channels = 0;
  unsigned char* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data),
                                              static_cast<int>(size), &w, &h, &channels, 4);
  if (rgba == nullptr) return false;
  Bitmap b(w, h);
  for (std::size_t i = 0; i < b.pixels.size(); ++i) {
    const unsigned char* p = rgba + i * 4;
    b.pixels[i] = Premultiply(p[3], p[0], p[1], p[2]);
  }
  stbi_image_free(rgba);
  out = std::move(b);
  return true;
}

}  // namespace kestin::graphics
