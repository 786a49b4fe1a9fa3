/*
 * Draws paths, strokes and images into a premultiplied 32-bit bitmap, through a clip made of a
 * device rectangle and an optional coverage mask. Shapes are flattened to polygons and swept by
 * the rasterizer into rows of coverage, which a sink turns into pixels or into a new clip mask.
 * Images that land on whole pixels skip the rasterizer and are blended row by row. Save and
 * Restore stack the matrix and clip, while the masks sit in a pool used like a stack. While a
 * coverage record is open, fills and strokes can repaint from kept rows as long as the sequence of
 * shapes matches.
 */
#include "framework/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/pixel_ops.h"

namespace kestin::graphics {
namespace {

constexpr double kTolerance = 0.1;  // device pixels between a curve and its polygon

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
int RoundToInt(double v) {
  return static_cast<int>(std::floor(v + 0.5));
}

// The tolerance absorbs rounding left by matrix arithmetic, so 12.0000000001 still takes the
// whole-pixel paths. NaN and infinity fail the test.
bool IsWhole(double v) {
  return std::fabs(v - std::round(v)) < 1e-9;
}

// Takes straight channels and alpha on a 0 to 255 scale, fractions allowed. Channels are scaled by
// the unrounded alpha, then capped at the rounded one, because a premultiplied channel must not
// exceed its alpha. White at alpha 127.5 gives 0x80808080.
uint32_t PremultiplyFloat(double a, double r, double g, double b) {
  const double ka = std::clamp(a, 0.0, 255.0) / 255.0;
  auto ch = [&](double c) {
    return static_cast<uint32_t>(std::clamp(std::floor(c * ka + 0.5), 0.0, 255.0));
  };
  const uint32_t ua = static_cast<uint32_t>(std::floor(std::clamp(a, 0.0, 255.0) + 0.5));
  return (ua << 24) | (std::min(ch(r), ua) << 16) | (std::min(ch(g), ua) << 8) |
         std::min(ch(b), ua);
}

uint32_t WeightToByte(double w) {
  return static_cast<uint32_t>(std::floor(std::clamp(w, 0.0, 1.0) * 255.0 + 0.5));
}

// Colour of a gradient at t, premultiplied, with the weight applied to the alpha.
uint32_t GradientAt(const Paint& p, double t) {
  // The stops must come in rising offset order; the search below does not sort them.
  const GradientStop* s = p.stops;
  const int n = p.stopCount;
  const double w = std::clamp(p.weight, 0.0, 1.0);
  if (n == 0) return 0;
  if (n == 1 || t <= s[0].offset) {
    return PremultiplyFloat(s[0].color.a * w, s[0].color.r, s[0].color.g, s[0].color.b);
  }
  if (t >= s[n - 1].offset) {
    const Color& c = s[n - 1].color;
    return PremultiplyFloat(c.a * w, c.r, c.g, c.b);
  }
  // Finds the segment that holds t. The bound k + 2 < n keeps s[k + 1] valid. Where two stops
  // share an offset the later one wins, which makes a hard edge: with offsets 0, 0.5, 0.5, 1 and t
  // = 0.5, k ends at 2 and f is 0.
  int k = 0;
  while (k + 2 < n && t >= s[k + 1].offset) ++k;
  const double span = s[k + 1].offset - s[k].offset;
  const double f = span > 0 ? (t - s[k].offset) / span : 1.0;
  const Color& a = s[k].color;
  const Color& b = s[k + 1].color;
  auto lerp = [f](int x, int y) { return x + (y - x) * f; };
  // Stops are mixed unpremultiplied and the result is premultiplied once. Halfway from opaque red
  // to clear red, at weight 1, alpha is 127.5 and the pixel is 0x80800000.
  return PremultiplyFloat(lerp(a.a, b.a) * w, lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b));
}

uint32_t SampleNearest(const Bitmap& img, double u, double v) {
  const double fu = std::floor(u), fv = std::floor(v);
  // The range is tested on doubles, before the casts, so a coordinate too large for int never
  // reaches them. Outside the image the sample is transparent.
  if (fu < 0 || fv < 0 || fu >= img.width || fv >= img.height) return 0;
  return img.At(static_cast<int>(fu), static_cast<int>(fv));
}

uint32_t SampleNearestA(const AlphaBitmap& img, double u, double v) {
  const double fu = std::floor(u), fv = std::floor(v);
  if (fu < 0 || fv < 0 || fu >= img.width || fv >= img.height) return 0;
  return img.Row(static_cast<int>(fv))[static_cast<int>(fu)];
}

// Spreads a sample over the four pixels around (u, v) and lets fetch add each weighted value to
// out. Pixel centres lie at halves, hence the shift by 0.5: u = 2.5 falls wholly on column 2,
// while u = 3.0 takes half of column 2 and half of column 3.
template <typename Fetch>
void Bilinear(double u, double v, Fetch fetch, double out[4]) {
  u -= 0.5;
  v -= 0.5;
  const double x0 = std::floor(u), y0 = std::floor(v);
  const double fx = u - x0, fy = v - y0;
  // The clamp keeps the casts within int. The low limit is -2 so that the right or lower
  // neighbour, at -1, is still outside the image.
  const int ix = static_cast<int>(std::clamp(x0, -2.0, 1e8));
  const int iy = static_cast<int>(std::clamp(y0, -2.0, 1e8));
  const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  const int dx[4] = {0, 1, 0, 1}, dy[4] = {0, 0, 1, 1};
  for (int c = 0; c < 4; ++c) out[c] = 0;
  for (int k = 0; k < 4; ++k) {
    if (w[k] == 0) continue;
    fetch(ix + dx[k], iy + dy[k], w[k], out);
  }
}

// Neighbours outside the image add nothing, so its borders fade out: on a row centre of an opaque
// image, u = 0 gives alpha 128.
uint32_t SampleBilinear(const Bitmap& img, double u, double v) {
  double acc[4];
  Bilinear(
      u, v,
      [&](int x, int y, double w, double* o) {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
        const uint32_t p = img.At(x, y);
        o[0] += w * (p >> 24);
        o[1] += w * ((p >> 16) & 0xFF);
        o[2] += w * ((p >> 8) & 0xFF);
        o[3] += w * (p & 0xFF);
      },
      acc);
  auto b = [](double x) {
    return static_cast<uint32_t>(std::clamp(std::floor(x + 0.5), 0.0, 255.0));
  };
  const uint32_t a = b(acc[0]);
  return (a << 24) | (std::min(b(acc[1]), a) << 16) | (std::min(b(acc[2]), a) << 8) |
         std::min(b(acc[3]), a);
}

uint32_t SampleBilinearA(const AlphaBitmap& img, double u, double v) {
  double acc[4];
  Bilinear(
      u, v,
      [&](int x, int y, double w, double* o) {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
        o[0] += w * img.Row(y)[x];
      },
      acc);
  return static_cast<uint32_t>(std::clamp(std::floor(acc[0] + 0.5), 0.0, 255.0));
}

// Paints rows of coverage into the target through the clip mask.
class PaintSink final : public CoverageSink {
 public:
  // The paint, target, mask and both scratch vectors are held by reference and must outlive the
  // sink. The vectors belong to the canvas, so their storage carries over from one shape to the
  // next.
  PaintSink(Bitmap& target, const ClipMask* mask, const Paint& paint, const Matrix& deviceToUser,
            std::vector<uint32_t>& shade, std::vector<uint8_t>& masked)
      : target_(target),
        mask_(mask),
        paint_(paint),
        inv_(deviceToUser),
        shade_(shade),
        masked_(masked) {
    if (paint.kind == Paint::Kind::kSolid) {
      const Color& c = paint.color;
      solid_ = PremultiplyFloat(c.a * std::clamp(paint.weight, 0.0, 1.0), c.r, c.g, c.b);
    } else if (paint.kind == Paint::Kind::kLinearGradient) {
      const double dx = paint.x1 - paint.x0, dy = paint.y1 - paint.y0;
      const double len2 = dx * dx + dy * dy;
      // Dividing the direction by its squared length makes a dot product with the offset from the
      // start give t directly. From (10, 0) to (30, 0), gx_ is 20 / 400 = 0.05, so x = 20 gives t
      // = 0.5. A gradient of zero length gets t = 0 everywhere.
      gx_ = len2 > 0 ? dx / len2 : 0;
      gy_ = len2 > 0 ? dy / len2 : 0;
    } else {
      // Joins device-to-user and user-to-image in one matrix, so Shade can step through image
      // coordinates along a row.
      toImage_ = paint.imageFromUser.Then(inv_);
      weight8_ = WeightToByte(paint.weight);
      const Color& c = paint.color;
      tint_ = PremultiplyFloat(c.a * std::clamp(paint.weight, 0.0, 1.0), c.r, c.g, c.b);
    }
  }

