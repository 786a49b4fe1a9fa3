#pragma once
// Tail length: how long the output keeps ringing after the input stops, from the analog
// prototypes' slowest pole, at most 5 s, plus the Natural Phase FIR in that mode.
// Pure; any thread (the thread that prepares processing, the idle timer); no allocation.
#include <cstdint>

#include "dsp/params.h"

namespace kestin {

// ln(10^4.5): the natural-log decay that takes an amplitude down by 90 dB.
extern const double kTailDecayNepers;

// params unscaled (Gain Scale is applied here); result 0 to ceil(5 fs) samples.
int32_t ComputeTailSamples(const Params& params, double fs);

}  // namespace kestin
