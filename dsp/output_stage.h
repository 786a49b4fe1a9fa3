#pragma once
// Output stage: wet/dry mix against a delayed dry signal, output gain and the bypass fade.
// Audio thread (Prepare also from the thread that prepares processing); no allocation.
#include <cstdint>

namespace kestin {

inline constexpr int kDryDelayLength = 1024;
inline constexpr int kDryFeedSettledFrames = 128;  // the most the stage reads back
inline constexpr int kMaxOutputLatency = 768;

// Written by FeedDryDelay and ProcessOutputStage per sample, PrepareOutputStage per rate.
struct OutputStage {
  double dryDelay[2][kDryDelayLength] = {};  // the dry input per channel, a ring
  int32_t writeIndex = 0;                    // next write position of the ring
  double wet = 1.0;                          // 0 to 1, glides towards the target
  double gainDb = 0.0;                       // dB, glides towards the target
  double gain = 1.0;                         // linear form of gainDb
  double bypassFade = 0.0;                   // 0 processed to 1 bypassed (the delayed dry signal)
  double smoothing = 1.0;                    // one-pole glide coefficient per sample (20 ms)
  double bypassStep = 1.0;                   // bypassFade change per sample (10 ms)
  uint8_t fresh = 1;  // the first chunk jumps to its targets instead of gliding
};

struct OutputSettings {
  double targetWet = 1.0;
  double targetGainDb = 0.0;
  uint8_t bypass = 0;
  int32_t latency = 0;
};

void PrepareOutputStage(OutputStage& stage, double fs);

// Settled: nothing moves, so the stage is one gain and never reads the dry lines.
// A fresh stage compares its settings with themselves.
bool IsOutputStageSettled(const OutputStage& stage, const OutputSettings& settings);

// Writes the chunk's dry input into the delay lines (only the last 128 frames when settled).
void FeedDryDelay(OutputStage& stage, const OutputSettings& settings, const double* left,
                  const double* right, int n);

// Processes n frames in place; gainTrace (n values, may be null) receives the gain applied.
void ProcessOutputStage(OutputStage& stage, double* left, double* right, int n,
                        const OutputSettings& settings, double* gainTrace);

}  // namespace kestin