  // A solid colour, or a gradient that does not change along a row, paints each pixel on its
  // own.
  bool SplitFree() const override {
    if (paint_.kind == Paint::Kind::kSolid) return true;
    if (paint_.kind != Paint::Kind::kLinearGradient) return false;
    // t is exactly the same along the row only when no term of it moves with x.
    const Point step = inv_.ApplyVector({1.0, 0.0});
    // Stricter than the test in Row, which looks at the sum. Two nonzero terms that cancel would
    // still let t differ by rounding with the pixel a row starts at, so cutting such a row could
    // change its colour.
    return (step.x == 0.0 || gx_ == 0.0) && (step.y == 0.0 || gy_ == 0.0);
  }

  void Row(int y, int x, int count, const uint8_t* cov) override {
    uint32_t* dst = target_.Row(y) + x;
    const uint8_t* m = mask_ ? mask_->At(x, y) : nullptr;
    if (paint_.kind == Paint::Kind::kSolid) {
      SolidRow(solid_, dst, MaskedCoverage(m, count, cov), count);
      return;
    }
    if (paint_.kind == Paint::Kind::kLinearGradient) {
      // A gradient that does not change along the row paints it like a solid colour.
      const Point p0 = inv_.Apply({x + 0.5, y + 0.5});
      const Point step = inv_.ApplyVector({1.0, 0.0});
      // This also catches the zero-length gradient. One colour, taken at the row's first pixel,
      // then serves the whole run.
      if (step.x * gx_ + step.y * gy_ == 0.0) {
        SolidRow(GradientAt(paint_, (p0.x - paint_.x0) * gx_ + (p0.y - paint_.y0) * gy_), dst,
                 MaskedCoverage(m, count, cov), count);
        return;
      }
    }
    if (shade_.size() < static_cast<size_t>(count)) shade_.resize(count);
    uint32_t* s = shade_.data();
    // Shade leaves entries under zero coverage or a shut mask unwritten, so they may hold colours
    // of an earlier row. The loop below must skip the same pixels before it reads s[i].
    Shade(y, x, count, cov, m, s);
    for (int i = 0; i < count; ++i) {
      uint32_t c = cov[i];
      if (m) c = Mul255(c, m[i]);
      if (c == 0) continue;
      if (c == 255) {
        dst[i] = (s[i] >> 24) == 255 ? s[i] : Over(s[i], dst[i]);
      } else {
        dst[i] = Over(MulPixel(s[i], c), dst[i]);
      }
    }
  }

