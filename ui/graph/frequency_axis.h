#pragma once
// The graph's screen mappings: the warped logarithmic frequency axis (15 Hz .. 30 kHz) and its
// inverse, the dB axis, a band's node position, the semitone snap and the band a click at a
// frequency proposes.
// Pure functions, any thread; nothing allocates.
#include <cstdint>

#include "ui/graph/band_edit_model.h"

namespace kestin::ui {

inline constexpr double kAxisLowHz = 15.0;
inline constexpr double kAxisHighHz = 30000.0;
inline constexpr float kNodeInset = 8.0f;  // nodes stay this far inside the graph's edges

// The horizontal extent of the axis.
struct AxisRect {
  float left = 0.0f;
  float width = 0.0f;
};

// Hz at a horizontal position; positions outside the rectangle give the axis ends.
double XToFrequency(const AxisRect& rect, float x, double warp);
// The exact inverse inside the axis; frequencies outside it land outside the rectangle.
float FrequencyToX(const AxisRect& rect, double hz, double warp);

// +-dbRange spans the middle 90 % of the height, 0 dB at the vertical middle.
float GainToY(const GraphGeometry& geometry, double db);
double YToGain(const GraphGeometry& geometry, float y);

struct NodePointF {
  float x = 0.0f;
  float y = 0.0f;
};
// Where band b's node sits: its frequency and (for gain-bearing types) unscaled gain, held
// kNodeInset inside the graph.
NodePointF NodePoint(const BandEditModel& model, int32_t band, const GraphGeometry& geometry);

// The nearest equal-tempered semitone (A4 = 440 Hz) inside the axis.
double SnapToSemitone(double hz);

struct DefaultBand {
  int32_t type = 0;  // BandType
  double frequency = 0.0;
};
DefaultBand DefaultBandForFrequency(double hz);

}  // namespace kestin::ui
