#pragma once
// Solo and delta listening of one band. Audio thread only; no allocation.
#include <cstdint>

#include "dsp/block_sizes.h"
#include "dsp/design/filter_design.h"
#include "dsp/params.h"

namespace kestin {

// One listening set-up; written by SetUpListener per check and RenderSolo per sub-block.
struct ListenSlot {
  int32_t mode = 0;  // 0 off, 1 solo (the band's region), 2 delta (what the band changes)
  int32_t band = 0;  // the band listened to
  int32_t type = 0;  // its type and placement when the slot was built
  int32_t placement = 0;
  double logFrequency = 0.0;               // ln Hz of the region filter, glides after the band's
  double logQ = 0.0;                       // ln Q of the region filter, glides after the band's
  SvfCoefficients region;                  // the solo's band-region filter
  double regionState[2][2] = {};           // channel, {ic1, ic2}
  double output[2][kSubBlockFrames] = {};  // the sub-block's listening signal, L/R
};

// The engine driver writes the request fields per chunk; the band bank runs the rest.
struct SoloListener {
  ListenSlot listenSlots[2];  // current and previous; a changed request crossfades
  int32_t currentSlot = 0;
  int32_t crossfadeLeft = 0;    // frames left of the slot crossfade
  int32_t crossfadeLength = 1;  // frames of a slot crossfade (5 ms)
  int32_t requestedMode = 0;    // what the editor asks for (driver)
  int32_t requestedBand = 0;
  int32_t chunkPosition = 0;    // frames of the current chunk already mixed into the rings
  double sampleRate = 48000.0;  // Hz
  double smoothing = 1.0;       // one-pole glide coefficient per sub-block (20 ms)
  uint8_t refresh = 1;          // the next set-up builds the current slot at once
  double chunkRings[3][kChunkFrames] = {};  // left, right, weight (0 to 1) of the chunk
  int32_t chunkEnd = 0;  // frames of the rings that hold something; cleared when idle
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