 private:
  // Coverage times the clip mask, when there is one.
  const uint8_t* MaskedCoverage(const uint8_t* m, int count, const uint8_t* cov) {
    // Without a mask the caller's own bytes come back uncopied. Otherwise the result lives in
    // masked_ and lasts until the next call.
    if (m == nullptr) return cov;
    if (masked_.size() < static_cast<size_t>(count)) masked_.resize(count);
    MulBytes(cov, m, masked_.data(), count);
    return masked_.data();
  }

  // Source-over of one colour through coverage, by runs: nothing under zero coverage, the
  // colour itself (or its blend) under full coverage, the general blend between.
  static void SolidRow(uint32_t colour, uint32_t* dst, const uint8_t* cov, int count) {
    if ((colour >> 24) == 0) return;
    const bool opaque = (colour >> 24) == 255;
    if (count <= 4) {
      // Pieces of a pixel or two (thin lines, edges): the formulas themselves.
      for (int i = 0; i < count; ++i) {
        const uint32_t c = cov[i];
        if (c == 255 && opaque) {
          dst[i] = colour;
        } else if (c != 0) {
          dst[i] = Over(MulPixel(colour, c), dst[i]);
        }
      }
      return;
    }
    // Coverage 0, 0, 90, 255, 255, 255, 40 is handled as a skip of two, a blend of one, a fill of
    // three and a blend of one. The scans start at i + 1 because pixel i is already classified.
    int i = 0;
    while (i < count) {
      const uint32_t c = cov[i];
      if (c == 0) {
        i = ScanWhile(cov, i + 1, count, 0);
      } else if (c == 255) {
        const int j = ScanWhile(cov, i + 1, count, 255);
        if (opaque) {
          std::fill(dst + i, dst + j, colour);
        } else {
          BlendColour(colour, dst + i, j - i);
        }
        i = j;
      } else {
        const int j = ScanPartial(cov, i + 1, count);
        BlendColourCoverage(colour, cov + i, dst + i, j - i);
        i = j;
      }
    }
  }

