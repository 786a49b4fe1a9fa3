#pragma once
// Solo and delta listening of one band. Audio thread only; no allocation.
#include <cstdint>

#include "dsp/filter_design.h"

namespace kestin {

inline constexpr int kChunkFrames = 256;

struct ListenSlot {
  int32_t mode = 0;
  int32_t band = 0;
  int32_t type = 0;
  int32_t placement = 0;
  double logFrequency = 0.0;
  double logQ = 0.0;
  SvfCoefficients region;
  double regionState[2][2] = {};
  double output[2][32] = {};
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

// Idle: the current slot is off and no slot crossfade runs.
inline bool IsSoloListenerIdle(const SoloListener& listener) {
  return listener.listenSlots[listener.currentSlot].mode == 0 && listener.crossfadeLeft == 0;
}

}  // namespace kestin
