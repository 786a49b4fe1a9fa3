#pragma once
// The parameter snapshot record the engine and the editor work from.
// Plain value type: copied whole, never shared by pointer between threads, holds no pointers.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "dsp/layout.h"

namespace kestin {

// Default band frequencies: 30 Hz to 15 kHz, spaced evenly on a log axis.
inline double DefaultBandFrequency(int band) {
  return 30.0 * std::pow(500.0, static_cast<double>(band) / 15.0);
}

struct BandParams {
  uint8_t active = 0;
  int32_t type = kTypeBell;
  double frequencyHz = 1000.0;
  double gainDb = 0.0;
  double q = 1.0;
  int32_t slopeDbPerOct = 12;
  int32_t placement = kPlaceStereo;
  uint8_t dynamics = 0;
  double thresholdDb = -20.0;
  double rangeDb = -6.0;
  double ratio = 100.0;
  double attackMs = 10.0;
  double releaseMs = 100.0;
  int32_t sidechain = kSourceBandInput;
  double gainScale = 1.0;
};

struct Params {
  double outputGainDb = 0.0;
  uint8_t autoGain = 0;
  uint8_t bypass = 0;
  int32_t phaseMode = kZeroLatency;
  double wetPercent = 100.0;
  double gainScalePercent = 100.0;
  BandParams bands[kNumBands];

  Params() {
    for (int b = 0; b < kNumBands; ++b) bands[b].frequencyHz = DefaultBandFrequency(b);
  }
};

static_assert(sizeof(BandParams) == 104, "BandParams layout is fixed");
static_assert(sizeof(Params) == 1696, "Params is the 1,696-byte snapshot on every platform");
static_assert(offsetof(Params, bands) == 32, "header is 32 bytes");
static_assert(offsetof(BandParams, gainScale) == 96, "gainScale is the band record's last field");

// The gain-scaled form the engine runs on: every band's gain times Gain Scale / 100,
// and that factor recorded in each band's gainScale.
Params ApplyGainScale(const Params& params);

// True when some band (active ones only, when activeOnly) has dynamics on, a type that has
// dynamics (Bell or a shelf) and the external side-chain as source.
bool BandsUseExternalSidechain(const Params& params, bool activeOnly);

}  // namespace kestin
