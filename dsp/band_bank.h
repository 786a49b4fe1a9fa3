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

// One band of the bank. Everything here is written by the bank's parameter check once per
// sub-block, apart from the slots' running state (per sample) and the dynamics.
struct BandProcessor {
  uint8_t active = 0;             // the running structure is active (the band's slots run)
  int32_t type = 0;               // BandType of the running structure
  int32_t slope = 0;              // effective slope of the running structure, dB/oct
  int32_t placement = 0;          // Placement of the running structure
  double logFrequency = 0.0;      // ln Hz, glides towards lastLogFrequency
  double gainDb = 0.0;            // dB, glides towards the band's gain
  double logQ = 0.0;              // ln Q, glides towards lastLogQ
  double gainScale = 1.0;         // factor, glides; scales the dynamic gain only
  double lastFrequency = -1.0;    // the band's frequency last seen, Hz (cache of its log)
  double lastLogFrequency = 0.0;  // ln of it
  double lastQ = -1.0;            // the band's Q last seen (cache of its log)
  double lastLogQ = 0.0;          // ln of it
  FilterSlot slots[2];            // running and previous; a structural change crossfades
  int32_t activeSlot = 0;         // index of the running slot
  int32_t crossfadeLeft = 0;      // frames left of the slot crossfade
  DynamicsState dynamics;
  GainStepDesignCache gainStepCache;  // designs per 0.5 dB while dynamics move the gain
  uint8_t paramsCached = 0;  // lastParams holds the band at rest: equal records skip the check
  uint8_t wasMoving = 0;     // frequency, gain or Q moved at the previous redesign
  BandParams lastParams;     // the band record the band came to rest with
};

// Written by ProcessBandBank (audio thread) and PrepareBandBank / ResetBandBank.
struct BandBank {
  BandProcessor bands[kNumBands];
  ChainedBiquad queue[kBandQueueCapacity];   // settled direct-form sections waiting to run
  int32_t queueCount = 0;                    // entries in queue
  FilterSlot* steadySlots[kNumBands] = {};   // steady SVF-form stereo slots waiting to run (cut
                                             // bands, Notch, Band Pass), never beside a queue
  int32_t steadyCount = 0;                   // entries in steadySlots
  FilterSlot* rampingSlots[kNumBands] = {};  // stereo SVF-form slots whose ramps end together
                                             // (gliding bands), waiting to run
  int32_t rampingCount = 0;                  // entries in rampingSlots
  double sampleRate = 48000.0;               // Hz
  double smoothing = 1.0;                    // one-pole glide coefficient per sub-block (20 ms)
  int32_t crossfadeLength = 1;               // frames of a slot crossfade (5 ms)
  int32_t subBlockLeft = 0;                  // frames until the next parameter check
  int32_t rampBlocks = 2;               // sub-blocks of a settling coefficient ramp (about 1.33 ms)
  int32_t roundRobin = 0;               // counts checks modulo rampBlocks, the only way it is read
  uint8_t forceUpdate = 1;              // the next check rebuilds every band at once
  uint8_t bandsSettled = 0;             // the last check changed no band: checks skip the bands
  int32_t activeOrder[kNumBands] = {};  // bands whose slots run, in band order
  int32_t activeCount = 0;              // entries in activeOrder
  uint8_t usesExternalSidechain = 0;    // some band's detector blends in the side-chain
  // Each dynamic band's input of the running sub-block, for its detector after the filters.
  double dynamicsInput[kNumBands][2][kSubBlockFrames] = {};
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
