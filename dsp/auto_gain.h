#pragma once
// Auto gain estimator: per-band response cache and the level correction derived from it.
// One estimator per owner thread (the engine's on the audio thread, the output knob's on the
// editor's); no allocation. The owner zero-initialises it and keeps it for its whole life.
#include <cstdint>

#include "dsp/params.h"

namespace kestin {

inline constexpr int kAutoGainGridPoints = 96;

// The band fields the cached power was computed from (a change redesigns the band).
struct AutoGainBandCache {
  uint8_t active = 0;
  int32_t type = 0;
  double frequencyHz = 0.0;  // Hz
  double gainDb = 0.0;       // gain-scaled, dB
  double q = 0.0;
  int32_t effectiveSlope = 0;              // dB/oct
  double power[kAutoGainGridPoints] = {};  // |H|^2 of the band's digital design on the grid
};

struct AutoGainEstimator {
  AutoGainBandCache bands[kNumBands];
  double lastSampleRate = 0.0;  // Hz of the cached powers; a change redesigns every band
  double lastResultDb = 0.0;    // returned again while no band changed
};

// The output gain in dB (-30 to +30) that undoes the mean power response of the (gain-scaled)
// bands over a log grid from 20 Hz to min(fs / 2, 20 kHz). Redesigns only changed bands.
double EstimateAutoGain(AutoGainEstimator& estimator, const BandParams* bands, double fs);

}  // namespace kestin
