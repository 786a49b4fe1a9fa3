#pragma once
// The engine's block sizes: ProcessEngineBlock cuts every host block into chunks of at most
// kChunkFrames frames (the per-chunk scratch and rings are sized by it), and the band bank
// checks its parameters once per sub-block of kSubBlockFrames frames.
// Plain constants: any thread.

namespace kestin {

inline constexpr int kChunkFrames = 256;
inline constexpr int kSubBlockFrames = 32;

}  // namespace kestin
