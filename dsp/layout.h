/*
 * Maps parameters onto one flat index range: five single ones first, then a block of equal size
 * for each band, then one more single one at the end.
 */
#pragma once
// Parameter layout constants and the value enumerations the engine tests.
// Plain constants: any thread.
#include <cstdint>

namespace kestin {

// 5 + 16 * 14 + 1 = 230; a change to the band count or block size must be carried into this total
// by hand.
inline constexpr int kNumParams = 230;
inline constexpr int kNumBands = 16;
inline constexpr int kParamsPerBand = 14;
// Band b, counted from 0, has offset o at 5 + b * 14 + o: the frequency of band 2 is 5 + 28 + 2 =
// 35.
inline constexpr int kFirstBandParam = 5;

inline constexpr int kParamOutputGain = 0;
inline constexpr int kParamAutoGain = 1;
inline constexpr int kParamBypass = 2;
inline constexpr int kParamPhaseMode = 3;
inline constexpr int kParamWet = 4;
// First index past the band blocks, 5 + 16 * 14 = 229.
inline constexpr int kParamGainScale = 229;

// Offsets of a band's parameters from its first one.
inline constexpr int kBandActive = 0;
inline constexpr int kBandType = 1;
inline constexpr int kBandFrequency = 2;
inline constexpr int kBandGain = 3;
inline constexpr int kBandQ = 4;
inline constexpr int kBandSlope = 5;
inline constexpr int kBandPlacement = 6;
inline constexpr int kBandDynamics = 7;
inline constexpr int kBandThreshold = 8;
inline constexpr int kBandRange = 9;
inline constexpr int kBandRatio = 10;
inline constexpr int kBandAttack = 11;
inline constexpr int kBandRelease = 12;
inline constexpr int kBandSidechain = 13;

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
