#include "framework/graphics/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define KESTIN_RASTER_SSE2 1
#endif

namespace kestin::graphics {
namespace {

// Cells are tracked in blocks of 2^kBlockShift: a block no edge touched has one coverage.
constexpr int kBlockShift = 5;

// The sign of the winding does not matter and overlaps cap at full: 0.5 and -0.5 both give 128,
// 2.0 gives 255.
inline uint8_t NonZeroCoverage(float s) {
  const float a = std::fabs(s);
  return a >= 1.0f ? 255 : static_cast<uint8_t>(a * 255.0f + 0.5f);
}

// Folds the winding into a wave of period 2, so 1.25 becomes 0.75 and gives 191, while 2.0 gives
// 0.
inline uint8_t EvenOddCoverage(float s) {
  float a = std::fabs(s);
  a -= 2.0f * std::floor(a * 0.5f);
  if (a > 1.0f) a = 2.0f - a;
  return static_cast<uint8_t>(a * 255.0f + 0.5f);
}

// Running sum of cells [x, end) into coverage, clearing the cells. Most cells of a touched
// block are zero and leave the sum as it is, so eight at a time only the non-zero ones are
// added, in order: the same sums as adding every cell.
template <typename CoverageOf>
inline void SweepCells(float* cells, uint8_t* cov, int x, int end, float& sum,
                       CoverageOf coverageOf) {
  float s = sum;
#ifdef KESTIN_RASTER_SSE2
  constexpr uint64_t kBytes = 0x0101010101010101ull;
  const __m128 zero = _mm_setzero_ps();
  for (; x + 8 <= end; x += 8) {
    const __m128 a = _mm_loadu_ps(cells + x), b = _mm_loadu_ps(cells + x + 4);
    unsigned live = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(a, zero))) |
                    (static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(b, zero))) << 4);
    uint64_t word = kBytes * coverageOf(s);
    if (live != 0) {
      alignas(16) float v[8];
      _mm_store_ps(v, a);
      _mm_store_ps(v + 4, b);
      _mm_storeu_ps(cells + x, zero);
      _mm_storeu_ps(cells + x + 4, zero);
      while (live != 0) {
        const int j = __builtin_ctz(live);
        live &= live - 1;
        s += v[j];
        const uint64_t below = (uint64_t{1} << (8 * j)) - 1;  // the bytes before j keep theirs
        word = (word & below) | ((kBytes * coverageOf(s)) & ~below);
      }
    }
    std::memcpy(cov + x, &word, 8);  // little-endian: byte j is pixel x + j
  }
#endif
  for (; x < end; ++x) {
    s += cells[x];
    cells[x] = 0.0f;
    cov[x] = coverageOf(s);
  }
  sum = s;
}

}  // namespace

void Rasterizer::Reset(const IntRect& clip) {
  clip_ = clip;
  edges_.clear();
  allVertical_ = true;
  minX_ = minY_ = 1e30f;
  maxX_ = maxY_ = -1e30f;
}

void Rasterizer::AddLine(float x0, float y0, float x1, float y1) {
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
  if (y0 == y1) return;  // horizontal edges enclose no area
  if (x0 != x1) allVertical_ = false;
  edges_.push_back({x0, y0, x1, y1});
  minX_ = std::min({minX_, x0, x1});
  maxX_ = std::max({maxX_, x0, x1});
  minY_ = std::min({minY_, y0, y1});
  maxY_ = std::max({maxY_, y0, y1});
}

// The last point is joined to the first whether or not the contour was closed, since an open
// outline would leave the winding unbalanced.
void Rasterizer::AddPolygon(const Point* p, int count) {
  if (count < 2) return;
  for (int i = 0; i < count; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1 == count) ? 0 : i + 1];
    AddLine(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
            static_cast<float>(b.y));
  }
}

void Rasterizer::AddFlatPath(const FlatPath& path) {
  for (const FlatPath::Contour& c : path.contours) {
    AddPolygon(path.points.data() + c.first, c.count);
  }
}

