#include "dsp/band_bank.h"

#include <algorithm>
#include <cmath>

namespace kestin {

void PrepareBandBank(BandBank& bank, double fs) {
  bank.sampleRate = fs;
  bank.smoothing = 1.0 - std::exp(-32.0 / (0.02 * fs));
  bank.crossfadeLength = std::max(1L, std::lround(0.005 * fs));
  bank.rampBlocks = static_cast<int32_t>(std::max(1L, std::lround(fs * 0.00133 / 32.0)));
  bank.subBlockLeft = 0;
  bank.roundRobin = 0;
  bank.forceUpdate = 1;
}

void ResetBandBank(BandBank& bank) {
  bank.forceUpdate = 1;
  bank.subBlockLeft = 0;
}

void ProcessBandBank(BandBank& bank, const BandParams*, double*, double*, int, const double*,
                     const double*, SoloListener*) {
  bank.bandsSettled = 1;
}

double BandMeterGainDb(const BandBank&, int) {
  return 0.0;
}

}  // namespace kestin
