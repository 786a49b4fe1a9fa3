/*
 * Converts a pixel length to whole logical pixels and back, rounding down.
 */
#include "clap/snap_editor_size.h"

#include <cmath>

namespace kestin {

int SnapEditorSize(int pixels, double scale, int minimum) {
  // Starts high and steps down: 100 at scale 1.5 tries 68 (102), then 67 (100).
  int n = static_cast<int>(std::ceil((pixels + 1) / scale));
  while (n > 0 && static_cast<int>(n * scale) > pixels) --n;
  if (n > kMaxEditorSize)
    n = kMaxEditorSize;
  else if (n < minimum)
    n = minimum;
  return static_cast<int>(n * scale);
}

}  // namespace kestin
