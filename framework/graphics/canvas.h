#pragma once
// The drawing surface over a premultiplied 32-bit pixel buffer: a transform, clips and a
// save/restore stack; fills and strokes of paths with anti-aliasing by exact area coverage,
// images and alpha images. Drawing can be limited to a region (the dirty rectangle).
// UI thread (the thread that owns the buffer); allocates only when a buffer, path or mask
// pool grows.

#include <memory>
#include <vector>

#include "framework/graphics/bitmap.h"
#include "framework/graphics/paint.h"
#include "framework/graphics/path.h"
#include "framework/graphics/rasterizer.h"
#include "framework/graphics/stroker.h"

namespace kestin::graphics {

// A clip's coverage, only as large as the clip's bounds.
struct ClipMask {
  AlphaBitmap pixels;
  int left = 0, top = 0;
  const uint8_t* At(int x, int y) const { return pixels.Row(y - top) + (x - left); }
  uint8_t* At(int x, int y) { return pixels.Row(y - top) + (x - left); }
};

// The coverage rows of a sequence of fills and strokes, as the rasterizer handed them over, so
// that shapes which did not move can be painted again without converting them again.
class CoverageRecord {
 public:
  // Holds a whole sequence (recorded to its end without a mismatch).
  bool Complete() const { return complete_; }
  void Drop() {
    complete_ = false;
    shapes_.clear();
    rows_.clear();
    bytes_.clear();
  }

  // What is kept (filled by the canvas).
  struct Shape {
    IntRect clip;
    Matrix matrix;
    bool splitFree = false;
    std::size_t firstRow = 0, endRow = 0;
  };
  struct Row {
    int y, x, count;
    std::size_t offset;
  };

 private:
  friend class Canvas;
  bool complete_ = false;
  std::vector<Shape> shapes_;
  std::vector<Row> rows_;
  std::vector<uint8_t> bytes_;
};

class Canvas {
 public:
  explicit Canvas(Bitmap& target);

  Bitmap& Target() { return *target_; }
  int Width() const { return target_->width; }
  int Height() const { return target_->height; }

  // Limits all drawing to r (device pixels) and resets the state stack; the whole buffer when
  // r is the buffer. Call when the buffer was resized.
  void SetRegion(const IntRect& r);
  void ResetRegion();
  const IntRect& Region() const { return region_; }

  void Save();
  void Restore();
  int SaveDepth() const { return static_cast<int>(stack_.size()); }

  const Matrix& GetMatrix() const { return state_.matrix; }
  void SetMatrix(const Matrix& m) { state_.matrix = m; }
  void ResetMatrix() { state_.matrix = {}; }
  void Translate(double x, double y) { Concat(Matrix::Translation(x, y)); }
  void Scale(double sx, double sy) { Concat(Matrix::Scaling(sx, sy)); }
  void Rotate(double degrees) { Concat(Matrix::Rotation(degrees)); }
  void Concat(const Matrix& m) { state_.matrix = state_.matrix.Then(m); }

  // Clips, in user coordinates, intersected with the current clip.
  void ClipRect(double x, double y, double w, double h);
  void ClipPath(const Path& path, FillRule rule = FillRule::kNonZero, bool antialias = true);
  // The device pixels the clip may still let through.
  IntRect ClipBounds() const { return state_.clip; }
  // Drops every clip of the current state: the region alone limits drawing again.
  void ResetClip() {
    state_.clip = region_;
    state_.mask = -1;
  }

  // Sets every pixel of the region (ignoring transform and clips) to a premultiplied value.
  void Clear(uint32_t premultiplied = 0);

  // The fills and strokes from here until EndCoverageRecord are recorded into record or, with
  // replay and a complete record, painted from it in the same order: the caller vouches that
  // they are the same shapes (paths, rules, stroke styles); the transform and the clip bounds
  // are checked, and any difference converts that shape and the rest afresh and records them.
  void BeginCoverageRecord(CoverageRecord& record, bool replay);
  void EndCoverageRecord();

  void FillPath(const Path& path, const Paint& paint, FillRule rule = FillRule::kNonZero);
  void StrokePath(const Path& path, const StrokeStyle& style, const Paint& paint);
  void FillRect(double x, double y, double w, double h, const Paint& paint);

  // An image with its top-left corner at (x, y), or scaled into the rectangle.
  void DrawImage(const Bitmap& image, double x, double y, Sampling sampling = Sampling::kNearest,
                 double weight = 1.0);
  void DrawImageRect(const Bitmap& image, double x, double y, double w, double h,
                     Sampling sampling = Sampling::kNearest, double weight = 1.0);
  // An alpha image tinted by the paint's colour (a solid paint), top-left corner at (x, y).
  void DrawAlphaImage(const AlphaBitmap& image, double x, double y, const Paint& tint,
                      Sampling sampling = Sampling::kNearest);
  // Source-over of `count` copies of an image side by side (device pixels, the first with its
  // top-left corner at (x, y)) wherever the path (user coordinates) covers at least half a
  // pixel: the pixels of clipping to the path without anti-aliasing and drawing the copies,
  // in one pass and without a mask.
  void DrawTilesInPath(const Path& path, FillRule rule, const Bitmap& tile, int x, int y,
                       int count);

 private:
  struct State {
    Matrix matrix;
    IntRect clip;
    int mask = -1;  // index into masks_, or -1
  };
  void FillDevice(const Paint& paint, FillRule rule);  // rasterizer_ holds the shape
  // Paints the next recorded shape when it matches; false: convert it (now recording).
  bool ReplayShape(const Paint& paint);
  void BlitAlphaImageAligned(const AlphaBitmap& image, int x, int y, uint32_t colour);
  void BlitImageAligned(const Bitmap& image, int x, int y, uint32_t weight8);

  Bitmap* target_;
  IntRect region_{};
  State state_;
  std::vector<State> stack_;
  std::vector<std::unique_ptr<ClipMask>> masks_;
  int masksUsed_ = 0;
  Rasterizer rasterizer_;
  Stroker stroker_;
  FlatPath flat_;
  FlatPath outline_;
  Path rectPath_;
  std::vector<uint32_t> shade_;
  std::vector<uint8_t> masked_;  // coverage times the clip mask, one row
  CoverageRecord* record_ = nullptr;
  bool replaying_ = false;
  std::size_t nextShape_ = 0;
};

}  // namespace kestin::graphics