  void Shade(int y, int x, int count, const uint8_t* cov, const uint8_t* m, uint32_t* out) {
    // Device pixels are sampled at their centres, hence the halves in both directions.
    const double py = y + 0.5;
    if (paint_.kind == Paint::Kind::kLinearGradient) {
      // t along the gradient line of the user point under each pixel centre.
      const Point p0 = inv_.Apply({x + 0.5, py});
      const Point step = inv_.ApplyVector({1.0, 0.0});
      const double t0 = (p0.x - paint_.x0) * gx_ + (p0.y - paint_.y0) * gy_;
      const double dt = step.x * gx_ + step.y * gy_;
      if (dt == 0.0) {
        const uint32_t c = GradientAt(paint_, t0);
        for (int i = 0; i < count; ++i) out[i] = c;
        return;
      }
      for (int i = 0; i < count; ++i) {
        if (cov[i] == 0 || (m && m[i] == 0)) continue;
        // t is computed afresh from t0 rather than summed step by step, so rounding errors do not
        // pile up along a long row.
        out[i] = GradientAt(paint_, t0 + dt * i);
      }
      return;
    }
    const Point q0 = toImage_.Apply({x + 0.5, py});
    const Point step = toImage_.ApplyVector({1.0, 0.0});
    const bool bilinear = paint_.sampling == Sampling::kBilinear;
    for (int i = 0; i < count; ++i) {
      if (cov[i] == 0 || (m && m[i] == 0)) continue;
      const double u = q0.x + step.x * i, v = q0.y + step.y * i;
      if (paint_.kind == Paint::Kind::kImage) {
        uint32_t p =
            bilinear ? SampleBilinear(*paint_.image, u, v) : SampleNearest(*paint_.image, u, v);
        // Image pixels are already premultiplied, so the weight scales all four channels alike.
        out[i] = weight8_ == 255 ? p : MulPixel(p, weight8_);
      } else {
        // The paint's weight is already in tint_, so weight8_ plays no part here.
        const uint32_t a = bilinear ? SampleBilinearA(*paint_.alphaImage, u, v)
                                    : SampleNearestA(*paint_.alphaImage, u, v);
        out[i] = MulPixel(tint_, a);
      }
    }
  }

  Bitmap& target_;
  const ClipMask* mask_;
  const Paint& paint_;
  Matrix inv_;
  std::vector<uint32_t>& shade_;
  std::vector<uint8_t>& masked_;
  uint32_t solid_ = 0;
  double gx_ = 0, gy_ = 0;
  Matrix toImage_;
  uint32_t weight8_ = 255;
  uint32_t tint_ = 0;
};

// Writes coverage (times the previous mask) into a new clip mask.
class MaskSink final : public CoverageSink {
 public:
  MaskSink(ClipMask& mask, const ClipMask* previous, bool antialias)
      : mask_(mask), previous_(previous), antialias_(antialias) {}
  // The mask is cleared before, and zero coverage writes zero.
  bool SplitFree() const override { return true; }
  // Writes into the new mask in device coordinates. Multiplying in the previous mask makes the new
  // one stand for the whole chain of clips, so painting has a single mask to consult.
  void Row(int y, int x, int count, const uint8_t* cov) override {
    uint8_t* dst = mask_.At(x, y);
    const uint8_t* prev = previous_ ? previous_->At(x, y) : nullptr;
    if (antialias_) {
      if (prev) {
        MulBytes(cov, prev, dst, count);
      } else {
        std::memcpy(dst, cov, static_cast<size_t>(count));
      }
      return;
    }
    // Without anti-aliasing the mask is 0 or 255, so the previous mask passes through or not.
    for (int i = 0; i < count; ++i) {
      // Half coverage decides: 127 shuts the pixel and 128 opens it.
      const uint8_t keep = cov[i] >= 128 ? 255 : 0;
      dst[i] = prev ? (prev[i] & keep) : keep;
    }
  }

 private:
  ClipMask& mask_;
  const ClipMask* previous_;
  bool antialias_;
};

// Copies of an image side by side, blended where the shape covers at least half a pixel and
// the clip mask (if any) lets through: what a clip mask without anti-aliasing would give.
class TileSink final : public CoverageSink {
 public:
  TileSink(Bitmap& target, const ClipMask* mask, const Bitmap& tile, int x, int y, int count)
      : target_(target), mask_(mask), tile_(tile), x0_(x), y0_(y), x1_(x + tile.width * count) {}

  void Row(int y, int x, int count, const uint8_t* cov) override {
    // The copies form one strip, a single tile high and count tiles wide, running from x0_ up to
    // but not including x1_. Coverage outside it paints nothing.
    if (y < y0_ || y >= y0_ + tile_.height) return;
    int from = std::max(x, x0_);
    const int to = std::min(x + count, x1_);
    uint32_t* dst = target_.Row(y);
    const uint32_t* src = tile_.Row(y - y0_);
    const int w = tile_.width;
    while (from < to) {
      // A run of covered pixels, cut where a copy of the image ends.
      from = x + ScanHalf(cov, from - x, to - x, false);
      // cov begins at x while from is a device column, so from - x goes into the scan and x is
      // added back to its result.
      const int end = x + ScanHalf(cov, from - x, to - x, true);
      for (int i = from; i < end;) {
        // Starting at from >= x0_ keeps the remainder from going negative. With a tile 10 wide at
        // x0_ = 100, a run from 117 to 135 is blended as 117 to 120 starting at tile column 7,
        // then 120 to 130 and 130 to 135 starting at column 0.
        const int u = (i - x0_) % w;
        const int stop = std::min(end, i + (w - u));
        if (mask_ == nullptr) {
          BlendImage(src + u, dst + i, stop - i);
        } else {
          const uint8_t* m = mask_->At(i, y);
          for (int k = i; k < stop; ++k) {
            const uint32_t a = m[k - i];
            const uint32_t p = src[u + (k - i)];
            if (a == 255) {
              dst[k] = Over(p, dst[k]);
            } else if (a != 0) {
              dst[k] = Over(MulPixel(p, a), dst[k]);
            }
          }
        }
        i = stop;
      }
      from = end;
    }
  }