IntRect Rasterizer::Bounds() const {
  if (edges_.empty()) return {};
  // Limited before the cast, because converting a float outside the range of int is undefined.
  const float lo = -1e8f, hi = 1e8f;
  IntRect r{static_cast<int>(std::floor(std::clamp(minX_, lo, hi))),
            static_cast<int>(std::floor(std::clamp(minY_, lo, hi))),
            static_cast<int>(std::ceil(std::clamp(maxX_, lo, hi))),
            static_cast<int>(std::ceil(std::clamp(maxY_, lo, hi)))};
  // Left of the shape its edges still count (they make the winding), so only the clip cuts
  // the left side; the right side ends at the last edge.
  return r.Intersect(clip_);
}

void Rasterizer::DepositRowPiece(int row, float xa, float xb, float dy) {
  float* cells = cells_.data() + static_cast<size_t>(row) * stride_;
  const int limit = stride_ - 2;
  // The cells a piece touches are one run [lo, hi + 1]: the row's extent and its touched
  // blocks are marked once, after the walk.
  int lo = limit, hi = 0;
  auto put = [&](int i, float x0, float x1, float d) {
    if (i > limit) i = limit;
    if (i < 0) i = 0;
    float xm = (x0 + x1) * 0.5f - static_cast<float>(i);
    xm = std::clamp(xm, 0.0f, 1.0f);
    cells[i] += d * (1.0f - xm);
    cells[i + 1] += d * xm;
    lo = std::min(lo, i);
    hi = std::max(hi, i);
  };
  const int ia = static_cast<int>(std::floor(xa));
  const int ib = static_cast<int>(std::floor(xb));
  if (ia == ib || xa == xb) {
    put(std::min(ia, ib), xa, xb, dy);
  } else if (xa < xb) {
    const float dydx = dy / (xb - xa);
    float x = xa;
    int i = ia;
    while (true) {
      const float next = std::min(static_cast<float>(i + 1), xb);
      put(i, x, next, (next - x) * dydx);
      if (next >= xb) break;
      x = next;
      ++i;
    }
  } else {
    const float dydx = dy / (xb - xa);
    float x = xa;
    int i = static_cast<int>(std::ceil(xa)) - 1;
    while (true) {
      const float next = std::max(static_cast<float>(i), xb);
      put(i, next, x, (x - next) * -dydx);
      if (next <= xb) break;
      x = next;
      --i;
    }
  }
  rowMin_[row] = std::min(rowMin_[row], lo);
  rowMax_[row] = std::max(rowMax_[row], hi + 1);
  uint64_t* bits = touched_.data() + static_cast<size_t>(row) * wordsPerRow_;
  for (int b = lo >> kBlockShift, last = (hi + 1) >> kBlockShift; b <= last; ++b)
    bits[b >> 6] |= uint64_t{1} << (b & 63);
}

