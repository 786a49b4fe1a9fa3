#include "dsp/solo_listener.h"

#include <algorithm>
#include <cmath>

namespace kestin {

void PrepareSoloListener(SoloListener& listener, double fs) {
  listener.sampleRate = fs;
  listener.crossfadeLength = static_cast<int32_t>(std::max(1L, std::lround(0.005 * fs)));
  listener.smoothing = 1.0 - std::exp(-32.0 / (0.02 * fs));
  listener.refresh = 1;
}

}  // namespace kestin
