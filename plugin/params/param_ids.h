#pragma once
// Host parameter indices: the global parameters and each band's fourteen, in the order the host
// sees them. Plain constants: any thread.
#include "dsp/layout.h"

namespace kestin {

inline constexpr int kNumParams = 230;
inline constexpr int kParamsPerBand = 14;
inline constexpr int kFirstBandParam = 5;

inline constexpr int kParamOutputGain = 0;
inline constexpr int kParamAutoGain = 1;
inline constexpr int kParamBypass = 2;
inline constexpr int kParamPhaseMode = 3;
inline constexpr int kParamWet = 4;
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

}  // namespace kestin
