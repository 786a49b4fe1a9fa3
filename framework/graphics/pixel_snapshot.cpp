/*
 * Copies rows between the canvas's target and a buffer whose pixel (0, 0) is rect_'s top-left
 * corner, so Put depends on the rect_ that Take stored.
 */
#include "framework/graphics/pixel_snapshot.h"

#include <cstring>

namespace kestin::graphics {

void PixelSnapshot::Take(Canvas& canvas, const IntRect& r) {
  Bitmap& target = canvas.Target();
  rect_ = r.Intersect({0, 0, target.width, target.height});
  // The old pixels_ stay allocated, but the empty rect_ keeps Put from using them.
  if (rect_.Empty()) return;
  const int w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
  if (pixels_.width != w || pixels_.height != h) pixels_.Resize(w, h);
  for (int y = 0; y < h; ++y) {
    std::memcpy(pixels_.Row(y), target.Row(rect_.top + y) + rect_.left,
                static_cast<size_t>(w) * sizeof(uint32_t));
  }
}

void PixelSnapshot::Put(Canvas& canvas) const {
  if (rect_.Empty()) return;
  Bitmap& target = canvas.Target();
  const IntRect r = rect_.Intersect(canvas.ClipBounds());
  if (r.Empty()) return;
  const size_t bytes = static_cast<size_t>(r.right - r.left) * sizeof(uint32_t);
  for (int y = r.top; y < r.bottom; ++y) {
    // With rect_.left 10 and r.left 14, column 4 of the copy lands in target column 14.
    std::memcpy(target.Row(y) + r.left, pixels_.Row(y - rect_.top) + (r.left - rect_.left), bytes);
  }
}

}  // namespace kestin::graphics
