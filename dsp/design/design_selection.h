#pragma once
// Design selection for the engine's band filters and the gain-step cache used while dynamics
// move a band's gain. Any thread; no allocation. A cache belongs to one band (one thread).
#include <cstdint>

#include "dsp/design/cut_filters.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/matched_fit.h"

namespace kestin {

inline constexpr int kGainStepSlots = 32;

// Filled on demand by DesignWithGainStepCache; a change of anything but the gain (or of the
// rate) empties it.
struct GainStepDesignCache {
  uint8_t valid = 0;                       // key and keySampleRate describe the band
  BandParams key;                          // the band the steps belong to (its gain unused)
  double keySampleRate = 0.0;              // Hz
  int32_t stepKeys[kGainStepSlots] = {};   // gain step (x 0.5 dB) held by each slot
  uint8_t stepValid[kGainStepSlots] = {};  // the slot holds a design
  uint8_t pairCheck[kGainStepSlots] = {};  // blend towards the next step: 0 unchecked, 1 ok,
                                           // 2 too far off (design directly instead)
  FittedBandDesign steps[kGainStepSlots];
  BellGridMemo bellGrid;  // the Bell match grid of the band's centre, Q and rate
};

// The engine's design of a band: per-section, fitted, or through the gain-step cache.
// cache may be null; settled is set when frequency, gain and Q did not move in this update.
// memo (may be null; the cache's own when a cache is given) keeps the band's Bell grid between
// designs, which changes no result.
void ChooseBandDesign(FilterDesign& result, const BandParams& band, double fs,
                      GainStepDesignCache* cache, bool settled, BellGridMemo* memo = nullptr);

// One matched digital section per analog section (first-order ones paired): the cheap design.
void DesignBandFilterPerSection(FilterDesign& result, const BandParams& band, double fs,
                                BellGridMemo* bellGrid = nullptr);

// True when design d stays within 0.07 dB of its analog sections from 1 kHz to 16 kHz and
// within 0.8 dB above (up to min(0.4999 fs, 20 kHz)).
bool CheckDesignAccuracy(const BandParams& band, const FilterDesign& design, double fs);

// The fitted design, served from the band's 0.5 dB gain steps while only the gain moves.
void DesignWithGainStepCache(GainStepDesignCache& cache, FilterDesign& result,
                             const BandParams& band, double fs);

// The fitted design of gain step s (s x 0.5 dB) of the cache's key band, designed on demand.
const FittedBandDesign& GainStepDesign(GainStepDesignCache& cache, int32_t step);

// D1's counts, every used coefficient D1 + (D2 - D1) x.
void BlendFittedDesigns(FittedBandDesign& result, const FittedBandDesign& d1,
                        const FittedBandDesign& d2, double x);

// Power-ratio tolerances of the selection (0.07 dB, 0.8 dB, 0.008 dB, 0.02 dB), compile-time
// constants so that nothing is initialised lazily on the audio thread.
namespace design_tolerance {
constexpr double Pow10(double x) {
  // exp(x ln 10) by its series; |x ln 10| < 0.2 here, so 30 terms are far past convergence.
  const double y = x * 2.302585092994045684;
  double term = 1.0, sum = 1.0;
  for (int i = 1; i < 30; ++i) {
    term *= y / i;
    sum += term;
  }
  return sum;
}
inline constexpr double kAccuracyLow = Pow10(0.007000000000000001);
inline constexpr double kAccuracyHigh = Pow10(0.08);
inline constexpr double kSettledMatch = Pow10(0.0008);
inline constexpr double kStepBlend = Pow10(0.002);
}  // namespace design_tolerance

}  // namespace kestin
