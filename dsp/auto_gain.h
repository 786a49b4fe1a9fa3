#pragma once
// Auto gain estimator: per-band response cache and the estimate derived from it.
// One estimator per owner thread (the engine's on the audio thread, the output knob's on the
// editor's); no allocation.
#include "dsp/params.h"

namespace kestin {

struct AutoGainEstimator {
  int unused = 0;
};

// Returns the output gain in dB that auto gain applies for the given (gain-scaled) bands.
double EstimateAutoGain(AutoGainEstimator& estimator, const BandParams* bands, double fs);

}  // namespace kestin