void Rasterizer::Deposit(const Edge& e) {
  float x0 = e.x0 - static_cast<float>(box_.left), y0 = e.y0 - static_cast<float>(box_.top);
  float x1 = e.x1 - static_cast<float>(box_.left), y1 = e.y1 - static_cast<float>(box_.top);
  float dir = 1.0f;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -1.0f;
  }
  const float height = static_cast<float>(box_.bottom - box_.top);
  const float width = static_cast<float>(box_.right - box_.left);
  const float ty0 = std::max(y0, 0.0f), ty1 = std::min(y1, height);
  if (ty0 >= ty1) return;
  const float dxdy = (x1 - x0) / (y1 - y0);
  auto xAt = [&](float y) { return x0 + (y - y0) * dxdy; };

  // Pieces by x: left of the box they run down its left side, right of it they cannot change
  // any pixel inside.
  float ys[4] = {ty0, 0, 0, ty1};
  int n = 1;
  if (x0 != x1) {
    const float yl = y0 + (0.0f - x0) / dxdy, yr = y0 + (width - x0) / dxdy;
    float cuts[2] = {yl, yr};
    if (cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
    for (float c : cuts) {
      if (c > ty0 && c < ty1) ys[n++] = c;
    }
  }
  ys[n] = ty1;
  for (int k = 0; k < n; ++k) {
    const float ya = ys[k], yb = ys[k + 1];
    if (ya >= yb) continue;
    const float xm = xAt(0.5f * (ya + yb));
    const bool left = xm < 0.0f;
    const int r0 = static_cast<int>(std::floor(ya));
    const int r1 = std::min(static_cast<int>(std::ceil(yb)), box_.bottom - box_.top);
    if (xm > width) {
      // The winding it would close stays open up to the box's right side.
      for (int r = r0; r < r1; ++r) rowMax_[r] = std::max(rowMax_[r], stride_ - 2);
      continue;
    }
    auto deposit = [&](int r) {
      const float pa = std::max(ya, static_cast<float>(r));
      const float pb = std::min(yb, static_cast<float>(r + 1));
      if (pa >= pb) return;
      float xa = left ? 0.0f : std::clamp(xAt(pa), 0.0f, width);
      float xb = left ? 0.0f : std::clamp(xAt(pb), 0.0f, width);
      DepositRowPiece(r, xa, xb, (pb - pa) * dir);
    };
    if (freshCount_ < 0) {
      for (int r = r0; r < r1; ++r) deposit(r);
    } else {
      // Only the rows that are swept (few, in order).
      for (int f = 0; f < freshCount_; ++f) {
        const int r = freshRows_[f];
        if (r >= r1) break;
        if (r >= r0) deposit(r);
      }
    }
  }
}

void Rasterizer::MarkFreshRows(int bandTop, int rows) {
  if (!allVertical_ || !rowReuse_) {
    std::fill(fresh_.begin(), fresh_.begin() + rows, uint8_t{1});
    freshCount_ = -1;
    return;
  }
  // A row differs from the one above only where an edge starts or ends in it or in the row
  // above (a band's rows see the same cells as the band above's: x is relative to the box's
  // left side alone, and a whole row's height is exactly one).
  std::fill(fresh_.begin(), fresh_.begin() + rows, uint8_t{0});
  if (bandTop == sweepTop_) fresh_[0] = 1;
  const double top = bandTop, bottom = bandTop + rows;
  auto mark = [&](float y) {
    const double f = std::floor(static_cast<double>(y));
    if (f >= top && f < bottom) fresh_[static_cast<int>(f - top)] = 1;
    if (f + 1 >= top && f + 1 < bottom) fresh_[static_cast<int>(f + 1 - top)] = 1;
  };
  // An edge that ends in the row above the band still marks the band's first row.
  for (const Edge& e : edges_) {
    if (static_cast<double>(std::max(e.y0, e.y1)) < top - 1.0 ||
        static_cast<double>(std::min(e.y0, e.y1)) >= bottom)
      continue;
    mark(e.y0);
    mark(e.y1);
  }
  freshCount_ = 0;
  for (int r = 0; r < rows; ++r) {
    if (fresh_[r]) freshRows_[freshCount_++] = r;
  }
}

