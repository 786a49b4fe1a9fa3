#pragma once
// Solo and delta listening of one band. Audio thread only; no allocation.
#include <cstdint>

#include "dsp/block_sizes.h"
#include "dsp/design/filter_design.h"
#include "dsp/params.h"

namespace kestin {

struct ListenSlot {
  int32_t mode = 0;
  int32_t band = 0;
  int32_t type = 0;
  int32_t placement = 0;
  double logFrequency = 0.0;
  double logQ = 0.0;
  SvfCoefficients region;
  double regionState[2][2] = {};
  double output[2][kSubBlockFrames] = {};
};

struct SoloListener {
  ListenSlot listenSlots[2];
  int32_t currentSlot = 0;
  int32_t crossfadeLeft = 0;
  int32_t crossfadeLength = 1;
  int32_t requestedMode = 0;
  int32_t requestedBand = 0;
  int32_t chunkPosition = 0;
  double sampleRate = 48000.0;
  double smoothing = 1.0;
  uint8_t refresh = 1;
  double chunkRings[3][kChunkFrames] = {};  // left, right, weight
  int32_t chunkEnd = 0;
};

void PrepareSoloListener(SoloListener& listener, double fs);

// At every parameter check of the band bank: follows the request, crossfading between slots,
// and glides the soloed band's region filter.
void SetUpListener(SoloListener& listener, const BandParams* bands);

// In the band bank, for band k: tap is the band's input, processed its output, both in M/S
// form when incomingMidSide. Writes the sub-block's listening signal of each slot on band k.
void RenderSolo(SoloListener& listener, int band, const double* tapLeft, const double* tapRight,
                const double* processedLeft, const double* processedRight, int n,
                bool incomingMidSide);

// At the end of every sub-block: mixes the slots into the chunk rings (or clears them).
void AdvanceListener(SoloListener& listener, int n);

// Idle: the current slot is off and no slot crossfade runs.
inline bool IsSoloListenerIdle(const SoloListener& listener) {
  return listener.listenSlots[listener.currentSlot].mode == 0 && listener.crossfadeLeft == 0;
}

}  // namespace kestin
