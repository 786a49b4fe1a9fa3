/*
 * Ramps the output gain to silence when the wanted phase mode differs from the running one, raises
 * switchReady, and waits muted until requestedMode delivers a mode. The per-frame gain states run
 * first and the hand-over is taken once per call after them, so the fader changes the active mode
 * only at the end of a chunk. A switch leads to a silent hold and a fade-in; a wait that runs out
 * fades back in on the old mode.
 */
#include "dsp/phase_switch_fader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestin {

namespace {

constexpr double kFadeSeconds = 0.01;   // each way, rounded to whole frames
constexpr double kHoldSeconds = 0.1;    // silence after a switch before the fade-in
constexpr double kGiveUpSeconds = 1.0;  // muted this long without a hand-over: fade back in

double FadeStep(double fs) {
  const double frames = std::round(kFadeSeconds * fs);
  // At 48 kHz the fade takes 480 frames, a step of 1/480; the floor of one frame keeps the
  // division finite.
  return 1.0 / (frames >= 1.0 ? frames : 1.0);
}

int32_t FramesOf(double seconds, double fs) {
  const double frames = seconds * fs;
  // The negated test also sends a NaN product to 0.
  if (!(frames > 0.0)) return 0;
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  return frames >= static_cast<double>(kMost) ? kMost : static_cast<int32_t>(frames);
}

}  // namespace

bool RunPhaseSwitchFader(PhaseSwitchFader& f, const PhaseSwitchSettings& settings,
                         const PhaseModeHandOver& handOver, double* left, double* right, int n) {
  const int32_t wanted = settings.wantedMode;
  const bool bypass = settings.bypass;
  const int32_t active = *handOver.activeMode;

  if (wanted != f.givenUpMode) f.givenUpMode = -1;
  const bool pendingDiffers = f.pendingMode >= 0 && f.pendingMode != active && !bypass;
  // A mode given up on is not retried until the wanted mode changes, but a late hand-over still
  // starts a fade.
  const bool wantSwitch = (wanted != active && !bypass && f.givenUpMode < 0) || pendingDiffers;
  const double step = FadeStep(settings.sampleRate);
  const int32_t holdFrames = FramesOf(kHoldSeconds, settings.sampleRate);

  for (int i = 0; i < n; ++i) {
    bool stop = false;
    switch (f.faderState) {
      case kFaderIdle:
        if (!wantSwitch)
          stop = true;
        else
          f.faderState = kFaderFadingOut;
        break;
      case kFaderFadingOut:
        if (!wantSwitch) {
          f.faderState = kFaderFadingIn;
        } else {
          // The clamp lands on exactly 0.0, which the equality tests here and after the loop rely
          // on.
          f.faderGain = std::max(0.0, f.faderGain - step);
          if (f.faderGain == 0.0) {
            f.faderState = kFaderMuted;
            f.faderCounter = 0;
            handOver.switchReady->exchange(1);
          }
        }
        break;
      case kFaderMuted:
        f.faderCounter += f.faderCounter < std::numeric_limits<int32_t>::max() ? 1 : 0;
        break;
      case kFaderHold:
        ++f.faderCounter;
        if (f.faderCounter >= holdFrames) f.faderState = kFaderFadingIn;
        break;
      case kFaderFadingIn:
        f.faderGain = std::min(1.0, f.faderGain + step);
        if (f.faderGain == 1.0) f.faderState = kFaderIdle;
        break;
      default:
        // Not a state the machine enters; fade back in rather than stay stuck.
        f.faderState = kFaderFadingIn;
        break;
    }
    if (stop) break;
    if (f.faderGain != 1.0) {
      left[i] *= f.faderGain;
      right[i] *= f.faderGain;
    }
  }

  // Swapping in -1 consumes each hand-over once; a newer one replaces a mode still pending.
  const int32_t handed = handOver.requestedMode->exchange(-1);
  if (handed >= 0) f.pendingMode = handed;

  if (f.pendingMode >= 0) {
    if (f.pendingMode == *handOver.activeMode) {
      f.pendingMode = -1;
    } else if (f.faderGain == 0.0 || bypass) {
      *handOver.activeMode = f.pendingMode;
      f.pendingMode = -1;
      f.faderState = kFaderHold;
      // Under bypass the gain may still be above 0 here, so it is forced down for the hold.
      f.faderGain = 0.0;
      f.faderCounter = 0;
      handOver.switchReady->exchange(0);
      return true;
    }
  }

  if (f.faderState == kFaderMuted) {
    if (f.faderCounter >= FramesOf(kGiveUpSeconds, settings.sampleRate)) {
      f.givenUpMode = wanted;
      f.faderState = kFaderFadingIn;
      handOver.switchReady->exchange(0);
    } else if (!wantSwitch) {
      f.faderState = kFaderFadingIn;
      handOver.switchReady->exchange(0);
    }
  }
  return false;
}

}  // namespace kestin
