#pragma once
// The Natural Phase latency rule, shared by the engine, the tail length and the plug-in core.
// Pure constexpr functions: any thread.
#include <cstdint>

#include "dsp/layout.h"

namespace kestin {

// The Natural Phase FIR's delay N: 32 samples below 64 kHz, 64 below 128 kHz, 128 from there up.
constexpr int32_t NaturalPhaseLatency(double sampleRate) {
  return sampleRate < 64000.0 ? 32 : (sampleRate < 128000.0 ? 64 : 128);
}

// The latency a phase mode reports: N in Natural Phase, 0 in any other mode.
constexpr int32_t NaturalPhaseLatency(int32_t phaseMode, double sampleRate) {
  return phaseMode == kNaturalPhase ? NaturalPhaseLatency(sampleRate) : 0;
}

}  // namespace kestin
