#pragma once
// The 16-band filter bank. Audio thread only (ProcessBandBank, ResetBandBank); no allocation.
// Until the band processors are in, the bank passes audio through unchanged.
#include <cstdint>

#include "dsp/params.h"

namespace kestin {

struct SoloListener;

struct BandBank {
  int32_t queueCount = 0;
  double sampleRate = 48000.0;
  double smoothing = 1.0;
  int32_t crossfadeLength = 1;
  int32_t subBlockLeft = 0;
  int32_t rampBlocks = 2;
  int32_t roundRobin = 0;
  uint8_t forceUpdate = 1;
  uint8_t bandsSettled = 0;
  int32_t activeOrder[kNumBands] = {};
  int32_t activeCount = 0;
  uint8_t usesExternalSidechain = 0;
};

// Sets the sample-rate constants of the bank (called by PrepareEngine after ResetBandBank).
void PrepareBandBank(BandBank& bank, double fs);

// All band processors back to default; the next sub-block rebuilds every band at once.
void ResetBandBank(BandBank& bank);

// Processes frames samples of both channels in place. The side-chain pointers and the listener
// may be null.
void ProcessBandBank(BandBank& bank, const BandParams* bands, double* left, double* right,
                     int frames, const double* sidechainLeft, const double* sidechainRight,
                     SoloListener* listener);

// The band's current dynamic gain in dB, as the meters show it: smoothed gain-scale factor
// x dynamics fade x dynamic gain.
double BandMeterGainDb(const BandBank& bank, int band);

}  // namespace kestin
