/*
 * Sweeps a flattened path and lays its coverage over what an 8-bit image already holds, so several
 * paths can build up in one target.
 */
#include "framework/graphics/alpha_fill.h"

#include "framework/graphics/color.h"

namespace kestin::graphics {
namespace {

class AlphaSink final : public CoverageSink {
 public:
  explicit AlphaSink(AlphaBitmap& target) : target_(target) {}
  bool SplitFree() const override { return true; }
  void Row(int y, int x, int count, const uint8_t* cov) override {
    uint8_t* dst = target_.Row(y) + x;
    // Half over half gives about three quarters: 128 over 128 is 128 plus 128 * 127 / 255, near
    // 192.
    for (int i = 0; i < count; ++i) {
      // Source-over of coverage onto coverage.
      dst[i] = static_cast<uint8_t>(cov[i] + Mul255(dst[i], 255u - cov[i]));
    }
  }

 private:
  AlphaBitmap& target_;
};

}  // namespace

void FillPathToAlpha(Rasterizer& rasterizer, const Path& path, const Matrix& m, FillRule rule,
                     AlphaBitmap& target) {
  FlatPath flat;
  path.Flatten(m, 0.1, flat);
  // AlphaSink::Row checks no bounds and relies on this rectangle.
  rasterizer.Reset({0, 0, target.width, target.height});
  rasterizer.AddFlatPath(flat);
  AlphaSink sink(target);
  rasterizer.Sweep(rule, sink);
}

}  // namespace kestin::graphics
