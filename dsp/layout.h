#pragma once
// The band count and the value enumerations the engine works with.
// Plain constants: any thread.
#include <cstdint>

namespace kestin {

inline constexpr int kNumBands = 16;

enum PhaseMode : int32_t { kZeroLatency = 0, kNaturalPhase = 1 };

enum BandType : int32_t {
  kTypeBell = 0,
  kTypeLowShelf = 1,
  kTypeHighShelf = 2,
  kTypeLowCut = 3,
  kTypeHighCut = 4,
  kTypeNotch = 5,
  kTypeBandPass = 6,
  kTypeTilt = 7,
};
inline constexpr int kNumBandTypes = 8;

enum Placement : int32_t {
  kPlaceStereo = 0,
  kPlaceLeft = 1,
  kPlaceRight = 2,
  kPlaceMid = 3,
  kPlaceSide = 4,
};
inline constexpr int kNumPlacements = 5;

enum SidechainSource : int32_t { kSourceBandInput = 0, kSourceExternal = 1 };

inline constexpr int kNumSlopeChoices = 9;
// Indexed by slope choice, not by dB: choice 6 gives 48. Steps are 6 dB up to 36, then widen.
inline constexpr int32_t kSlopeDbPerOct[kNumSlopeChoices] = {6, 12, 18, 24, 30, 36, 48, 72, 96};

}  // namespace kestin
