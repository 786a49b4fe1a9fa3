#pragma once
// Per-band dynamics: a band-region detector with peak hold and a soft-knee gain computer that
// produce a dynamic gain in dB; the audio itself is never touched here.
// Audio thread only (through the band bank); no allocation.
#include <cstdint>

#include "dsp/design/filter_design.h"
#include "dsp/params.h"

namespace kestin {

// Written by UpdateDynamics at each parameter check and by ProcessDynamics per sample; the band
// bank reads gainDb, fade and designGainDb. A band whose dynamics fade out to 0 is reset whole.
struct DynamicsState {
  uint8_t on = 0;                   // the detector runs (set while enabled or fading out)
  double fade = 0.0;                // 0 to 1, steps of one sub-block over the bank's crossfade
  double designGainDb = 0.0;        // dynamic gain the band's current design includes (bank)
  double gainDb = 0.0;              // gain computer's output in dB (ProcessDynamics)
  uint8_t midSide = 0;              // the placement works on M/S: the side-chain is converted too
  uint8_t firstOn = 1;              // the placement's first channel (L or M) is detected
  uint8_t secondOn = 1;             // the placement's second channel (R or S) is detected
  SvfCoefficients detector;         // band-region filter of the detector
  double detectorState[2][2] = {};  // channel, {ic1, ic2} of the detector filter
  double peak[2] = {0.0, 0.0};      // held peak per channel, linear
  int32_t holdLeft[2] = {0, 0};     // samples the peak still holds per channel
  int32_t holdSamples = 1;          // hold length: one period of the detector's frequency
  double releaseFactor = 0.0;       // per-sample fall of the held peak after the hold
  double sidechainBlend = 0.0;      // 0 band input to 1 external side-chain, per sample
  double sidechainTarget = 0.0;     // where the blend moves (the band's source)
  double blendStep = 1.0;           // blend change per sample: 1 / crossfade length
  double thresholdDb = 0.0;         // the band's threshold, dB
  double rangeDb = 0.0;             // the band's range, dB (sign: cut or boost)
  double ratioSlope = 0.0;          // 1 - 1 / ratio; 1 from ratio 100 up
  double attackCoef = 0.0;          // per-sample one-pole coefficient towards a larger gain
  double releaseCoef = 0.0;         // per-sample one-pole coefficient back
  double gateLevel = 0.0;           // linear level below the knee: no logarithm needed there
  double lastLevel = -1.0;          // last level converted to dB, linear (a cache)
  double lastLevelDb = 0.0;         // its value in dB
  uint8_t cacheValid = 0;           // the cached* fields below describe detector and timings
  int32_t cachedType = 0;           // type, frequency, Q and rate the detector was designed for
  double cachedLogFrequency = 0.0;  // ln Hz
  double cachedLogQ = 0.0;          // ln Q
  double cachedSampleRate = 0.0;    // Hz
  double cachedAttackMs = 0.0;      // attack and release the coefficients were made from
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

// One band's input to the detector: its channel buffers and whether they are in M/S form.
struct DynamicsInput {
  const double* left = nullptr;
  const double* right = nullptr;
  uint8_t midSide = 0;
};

// ProcessDynamics for count bands over the same n samples and side-chain; each band's result
// is what ProcessDynamics gives it alone.
void ProcessDynamicsBands(DynamicsState* const* states, const DynamicsInput* inputs, int count,
                          const double* sidechainLeft, const double* sidechainRight, int n);

// The static curve: gain in dB for a detector level in dB (6 dB soft knee, range-limited).
double DynamicsTargetGainDb(double levelDb, double thresholdDb, double ratioSlope, double rangeDb);

}  // namespace kestin
