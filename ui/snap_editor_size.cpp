#include "ui/snap_editor_size.h"

#include <algorithm>
#include <cmath>

namespace kestin {

int SnapEditorSize(int64_t pixels, double scale, int minimum) {
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
  pixels = std::clamp<int64_t>(pixels, -1, kLargestProposal);
  // 64-bit throughout: pixels + 1 and the products cannot overflow at these bounds.
  auto n = static_cast<int64_t>(std::ceil(static_cast<double>(pixels + 1) / scale));
  while (n > 0 && static_cast<int64_t>(static_cast<double>(n) * scale) > pixels) --n;
  if (n > kMaxEditorSize)
    n = kMaxEditorSize;
  else if (n < minimum)
    n = minimum;
  return static_cast<int>(static_cast<double>(n) * scale);
}

}  // namespace kestin
