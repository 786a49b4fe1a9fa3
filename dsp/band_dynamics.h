#pragma once
// Per-band dynamics: a band-region detector with peak hold and a soft-knee gain computer that
// produce a dynamic gain in dB; the audio itself is never touched here.
// Audio thread only (through the band bank); no allocation.
#include <cstdint>

#include "dsp/design/filter_design.h"
#include "dsp/params.h"

namespace kestin {

struct DynamicsState {
  uint8_t on = 0;
  double fade = 0.0;
  double designGainDb = 0.0;  // dynamic gain the band's current design includes
  double gainDb = 0.0;
  uint8_t midSide = 0;
  uint8_t firstOn = 1;
  uint8_t secondOn = 1;
  SvfCoefficients detector;
  double detectorState[2][2] = {};
  double peak[2] = {0.0, 0.0};
  int32_t holdLeft[2] = {0, 0};
  int32_t holdSamples = 1;
  double releaseFactor = 0.0;
  double sidechainBlend = 0.0;
  double sidechainTarget = 0.0;
  double blendStep = 1.0;
  double thresholdDb = 0.0;
  double rangeDb = 0.0;
  double ratioSlope = 0.0;
  double attackCoef = 0.0;
  double releaseCoef = 0.0;
  double gateLevel = 0.0;
  double lastLevel = -1.0;
  double lastLevelDb = 0.0;
  uint8_t cacheValid = 0;
  int32_t cachedType = 0;
  double cachedLogFrequency = 0.0;
  double cachedLogQ = 0.0;
  double cachedSampleRate = 0.0;
  double cachedAttackMs = 0.0;
  double cachedReleaseMs = 0.0;
};

// What the detector follows of its band at a parameter check, as the band bank holds it.
struct DynamicsBandShape {
  double sampleRate = 48000.0;  // Hz
  int32_t crossfadeLength = 1;  // frames of the bank's fades (the fade and the source blend)
  int32_t type = 0;             // the band's running type
  double logFrequency = 0.0;    // ln Hz, smoothed by the bank
  double logQ = 0.0;            // ln Q, smoothed by the bank
};

// At each parameter check of the band: fade, source blend target, detector and timings.
// enable: the band's dynamics are on and its type has dynamics; force: the bank rebuilds.
void UpdateDynamics(DynamicsState& state, const DynamicsBandShape& shape, const BandParams& band,
                    bool enable, bool force);

// Analyses n samples of the band's input (in M/S form when inputMidSide) and of the
// side-chain (always L/R; zeros when none is passed on). Only reads the buffers.
void ProcessDynamics(DynamicsState& state, const double* left, const double* right,
                     const double* sidechainLeft, const double* sidechainRight, int n,
                     bool inputMidSide);

// The static curve: gain in dB for a detector level in dB (6 dB soft knee, range-limited).
double DynamicsTargetGainDb(double levelDb, double thresholdDb, double ratioSlope, double rangeDb);

}  // namespace kestin
