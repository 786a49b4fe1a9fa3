/*
 * Mixes processed audio with a delayed copy of the dry input, then applies output gain and a
 * crossfade to that dry copy for bypass. For each chunk, FeedDryDelay must run first with the same
 * n and settings, because ProcessOutputStage overwrites left and right in place, reads the ring
 * and only then advances writeIndex. Both ask IsOutputStageSettled, which selects the path that
 * applies gain alone.
 */
#include "dsp/output_stage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/time_constants.h"

namespace kestin {

namespace {
// Wraps indices by masking, which works only while the ring length is a power of two.
constexpr int kDelayMask = kDryDelayLength - 1;
constexpr double kBypassFadeSeconds = 0.01;  // rounded to whole frames
}  // namespace

void PrepareOutputStage(OutputStage& stage, double fs) {
  stage.smoothing = 1.0 - std::exp(-1.0 / (kSmoothingSeconds * fs));  // per sample
  // At 48 kHz this is 1/480 per frame; the floor of one frame keeps the step at most 1.
  stage.bypassStep = 1.0 / std::max(1.0, std::round(kBypassFadeSeconds * fs));
  for (auto& line : stage.dryDelay) std::fill(std::begin(line), std::end(line), 0.0);
  stage.fresh = 1;
  stage.writeIndex = 0;
}

bool IsOutputStageSettled(const OutputStage& stage, const OutputSettings& settings) {
  const double b = settings.bypass ? 1.0 : 0.0;
  // The stored wet, gain and fade are stale until ProcessOutputStage takes the targets, so only
  // the settings count here.
  if (stage.fresh) {
    return settings.targetWet == 1.0 && b == 0.0;
  }
  return stage.wet == 1.0 && settings.targetWet == 1.0 && stage.gainDb == settings.targetGainDb &&
         stage.bypassFade == 0.0 && b == 0.0;
}

void FeedDryDelay(OutputStage& stage, const OutputSettings& settings, const double* left,
                  const double* right, int n) {
  const int first = (IsOutputStageSettled(stage, settings) && n > kDryFeedSettledFrames)
                        ? n - kDryFeedSettledFrames
                        : 0;
  for (int k = first; k < n; ++k) {
    const int pos = (stage.writeIndex + k) & kDelayMask;
    stage.dryDelay[0][pos] = left[k];
    stage.dryDelay[1][pos] = right[k];
  }
}

void ProcessOutputStage(OutputStage& stage, double* left, double* right, int n,
                        const OutputSettings& settings, double* gainTrace) {
  const double b = settings.bypass ? 1.0 : 0.0;
  if (stage.fresh) {
    stage.wet = settings.targetWet;
    stage.gainDb = settings.targetGainDb;
    stage.bypassFade = b;
    stage.gain = std::pow(10.0, stage.gainDb / 20.0);
    stage.fresh = 0;
  }
  const int delay = std::max(0, std::min(settings.latency, kMaxOutputLatency));

  if (IsOutputStageSettled(stage, settings)) {
    if (gainTrace) std::fill(gainTrace, gainTrace + n, stage.gain);
    if (stage.gain != 1.0) {
      for (int i = 0; i < n; ++i) {
        left[i] *= stage.gain;
        right[i] *= stage.gain;
      }
    }
  } else {
    double* channels[2] = {left, right};
    for (int i = 0; i < n; ++i) {
      if (settings.targetWet != stage.wet) {
        stage.wet += (settings.targetWet - stage.wet) * stage.smoothing;
        // The glide only approaches its target, so this snap is what lets the exact comparisons in
        // IsOutputStageSettled succeed.
        if (std::fabs(settings.targetWet - stage.wet) < 1e-9) stage.wet = settings.targetWet;
      }
      if (settings.targetGainDb != stage.gainDb) {
        stage.gainDb += (settings.targetGainDb - stage.gainDb) * stage.smoothing;
        if (std::fabs(settings.targetGainDb - stage.gainDb) < 1e-9)
          stage.gainDb = settings.targetGainDb;
        stage.gain = std::pow(10.0, stage.gainDb / 20.0);
      }
      if (gainTrace) gainTrace[i] = stage.gain;
      if (stage.bypassFade != b) {
        stage.bypassFade = settings.bypass ? std::min(1.0, stage.bypassFade + stage.bypassStep)
                                           : std::max(0.0, stage.bypassFade - stage.bypassStep);
      }
      // Adding the ring length keeps the sum positive before masking: writeIndex 10, i 0 and delay
      // 64 give 970.
      const int j = (stage.writeIndex + i - delay + kDryDelayLength) & kDelayMask;
      for (int c = 0; c < 2; ++c) {
        const double x = channels[c][i];
        const double d = stage.dryDelay[c][j];
        double y;
        if (stage.wet == 1.0)
          y = x;
        else if (stage.wet == 0.0)
          y = d;
        else
          y = (1.0 - stage.wet) * d + stage.wet * x;
        y *= stage.gain;
        // Bypass blends after the gain, so d stays at unity: x = d = 1, gain 0.5 and fade 0.5 give
        // 0.75.
        if (stage.bypassFade == 1.0)
          y = d;
        else if (stage.bypassFade > 0.0)
          y += (d - y) * stage.bypassFade;
        channels[c][i] = y;
      }
    }
  }
  stage.writeIndex = (stage.writeIndex + n) & kDelayMask;
}

}  // namespace kestin
