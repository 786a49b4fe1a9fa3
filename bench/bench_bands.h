#pragma once
// Band settings the benchmarks share, so the engine's cases and the peer comparison measure the
// same dynamic bands.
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

}  // namespace kestin::bench
