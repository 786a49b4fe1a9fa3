#pragma once
// The Natural Phase latency rule, shared by the engine, the tail length and the plug-in core.
#include <cstdint>

namespace kestin {

// 32 samples below 64 kHz, 64 below 128 kHz, 128 from there up.
constexpr int32_t NaturalPhaseLatency(double sampleRate) {
  return sampleRate < 64000.0 ? 32 : (sampleRate < 128000.0 ? 64 : 128);
}

}  // namespace kestin
