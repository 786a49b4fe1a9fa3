#pragma once
// Time constants the engine's stages share. Plain constants: any thread.

namespace kestin {

// Parameter smoothing: a one-pole glide with this time constant (band bank, solo listener,
// output stage).
inline constexpr double kSmoothingSeconds = 0.02;

// Crossfades of structural changes (band slots, dynamics fades and source blends, solo slots),
// rounded to whole frames.
inline constexpr double kCrossfadeSeconds = 0.005;

}  // namespace kestin
