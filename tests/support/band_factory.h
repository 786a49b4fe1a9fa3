#pragma once
// Test and benchmark helper: an active band record with the fields a design reads.
#include "dsp/params.h"

namespace kestin::test {

inline BandParams Band(int32_t type, double frequencyHz, double gainDb, double q = 1.0,
                       int32_t slopeDbPerOct = 12, int32_t placement = kPlaceStereo) {
  BandParams b;
  b.active = 1;
  b.type = type;
  b.frequencyHz = frequencyHz;
  b.gainDb = gainDb;
  b.q = q;
  b.slopeDbPerOct = slopeDbPerOct;
  b.placement = placement;
  return b;
}

}  // namespace kestin::test
