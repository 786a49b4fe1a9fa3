#pragma once
// Fills a path into an 8-bit coverage image (the glyph images), with exact area coverage.
// The calling thread; allocates only when the rasterizer's buffers grow.

#include "framework/graphics/bitmap.h"
#include "framework/graphics/path.h"
#include "framework/graphics/rasterizer.h"

namespace kestin::graphics {

// Adds coverage of `path` under m to `target` (saturating), nonzero or even-odd.
void FillPathToAlpha(Rasterizer& rasterizer, const Path& path, const Matrix& m, FillRule rule,
                     AlphaBitmap& target);

}  // namespace kestin::graphics
