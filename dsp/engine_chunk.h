#pragma once
// The engine's chunk: ProcessEngineBlock cuts every host block into chunks of at most this
// many frames, and the per-chunk scratch and rings of the engine are sized by it.
// Plain constant: any thread.

namespace kestin {

inline constexpr int kChunkFrames = 256;

}  // namespace kestin
