#pragma once
// Matched digital fit of analog prototypes. Pure functions apart from the process-wide grid
// cache, which is lock-free and allocation-free. Any thread.
#include <cstdint>

#include "dsp/filter_design.h"

namespace kestin {

struct FittedBandDesign {
  int32_t fittedCount = 0;
  int32_t firstOrderCount = 0;
  BiquadCoefficients fittedSections[2];
  BiquadCoefficients firstOrderSections[3];
};

}  // namespace kestin