 private:
  Bitmap& target_;
  const ClipMask* mask_;
  const Bitmap& tile_;
  int x0_, y0_, x1_;
};

}  // namespace

// The bitmap is not owned and must outlive the canvas.
Canvas::Canvas(Bitmap& target) : target_(&target) {
  ResetRegion();
}

void Canvas::ResetRegion() {
  SetRegion({0, 0, target_->width, target_->height});
}

// Starts a fresh drawing state: saved states, matrix and clip are dropped, while the mask buffers
// stay in the pool for reuse. The region is cut to the bitmap's size at this moment, so a bitmap
// resized later needs this call or ResetRegion again before drawing.
void Canvas::SetRegion(const IntRect& r) {
  region_ = r.Intersect({0, 0, target_->width, target_->height});
  stack_.clear();
  state_ = {};
  state_.clip = region_;
  masksUsed_ = 0;
}

void Canvas::Save() {
  stack_.push_back(state_);
}

void Canvas::Restore() {
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
  // Gives back the masks made since the matching Save. If the saved state used slot 1 and slots 2
  // and 3 were filled since, the count returns to 2 and the next ClipPath overwrites slot 2. A
  // state without a mask holds -1, which gives 0.
  masksUsed_ = state_.mask + 1;
}

// Overwrites the pixels of the region, without blending and regardless of the current clip and
// matrix.
void Canvas::Clear(uint32_t value) {
  if (region_.Empty()) return;
  // memset can write the value when its four bytes are equal, as in 0 or 0x80808080. Opaque black,
  // 0xFF000000, takes the row loop instead.
  const bool bytes = (value & 0xFFu) * 0x01010101u == value;
  if (bytes && region_.left == 0 && region_.right == target_->width) {
    // Whole rows: one block, which the library's fill writes fastest.
    std::memset(target_->Row(region_.top), static_cast<int>(value & 0xFFu),
                static_cast<size_t>(region_.bottom - region_.top) * target_->width * 4);
    return;
  }
  for (int y = region_.top; y < region_.bottom; ++y) {
    uint32_t* row = target_->Row(y);
    std::fill(row + region_.left, row + region_.right, value);
  }
}

void Canvas::ClipRect(double x, double y, double w, double h) {
  const Matrix& m = state_.matrix;
  // A rectangle that lands on whole device pixels just narrows the clip and needs no mask, which
  // keeps later painting cheaper. Fractional or rotated ones go through ClipPath.
  if (m.IsAxisAligned()) {
    const Point a = m.Apply({x, y}), b = m.Apply({x + w, y + h});
    // A mirroring matrix swaps the corners, so the edges are sorted first.
    const double l = std::min(a.x, b.x), r = std::max(a.x, b.x);
    const double t = std::min(a.y, b.y), btm = std::max(a.y, b.y);
    if (IsWhole(l) && IsWhole(r) && IsWhole(t) && IsWhole(btm)) {
      // Keeps the casts below within int for very large rectangles.
      const double lim = 1e8;
      const IntRect rect{static_cast<int>(std::round(std::clamp(l, -lim, lim))),
                         static_cast<int>(std::round(std::clamp(t, -lim, lim))),
                         static_cast<int>(std::round(std::clamp(r, -lim, lim))),
                         static_cast<int>(std::round(std::clamp(btm, -lim, lim)))};
      state_.clip = state_.clip.Intersect(rect);
      return;
    }
  }
  rectPath_.Clear();
  rectPath_.AddRect(x, y, w, h);
  ClipPath(rectPath_);
}

