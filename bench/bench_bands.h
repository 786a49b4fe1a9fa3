#pragma once
// Band settings the benchmarks share, so the engine's cases and the peer comparison measure the
// same bands.
#include "dsp/params.h"

namespace kestin::bench {

// A dynamic band that works on program material: a -36 dB threshold, alternating boost and cut
// ranges by band index, 3:1, 5 ms attack, 80 ms release; the external side-chain on request.
inline void MakeDynamic(BandParams& band, int index, bool externalSidechain) {
  band.dynamics = 1;
  band.thresholdDb = -36.0;
  band.rangeDb = index % 2 ? 6.0 : -9.0;
  band.ratio = 3.0;
  band.attackMs = 5.0;
  band.releaseMs = 80.0;
  if (externalSidechain) band.sidechain = kSourceExternal;
}

// One band of the mixed set the Natural Phase cases use: bells, shelves and cuts by index; with
// leftAndMid, some bands on Left and Mid so that the stage runs four kernels. A bell's or shelf's
// frequency is left to the caller.
inline void MakeMixedBand(BandParams& band, int index, bool leftAndMid) {
  const int32_t types[] = {kTypeLowCut, kTypeLowShelf,  kTypeBell, kTypeBell,
                           kTypeBell,   kTypeHighShelf, kTypeBell, kTypeHighCut};
  band.active = 1;
  band.type = types[index % 8];
  band.gainDb = (index % 2 ? -4.0 : 5.0) + 0.25 * index;
  band.q = 0.7 + 0.2 * (index % 5);
  band.slopeDbPerOct = band.type == kTypeLowCut || band.type == kTypeHighCut ? 24 : 12;
  if (band.type == kTypeLowCut) band.frequencyHz = 30.0 + index;
  if (band.type == kTypeHighCut) band.frequencyHz = 16000.0 - 100.0 * index;
  if (leftAndMid && index % 4 == 1) band.placement = kPlaceLeft;
  if (leftAndMid && index % 4 == 2) band.placement = kPlaceMid;
}

}  // namespace kestin::bench