void Rasterizer::Sweep(FillRule rule, CoverageSink& sink) {
  const IntRect whole = Bounds();
  sweepTop_ = whole.top;
  if (whole.Empty()) {
    edges_.clear();
    return;
  }
  // Bands of rows keep the cell buffer small (and in cache) whatever the shape's height.
  constexpr int kBandRows = 64;
  const int w = whole.right - whole.left;
  stride_ = w + 2;
  const size_t need = static_cast<size_t>(stride_) * kBandRows;
  if (cells_.size() < need) cells_.assign(need, 0.0f);
  if (rowMin_.size() < static_cast<size_t>(kBandRows)) {
    rowMin_.resize(kBandRows);
    rowMax_.resize(kBandRows);
    fresh_.resize(kBandRows);
    freshRows_.resize(kBandRows);
  }
  if (coverage_.size() < static_cast<size_t>(stride_)) coverage_.resize(stride_);
  // One bit per block of cells; a word covers 64 blocks.
  constexpr int kWordCells = 64 << kBlockShift;
  wordsPerRow_ = (stride_ + kWordCells - 1) / kWordCells;
  const size_t words = static_cast<size_t>(wordsPerRow_) * kBandRows;
  if (touched_.size() < words) touched_.resize(words);
  std::fill(touched_.begin(), touched_.begin() + words, uint64_t{0});
  uint8_t* cov = coverage_.data();
  const bool trim = allVertical_ && rowReuse_ && sink.SplitFree();

  for (int bandTop = whole.top; bandTop < whole.bottom; bandTop += kBandRows) {
    box_ = {whole.left, bandTop, whole.right, std::min(bandTop + kBandRows, whole.bottom)};
    const int h = box_.bottom - box_.top;
    std::fill(rowMin_.begin(), rowMin_.begin() + h, stride_);
    std::fill(rowMax_.begin(), rowMax_.begin() + h, -1);
    MarkFreshRows(box_.top, h);
    const float top = static_cast<float>(box_.top), bottom = static_cast<float>(box_.bottom);
    for (const Edge& e : edges_) {
      if (std::max(e.y0, e.y1) <= top || std::min(e.y0, e.y1) >= bottom) continue;
      Deposit(e);
    }
    for (int r = 0; r < h; ++r) {
      const int y = box_.top + r;
      if (!fresh_[r]) {
        for (const auto& [start, count] : runs_) sink.Row(y, box_.left + start, count, cov + start);
        continue;
      }
      runs_.clear();
      auto emit = [&](int start, int count) {
        if (!trim) {
          runs_.emplace_back(start, count);
          sink.Row(y, box_.left + start, count, cov + start);
          return;
        }
        // Only the covered stretches, which the repeats below hand over again.
        const uint8_t* end = cov + start + count;
        const uint8_t* p = cov + start;
        while (p < end) {
          while (p < end && *p == 0) ++p;
          if (p == end) break;
          const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
          const uint8_t* q = zero != nullptr ? static_cast<const uint8_t*>(zero) : end;
          const int from = static_cast<int>(p - cov);
          runs_.emplace_back(from, static_cast<int>(q - p));
          sink.Row(y, box_.left + from, static_cast<int>(q - p), p);
          p = q;
        }
      };
      const int lo = rowMin_[r];
      if (lo > rowMax_[r]) continue;
      const int hi = std::min(rowMax_[r], w - 1);
      float* cells = cells_.data() + static_cast<size_t>(r) * stride_;
      uint64_t* bits = touched_.data() + static_cast<size_t>(r) * wordsPerRow_;
      float s = 0.0f;
      int x = lo;
      int run = lo;  // start of the pixels not yet handed to the sink
      while (x <= hi) {
        // Blocks of cells that no edge touched keep the coverage constant: filled at once,
        // or skipped when nothing covers them.
        const int block = x >> kBlockShift;
        const int end = std::min(((block + 1) << kBlockShift), hi + 1);
        if (bits[block >> 6] & (uint64_t{1} << (block & 63))) {
          if (rule == FillRule::kNonZero) {
            SweepCells(cells, cov, x, end, s, NonZeroCoverage);
          } else {
            SweepCells(cells, cov, x, end, s, EvenOddCoverage);
          }
          x = end;
          continue;
        }
        const uint8_t c = rule == FillRule::kNonZero ? NonZeroCoverage(s) : EvenOddCoverage(s);
        if (c == 0) {
          if (x > run) emit(run, x - run);
          run = end;
        } else {
          std::memset(cov + x, c, end - x);
        }
        x = end;
      }
      // Cells right of the last pixel only hold the closing remainder: clear them.
      for (; x <= rowMax_[r]; ++x) cells[x] = 0.0f;
      std::fill(bits, bits + wordsPerRow_, uint64_t{0});
      if (hi >= run) emit(run, hi - run + 1);
    }
  }
  edges_.clear();
}

}  // namespace kestin::graphics
