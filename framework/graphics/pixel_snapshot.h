#pragma once
// A copy of a rectangle of a canvas's pixels, put back later in place of drawing them again:
// the cached layers of a control whose lower layers did not change. Putting it back gives
// exactly the pixels that were taken, within the canvas's clip bounds.
// UI thread (the canvas's); allocates only when the rectangle's size changes.

#include "framework/graphics/bitmap.h"
#include "framework/graphics/canvas.h"

namespace kestin::graphics {

class PixelSnapshot {
 public:
  bool Holds() const { return !rect_.Empty(); }
  const IntRect& Bounds() const { return rect_; }
  void Drop() { rect_ = {}; }

  // Copies the pixels of r (device pixels, cut to the target).
  void Take(Canvas& canvas, const IntRect& r);
  // Copies the held pixels back where they were, only inside the canvas's clip bounds.
  void Put(Canvas& canvas) const;

 private:
  IntRect rect_{};
  Bitmap pixels_;
};

}  // namespace kestin::graphics
