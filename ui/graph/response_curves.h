#pragma once
// The graph's response curves: each active band's response, its dynamic range extreme and its
// current dynamic response, and the product of all bands with the Wet mix applied, on a grid
// of one frequency per pixel column. A curve is recomputed only when what shapes it changed.
// UI thread only; rebuilding allocates (the curve vectors).
#include <complex>
#include <cstdint>
#include <vector>

#include "dsp/layout.h"
#include "dsp/params.h"

namespace kestin::ui {

using ComplexCurve = std::vector<std::complex<double>>;
using DbCurve = std::vector<double>;

// What the graph gathers before each change check.
struct CurveInputs {
  Params params;            // Gain Scale applied
  double sampleRate = 0.0;  // Hz
  float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
  double warp = 0.0;
  bool analog = false;                   // Natural Phase: curves of the analog prototypes
  double wet = 1.0;                      // Wet / 100
  double dynamicGainDb[kNumBands] = {};  // current dynamic gain as last picked up
};

// What shapes one band's curves; all zero for an inactive band.
struct CurveKey {
  bool active = false;
  int32_t type = 0;
  double frequency = 0.0;
  double gain = 0.0;
  double q = 0.0;
  int32_t slope = 0;  // the effective slope
  bool dynamic = false;
  double scaledRange = 0.0;  // Range x gain-scale factor
};

// How often each kind of curve was rebuilt: for tests and benchmarks.
struct CurveBuildCounts {
  int64_t grid = 0;
  int64_t band[kNumBands] = {};
  int64_t dynamic[kNumBands] = {};
  int64_t total = 0;
  int64_t designs = 0;  // band designs, all kinds
};

struct CurveCache {
  double sampleRate = 0.0;
  double warp = 0.0;
  double wet = 1.0;
  double left = 0.0;
  double width = -1.0;
  bool analog = false;
  CurveKey keys[kNumBands] = {};
  BandParams bands[kNumBands];  // each band as of its last key change
  double dynamicGainDb[kNumBands] = {};
  bool gridDirty = true;
  bool totalDirty = true;
  bool bandDirty[kNumBands] = {true, true, true, true, true, true, true, true,
                               true, true, true, true, true, true, true, true};
  bool dynamicDirty[kNumBands] = {true, true, true, true, true, true, true, true,
                                  true, true, true, true, true, true, true, true};
  std::vector<double> frequencies;  // Hz, one per pixel column, up to Nyquist
  ComplexCurve bandResponse[kNumBands];
  ComplexCurve dynamicResponse[kNumBands];  // empty while the dynamic gain is 0
  DbCurve bandDb[kNumBands];
  DbCurve rangeDb[kNumBands];  // dynamic bands only
  DbCurve dynamicDb[kNumBands];
  DbCurve totalDb;    // with the Wet mix
  DbCurve fullWetDb;  // at 100 % wet; only while wet < 1
  CurveBuildCounts counts;
};

// Takes new inputs, flags what they make stale; true when anything differs from the cache.
bool UpdateCurveInputs(CurveCache& cache, const CurveInputs& inputs);
// Recomputes what is flagged.
void RebuildCurves(CurveCache& cache);

// The band (its gain raised by gainOffsetDb) designed for the sample rate and evaluated at each
// frequency: the analog prototype when analog, else the digital sections.
ComplexCurve ComputeBandResponse(BandParams band, const std::vector<double>& frequencies,
                                 double sampleRate, bool analog, double gainOffsetDb);
// 20 log10 |1 - mix + mix H| per point: the dry signal blended with the filtered one. No floor.
DbCurve ResponseToDb(const ComplexCurve& responses, double mix);

}  // namespace kestin::ui
