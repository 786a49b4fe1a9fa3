/*
 * Derives the gain-scaled form of a snapshot and tests its bands for external side-chain use; both
 * leave the snapshot passed in unchanged.
 */
#include "dsp/params.h"

namespace kestin {

Params ApplyGainScale(const Params& params) {
  Params scaled = params;
  // At 50 the factor is 0.5: 6 dB becomes 3 dB, while rangeDb stays unscaled.
  const double factor = params.gainScalePercent / 100.0;
  for (BandParams& band : scaled.bands) {
    band.gainDb *= factor;
    band.gainScale = factor;
  }
  return scaled;
}

bool BandsUseExternalSidechain(const Params& params, bool activeOnly) {
  for (const BandParams& band : params.bands) {
    const bool hasDynamics =
        band.type == kTypeBell || band.type == kTypeLowShelf || band.type == kTypeHighShelf;
    if (band.dynamics && hasDynamics && band.sidechain == kSourceExternal &&
        (!activeOnly || band.active))
      return true;
  }
  return false;
}

}  // namespace kestin
