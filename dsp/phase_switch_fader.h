#pragma once
// Phase-mode switch fader: fades the output through silence while the phase mode changes.
// Audio thread only; no allocation.
#include <cstdint>

namespace kestin {

struct DspEngine;

enum FaderState : int32_t {
  kFaderIdle = 0,
  kFaderFadingOut = 1,
  kFaderMuted = 2,
  kFaderHold = 3,
  kFaderFadingIn = 4,
};

struct PhaseSwitchFader {
  int32_t faderState = kFaderIdle;
  int32_t givenUpMode = -1;
  int32_t pendingMode = -1;
  int32_t faderCounter = 0;
  double faderGain = 1.0;
};

// Advances the fader over n frames, scaling the output in place, then processes hand-overs.
void RunPhaseSwitchFader(DspEngine& engine, double* left, double* right, int n);

}  // namespace kestin
