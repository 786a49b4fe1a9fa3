#pragma once
// Design selection for the engine's band filters and the gain-step cache used while dynamics
// move a band's gain. Any thread; no allocation. A cache belongs to one band (one thread).
#include <cstdint>

#include "dsp/filter_design.h"
#include "dsp/matched_fit.h"

namespace kestin {

inline constexpr int kGainStepSlots = 32;

struct GainStepDesignCache {
  uint8_t valid = 0;
  BandParams key;
  double keySampleRate = 0.0;
  int32_t stepKeys[kGainStepSlots] = {};
  uint8_t stepValid[kGainStepSlots] = {};
  uint8_t pairCheck[kGainStepSlots] = {};
  FittedBandDesign steps[kGainStepSlots];
};

// The engine's design of a band: per-section, fitted, or through the gain-step cache.
// cache may be null; settled is set when frequency, gain and Q did not move in this update.
void ChooseBandDesign(FilterDesign& result, const BandParams& band, double fs,
                      GainStepDesignCache* cache, bool settled);

}  // namespace kestin
