#pragma once
// The engine's block sizes: ProcessEngineBlock cuts every host block into chunks of at most
// kChunkFrames frames (the per-chunk scratch and rings are sized by it), and the band bank
// checks its parameters once per sub-block of kSubBlockFrames frames.
// Plain constants: any thread.
#include <cstdint>

namespace kestin {

inline constexpr int kChunkFrames = 256;
inline constexpr int kSubBlockFrames = 32;

// Where frame counters that only need "at least N" stop, so that a session of days never
// overflows them.
inline constexpr int32_t kFrameCountCeiling = 1 << 30;

}  // namespace kestin