void Canvas::ClipPath(const Path& path, FillRule rule, bool antialias) {
  path.Flatten(state_.matrix, kTolerance, flat_);
  rasterizer_.Reset(state_.clip);
  rasterizer_.AddFlatPath(flat_);
  const IntRect bounds = rasterizer_.Bounds();
  // A shape that covers nothing shuts the clip, and later fills return at once.
  if (bounds.Empty()) {
    state_.clip = {};
    rasterizer_.Reset({});
    return;
  }
  if (static_cast<size_t>(masksUsed_) >= masks_.size()) {
    masks_.push_back(std::make_unique<ClipMask>());
  }
  // Sized to the clip's bounds and cleared. The buffer only grows, at once to the clip it lies
  // in, so that shapes moving inside the same clip never grow it again.
  ClipMask& mask = *masks_[masksUsed_];
  const IntRect& outer = state_.clip;
  mask.pixels.pixels.reserve(static_cast<size_t>(outer.right - outer.left) *
                             static_cast<size_t>(outer.bottom - outer.top));
  mask.left = bounds.left;
  mask.top = bounds.top;
  // Resize also zeroes the pixels, which MaskSink needs: places the sweep does not reach must read
  // as shut.
  mask.pixels.Resize(bounds.right - bounds.left, bounds.bottom - bounds.top);
  // The current mask sits in a slot below masksUsed_, so it is never the buffer being written.
  const ClipMask* previous = state_.mask >= 0 ? masks_[state_.mask].get() : nullptr;
  MaskSink sink(mask, previous, antialias);
  rasterizer_.Sweep(rule, sink);
  // The clip shrinks to the rectangle the mask holds. Painting stays inside the clip, so it does
  // not ask the mask for pixels beyond its buffer.
  state_.mask = masksUsed_++;
  state_.clip = bounds;
}

// Hands rows on to the painting sink and keeps a copy of each.
class RecordingSink final : public CoverageSink {
 public:
  RecordingSink(CoverageSink& next, std::vector<uint8_t>& bytes,
                std::vector<CoverageRecord::Row>& rows)
      : next_(next), bytes_(bytes), rows_(rows) {}
  // Passes on the painting sink's answer, so recording does not change how rows may be cut.
  bool SplitFree() const override { return next_.SplitFree(); }
  void Row(int y, int x, int count, const uint8_t* coverage) override {
    // The offset is taken before the bytes are appended, so it marks where this row's coverage
    // begins. What is kept is raw coverage, before clip mask and colour, so a replay may use other
    // masks and paints.
    rows_.push_back({y, x, count, bytes_.size()});
    bytes_.insert(bytes_.end(), coverage, coverage + count);
    next_.Row(y, x, count, coverage);
  }

 private:
  CoverageSink& next_;
  std::vector<uint8_t>& bytes_;
  std::vector<CoverageRecord::Row>& rows_;
};

// The record is borrowed until EndCoverageRecord. A replay asked of an incomplete record turns
// into a new recording.
void Canvas::BeginCoverageRecord(CoverageRecord& record, bool replay) {
  record_ = &record;
  replaying_ = replay && record.complete_;
  nextShape_ = 0;
  if (!replaying_) record.Drop();
}

void Canvas::EndCoverageRecord() {
  if (record_ != nullptr) {
    // A replay that used fewer shapes than were recorded is a different sequence.
    record_->complete_ = !replaying_ || nextShape_ == record_->shapes_.size();
    // With five shapes recorded and three replayed, nothing is kept and the next pass records
    // anew.
    if (!record_->complete_) record_->Drop();
  }
  record_ = nullptr;
  replaying_ = false;
}

// Paints the next recorded shape and returns true, which spares the caller flattening and
// sweeping. On false the caller must rasterize the shape and hand it to FillDevice, which records
// it if a record is open.
bool Canvas::ReplayShape(const Paint& paint) {
  if (record_ == nullptr || !replaying_) return false;
  Matrix inv;
  if (!state_.matrix.Invert(inv)) inv = {};
  const ClipMask* mask = state_.mask >= 0 ? masks_[state_.mask].get() : nullptr;
  PaintSink sink(*target_, mask, paint, inv, shade_, masked_);
  CoverageRecord& rec = *record_;
  if (nextShape_ < rec.shapes_.size()) {
    const CoverageRecord::Shape& s = rec.shapes_[nextShape_];
    // The path, fill rule and stroke style are not compared: a caller that asks for a replay
    // vouches that they are unchanged. Masks need no comparison, since coverage was kept before
    // masking.
    if (s.clip == state_.clip && s.matrix == state_.matrix && s.splitFree == sink.SplitFree()) {
      ++nextShape_;
      for (std::size_t i = s.firstRow; i < s.endRow; ++i) {
        const CoverageRecord::Row& r = rec.rows_[i];
        sink.Row(r.y, r.x, r.count, rec.bytes_.data() + r.offset);
      }
      return true;
    }
  }
  // From here on the sequence differs: keep what matched and record the rest.
  rec.shapes_.resize(nextShape_);
  const std::size_t rows = nextShape_ > 0 ? rec.shapes_.back().endRow : 0;
  // Rows are cut after the last kept shape and bytes after the last kept row: if that row has
  // offset 120 and count 30, 150 bytes stay. New shapes are then appended behind them.
  rec.bytes_.resize(rows > 0 ? rec.rows_[rows - 1].offset + rec.rows_[rows - 1].count : 0);
  rec.rows_.resize(rows);
  replaying_ = false;
  return false;
}

