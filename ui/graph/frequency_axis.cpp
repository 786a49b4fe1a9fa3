/*
 * Converts between graph positions and values: x to frequency and back under the warp, y to gain
 * and back, and band parameters to a node's point. Each pair of conversions must be changed
 * together, because one direction undoes the other. The last two functions choose values: the
 * nearest semitone, and the type and frequency of a band for a given frequency.
 */
#include "ui/graph/frequency_axis.h"

#include <cmath>

namespace kestin::ui {

namespace {

// The knee: the axis position of 20 kHz, which the warp keeps in place.
double Knee() {
  // Both limits enter as logarithms, so this is a fraction of the axis width, computed once.
  static const double knee = std::log(20000.0 / kAxisLowHz) / std::log(kAxisHighHz / kAxisLowHz);
  return knee;
}

// The warp's bend: 2.62 at +1, -2.09 at -1, 0 at 0.
double Bend(double warp) {
  return (0.265 * warp + 2.355) * warp;
}

constexpr double kStraight = 1e-9;  // below this bend the axis is plainly logarithmic

float ClampInside(float v, float low, float high) {
  if (v > high) v = high;  // the upper limit first, so a tiny graph ends at its low edge
  if (v < low) v = low;
  return v;
}

}  // namespace

double XToFrequency(const AxisRect& rect, float x, double warp) {
  // Positions outside the graph are held to its edges here; FrequencyToX does not clamp and can
  // return an x outside the graph.
  float p = (x - rect.left) / rect.width;
  if (p >= 1.0f) p = 1.0f;
  if (p < 0.0f) p = 0.0f;
  const double b = Bend(warp);
  double warped = p;
  // At a bend of 0 the formulas below would divide zero by zero, so the unwarped position is used.
  if (std::fabs(b) >= kStraight) {
    const double k = Knee();
    if (p <= k) {
      // At warp +1, halfway to the knee on screen reads as 0.76 of the way on the log axis.
      warped = std::log1p(std::expm1(b) * p / k) * k / b;
    } else {
      // This is the exponential part's slope at the knee, so the two curves join without a kink; h
      // = 1 still lands on the axis end.
      const double slope = b / (1.0 - std::exp(-b));
      const double h = (p - k) / (1.0 - k);
      warped = k + (1.0 - k) * h / (slope - (slope - 1.0) * h);
    }
  }
  return kAxisLowHz * std::pow(kAxisHighHz / kAxisLowHz, warped);
}

float FrequencyToX(const AxisRect& rect, double hz, double warp) {
  const double c = std::log(hz / kAxisLowHz) / std::log(kAxisHighHz / kAxisLowHz);
  const double b = Bend(warp);
  double unwarped = c;
  if (std::fabs(b) >= kStraight) {
    const double k = Knee();
    if (c <= k) {
      // The inverse of the logarithm in XToFrequency: at warp +1, 0.5 of the way to the knee is
      // drawn at 0.21, giving the lows less room.
      unwarped = k * std::expm1(b * c / k) / std::expm1(b);
    } else {
      const double slope = b / (1.0 - std::exp(-b));
      const double h = (c - k) / (1.0 - k);
      unwarped = k + (1.0 - k) * slope * h / (h * (slope - 1.0) + 1.0);
    }
  }
  return rect.left + static_cast<float>(unwarped) * rect.width;
}

// The full range fills 90 % of the height: with a 12 dB range, +12 dB lies 5 % below the top and 0
// dB in the middle.
float GainToY(const GraphGeometry& geometry, double db) {
  return static_cast<float>(geometry.top + geometry.height * (0.5 - 0.45 * db / geometry.dbRange));
}

double YToGain(const GraphGeometry& geometry, float y) {
  // Not clamped: with a 12 dB range the top edge gives 13.3 dB.
  const float ratio = (y - geometry.top) / geometry.height;
  return geometry.dbRange * (0.5 - ratio) / 0.45;
}

NodePointF NodePoint(const BandEditModel& model, int32_t band, const GraphGeometry& geometry) {
  const BandParams& p = model.params.bands[band];
  const AxisRect axis{geometry.left, geometry.width};
  NodePointF point;
  point.x = ClampInside(FrequencyToX(axis, p.frequencyHz, geometry.warp),
                        geometry.left + kNodeInset, geometry.left + geometry.width - kNodeInset);
  // Types without gain sit on the 0 dB line whatever gain the band has stored.
  const double db = IsGainBearing(p.type) ? p.gainDb : 0.0;
  point.y = ClampInside(GainToY(geometry, db), geometry.top + kNodeInset,
                        geometry.top + geometry.height - kNodeInset);
  return point;
}

double SnapToSemitone(double hz) {
  // The semitones of the first and last notes inside the axis.
  constexpr double kLowest = -58.0;
  constexpr double kHighest = 73.0;
  // 1000 Hz is 14.2 semitones above 440 Hz, so it snaps to 14, about 987.8 Hz.
  double n = std::round(12.0 * std::log2(hz / 440.0));
  if (!(n >= kLowest)) n = kLowest;  // also a NaN or 0 Hz
  if (n > kHighest) n = kHighest;
  return 440.0 * std::pow(2.0, n / 12.0);
}

DefaultBand DefaultBandForFrequency(double hz) {
  if (hz < 100.0) return {kTypeLowCut, 80.0};
  if (hz < 250.0) return {kTypeLowShelf, 150.0};
  if (hz < 8000.0) {
    constexpr double kCandidates[] = {400.0, 500.0, 1000.0, 2000.0, 4000.0, 6000.0};
    double best = kCandidates[0];
    double bestDistance = std::fabs(std::log(hz / best));
    for (const double candidate : kCandidates) {
      // Distance is a frequency ratio, not a difference: 720 Hz picks 1000 although 500 is nearer
      // in Hz. On a tie the lower candidate stays.
      const double distance = std::fabs(std::log(hz / candidate));
      if (distance < bestDistance) {
        best = candidate;
        bestDistance = distance;
      }
    }
    return {kTypeBell, best};
  }
  if (hz < 14000.0) return {kTypeHighShelf, 10000.0};
  return {kTypeHighCut, 18000.0};
}

}  // namespace kestin::ui
