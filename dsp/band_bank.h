#pragma once
// The 16-band filter bank: smoothed parameter changes, slot crossfades for structural changes,
// coefficient ramps, per-band dynamics and the solo taps. Audio thread only (ProcessBandBank,
// ResetBandBank; PrepareBandBank on the preparing thread while no block runs); no allocation.
#include <cstdint>

#include "dsp/band_dynamics.h"
#include "dsp/block_sizes.h"
#include "dsp/design/design_selection.h"
#include "dsp/filter_kernels.h"
#include "dsp/params.h"

namespace kestin {

struct SoloListener;

inline constexpr int kBandQueueCapacity = kNumBands * kMaxDirectSections;

struct BandProcessor {
  uint8_t active = 0;
  int32_t type = 0;
  int32_t slope = 0;
  int32_t placement = 0;
  double logFrequency = 0.0;
  double gainDb = 0.0;
  double logQ = 0.0;
  double gainScale = 1.0;
  double lastFrequency = -1.0;
  double lastLogFrequency = 0.0;
  double lastQ = -1.0;
  double lastLogQ = 0.0;
  FilterSlot slots[2];
  int32_t activeSlot = 0;
  int32_t crossfadeLeft = 0;
  DynamicsState dynamics;
  GainStepDesignCache gainStepCache;
  uint8_t paramsCached = 0;
  uint8_t wasMoving = 0;
  BandParams lastParams;
};

struct BandBank {
  BandProcessor bands[kNumBands];
  ChainedBiquad queue[kBandQueueCapacity];
  int32_t queueCount = 0;
  double sampleRate = 48000.0;
  double smoothing = 1.0;
  int32_t crossfadeLength = 1;
  int32_t subBlockLeft = 0;
  int32_t rampBlocks = 2;
  int32_t roundRobin = 0;  // counts checks modulo rampBlocks, the only way it is read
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

// Exact comparison of all fields of two band records.
bool SameBandParams(const BandParams& a, const BandParams& b);

}  // namespace kestin
