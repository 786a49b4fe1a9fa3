#pragma once
// Scan conversion by exact area coverage: every edge adds the signed area it encloses to a
// cell buffer, and a running sum along each row gives each pixel's covered share.
// The owner's thread; allocates only when its edge list or cell buffer grows.

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/graphics/bitmap.h"
#include "framework/graphics/matrix.h"
#include "framework/graphics/path.h"

namespace kestin::graphics {

// Receives one row of coverage (0..255) at a time, only for the rows and columns touched.
class CoverageSink {
 public:
  virtual void Row(int y, int x, int count, const uint8_t* coverage) = 0;
  // True when pixels under zero coverage stay untouched and the result does not depend on how
  // a row is cut into pieces: then rows may come without their uncovered stretches.
  virtual bool SplitFree() const { return false; }

 protected:
  ~CoverageSink() = default;
};

class Rasterizer {
 public:
  // Starts a new shape; nothing is drawn outside `clip` (device pixels).
  void Reset(const IntRect& clip);
  // Edges in device coordinates; each polygon closes by itself.
  void AddLine(float x0, float y0, float x1, float y1);
  void AddPolygon(const Point* points, int count);
  void AddFlatPath(const FlatPath& path);

  // The pixels the shape may touch (within the clip); empty when nothing was added.
  IntRect Bounds() const;

  // Converts the shape and calls sink.Row for each touched row, top to bottom.
  void Sweep(FillRule rule, CoverageSink& sink);

  // For tests: sweeps every row, even where it repeats the row above.
  void SetRowReuse(bool on) { rowReuse_ = on; }

 private:
  struct Edge {
    float x0, y0, x1, y1;
  };
  void Deposit(const Edge& e);
  void DepositRowPiece(int row, float xa, float xb, float dy);
  void MarkFreshRows(int bandTop, int rows);

  IntRect clip_{};
  std::vector<Edge> edges_;
  // Only vertical edges: rows between edge ends deposit the same cells, so their coverage is
  // swept once and handed to the sink again for the rows below (rectangles, grid lines).
  bool allVertical_ = true;
  bool rowReuse_ = true;
  int sweepTop_ = 0;                       // the first row of the current sweep
  std::vector<uint8_t> fresh_;             // per band row: must be swept (not a repeat)
  std::vector<int> freshRows_;             // those rows in order, when only some are
  int freshCount_ = -1;                    // how many, or -1: every row
  std::vector<std::pair<int, int>> runs_;  // the last swept row's (start, count) pieces
  float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  // Cells of the current bounds: (width + 2) per row, kept zero between sweeps.
  IntRect box_{};
  int stride_ = 0;
  std::vector<float> cells_;
  std::vector<int> rowMin_, rowMax_;
  std::vector<uint64_t> touched_;  // per row, one bit per block of cells an edge touched
  int wordsPerRow_ = 0;
  std::vector<uint8_t> coverage_;
};

}  // namespace kestin::graphics
