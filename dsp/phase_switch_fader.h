#pragma once
// Phase-mode switch fader: fades the output through silence while the phase mode changes.
// Audio thread only; no allocation.
#include <atomic>
#include <cstdint>

#include "dsp/layout.h"

namespace kestin {

enum FaderState : int32_t {
  kFaderIdle = 0,
  kFaderFadingOut = 1,
  kFaderMuted = 2,
  kFaderHold = 3,
  kFaderFadingIn = 4,
};

struct PhaseSwitchFader {
  int32_t faderState = kFaderIdle;  // FaderState
  int32_t givenUpMode = -1;         // a wanted mode no hand-over came for within 1 s; -1 none
  int32_t pendingMode = -1;         // a handed-over mode not switched to yet; -1 none
  int32_t faderCounter = 0;         // frames spent muted, or held silent after a switch
  double faderGain = 1.0;           // 0 to 1, applied to the output
};

// What the fader reads of the snapshot for one chunk.
struct PhaseSwitchSettings {
  int32_t wantedMode = kZeroLatency;  // the snapshot's phase mode
  bool bypass = false;                // while bypassed a hand-over switches at once
  double sampleRate = 48000.0;        // Hz
};

// The engine's side of the phase-mode hand-over with the plug-in core.
struct PhaseModeHandOver {
  int32_t* activeMode = nullptr;                  // the running mode; the fader switches it
  std::atomic<int32_t>* requestedMode = nullptr;  // core: exchange; fader: exchange with -1
  std::atomic<uint8_t>* switchReady = nullptr;    // fader: exchange; idle hook: plain read
};

// Advances the fader over n frames, scaling the output in place, then processes hand-overs.
// True when the active mode changed: the caller then resets what the new mode runs.
bool RunPhaseSwitchFader(PhaseSwitchFader& fader, const PhaseSwitchSettings& settings,
                         const PhaseModeHandOver& handOver, double* left, double* right, int n);

}  // namespace kestin