// Expects the rasterizer to be loaded with the shape in device coordinates, within the current
// clip.
void Canvas::FillDevice(const Paint& paint, FillRule rule) {
  Matrix inv;
  if (!state_.matrix.Invert(inv)) inv = {};
  const ClipMask* mask = state_.mask >= 0 ? masks_[state_.mask].get() : nullptr;
  PaintSink sink(*target_, mask, paint, inv, shade_, masked_);
  if (record_ == nullptr) {
    rasterizer_.Sweep(rule, sink);
    return;
  }
  CoverageRecord& rec = *record_;
  CoverageRecord::Shape shape{state_.clip, state_.matrix, sink.SplitFree(), rec.rows_.size(), 0};
  RecordingSink tee(sink, rec.bytes_, rec.rows_);
  rasterizer_.Sweep(rule, tee);
  shape.endRow = rec.rows_.size();
  // A shape that produced no rows is recorded too, with firstRow equal to endRow, so that shape
  // counts stay in step on replay.
  rec.shapes_.push_back(shape);
}

void Canvas::FillPath(const Path& path, const Paint& paint, FillRule rule) {
  // Returning before ReplayShape means that a shape under an empty clip neither uses up nor adds a
  // recorded one.
  if (state_.clip.Empty()) return;
  if (ReplayShape(paint)) return;
  path.Flatten(state_.matrix, kTolerance, flat_);
  rasterizer_.Reset(state_.clip);
  rasterizer_.AddFlatPath(flat_);
  FillDevice(paint, rule);
}

void Canvas::StrokePath(const Path& path, const StrokeStyle& style, const Paint& paint) {
  if (state_.clip.Empty()) return;
  const Matrix& m = state_.matrix;
  // The largest stretch converts device lengths to user units: at scale 2 the 0.1 pixel tolerance
  // becomes 0.05 and a hairline is 0.5 wide.
  const double scale = m.MaxScale();
  // Written as a negated comparison so that a NaN scale is refused as well. A flattening matrix
  // has no area to paint.
  if (!(scale > 0.0) || !std::isfinite(scale) || m.Determinant() == 0.0) return;
  if (ReplayShape(paint)) return;
  // The outline is built in user units, so that a squeezed transform squeezes the pen too.
  path.Flatten({}, kTolerance / scale, flat_);
  if (style.width == 0.0) {
    StrokeStyle hairline = style;  // one device pixel wide
    hairline.width = 1.0 / scale;
    stroker_.Stroke(flat_, hairline, scale, outline_);
  } else {
    stroker_.Stroke(flat_, style, scale, outline_);
  }
  // The finished outline is moved to device space in place; from here on it is filled like any
  // other shape.
  for (Point& p : outline_.points) p = m.Apply(p);
  rasterizer_.Reset(state_.clip);
  rasterizer_.AddFlatPath(outline_);
  // Stroke outlines can overlap themselves at joins and crossings, where an even-odd fill would
  // leave holes.
  FillDevice(paint, FillRule::kNonZero);
}

void Canvas::FillRect(double x, double y, double w, double h, const Paint& paint) {
  rectPath_.Clear();
  rectPath_.AddRect(x, y, w, h);
  FillPath(rectPath_, paint);
}

void Canvas::BlitImageAligned(const Bitmap& image, int x, int y, uint32_t weight8) {
  // Cutting to the clip also keeps the source indices in range: with x = -5 and a clip starting at
  // 0, copying begins at image column 5. An empty intersection is all zeros, so the loops do not
  // run.
  const IntRect r = state_.clip.Intersect({x, y, x + image.width, y + image.height});
  const ClipMask* mask = state_.mask >= 0 ? masks_[state_.mask].get() : nullptr;
  const int n = r.right - r.left;
  for (int py = r.top; py < r.bottom; ++py) {
    const uint32_t* src = image.Row(py - y) + (r.left - x);
    uint32_t* dst = target_->Row(py) + r.left;
    const uint8_t* m = mask ? mask->At(r.left, py) : nullptr;
    if (weight8 == 255) {
      if (m == nullptr) {
        BlendImage(src, dst, n);
        continue;
      }
      // Runs of a fully open or fully shut mask need no per-pixel weight.
      int i = 0;
      while (i < n) {
        if (m[i] == 0) {
          i = ScanWhile(m, i + 1, n, 0);
        } else if (m[i] == 255) {
          const int j = ScanWhile(m, i + 1, n, 255);
          BlendImage(src + i, dst + i, j - i);
          i = j;
        } else {
          dst[i] = Over(MulPixel(src[i], m[i]), dst[i]);
          ++i;
        }
      }
      continue;
    }
    for (int i = 0; i < n; ++i) {
      uint32_t c = weight8;
      if (m) c = Mul255(c, m[i]);
      // A premultiplied pixel of zero adds nothing, so it is skipped.
      if (c == 0 || src[i] == 0) continue;
      dst[i] = Over(c == 255 ? src[i] : MulPixel(src[i], c), dst[i]);
    }
  }
}

// colour is premultiplied. The image supplies coverage alone.
void Canvas::BlitAlphaImageAligned(const AlphaBitmap& image, int x, int y, uint32_t colour) {
  const IntRect r = state_.clip.Intersect({x, y, x + image.width, y + image.height});
  const ClipMask* mask = state_.mask >= 0 ? masks_[state_.mask].get() : nullptr;
  const bool opaque = (colour >> 24) == 255;
  for (int py = r.top; py < r.bottom; ++py) {
    const uint8_t* src = image.Row(py - y) + (r.left - x);
    uint32_t* dst = target_->Row(py) + r.left;
    const uint8_t* m = mask ? mask->At(r.left, py) : nullptr;
    for (int i = 0; i < r.right - r.left; ++i) {
      uint32_t a = src[i];
      if (m) a = Mul255(a, m[i]);
      if (a == 0) continue;
      dst[i] = (a == 255 && opaque) ? colour : Over(MulPixel(colour, a), dst[i]);
    }
  }
}

void Canvas::DrawImage(const Bitmap& image, double x, double y, Sampling sampling, double weight) {
  const Matrix& m = state_.matrix;
  // On whole pixels each sample falls on a pixel centre, where both kinds of sampling give the
  // same value, so sampling can be ignored. This route bypasses the coverage record.
  if (m.IsTranslateOnly() && IsWhole(x + m.e) && IsWhole(y + m.f)) {
    BlitImageAligned(image, RoundToInt(x + m.e), RoundToInt(y + m.f), WeightToByte(weight));
    return;
  }
  DrawImageRect(image, x, y, image.width, image.height, sampling, weight);
}

void Canvas::DrawImageRect(const Bitmap& image, double x, double y, double w, double h,
                           Sampling sampling, double weight) {
  // Zero sizes must leave here, since the image size is divided by w and h below.
  if (image.width == 0 || image.height == 0 || w == 0 || h == 0) return;
  Paint p;
  p.kind = Paint::Kind::kImage;
  p.image = &image;
  p.sampling = sampling;
  p.weight = weight;
  // An image 100 wide drawn at x = 20 with w = 50 maps user x 20 to column 0, 45 to 50 and 70 to
  // 100.
  p.imageFromUser =
      Matrix::Scaling(image.width / w, image.height / h).Then(Matrix::Translation(-x, -y));
  FillRect(x, y, w, h, p);
}

void Canvas::DrawAlphaImage(const AlphaBitmap& image, double x, double y, const Paint& tint,
                            Sampling sampling) {
  if (image.width == 0 || image.height == 0) return;
  const Matrix& m = state_.matrix;
  if (sampling == Sampling::kNearest && m.IsTranslateOnly() && IsWhole(x + m.e) &&
      IsWhole(y + m.f)) {
    const Color& c = tint.color;
    const uint32_t colour =
        PremultiplyFloat(c.a * std::clamp(tint.weight, 0.0, 1.0), c.r, c.g, c.b);
    if ((colour >> 24) == 0) return;
    BlitAlphaImageAligned(image, RoundToInt(x + m.e), RoundToInt(y + m.f), colour);
    return;
  }
  // The tint's colour and weight carry over, but its kind is replaced, so a gradient tint counts
  // as its plain colour.
  Paint p = tint;
  p.kind = Paint::Kind::kAlphaImage;
  p.alphaImage = &image;
  p.sampling = sampling;
  p.imageFromUser = Matrix::Translation(-x, -y);
  FillRect(x, y, image.width, image.height, p);
}

// The path goes through the current matrix, but x and y are device pixels and the tiles are
// neither moved nor scaled by it. These draws do not use the coverage record.
void Canvas::DrawTilesInPath(const Path& path, FillRule rule, const Bitmap& tile, int x, int y,
                             int count) {
  // A tile of zero width would also make TileSink divide by zero when it looks up a column.
  if (state_.clip.Empty() || tile.width == 0 || tile.height == 0 || count <= 0) return;
  // The shape is swept within the same clip a clip path would be, so its coverage (and what
  // reaches half a pixel) is the same.
  path.Flatten(state_.matrix, kTolerance, flat_);
  rasterizer_.Reset(state_.clip);
  rasterizer_.AddFlatPath(flat_);
  const ClipMask* mask = state_.mask >= 0 ? masks_[state_.mask].get() : nullptr;
  TileSink sink(*target_, mask, tile, x, y, count);
  rasterizer_.Sweep(rule, sink);
}

}  // namespace kestin::graphics
