#pragma once
// The whole audio engine as one record of fixed capacity, and the two operations that drive it.
// ProcessEngineBlock: host audio thread, allocates nothing, takes no lock, does no I/O.
// PrepareEngine: the thread that prepares processing, never while a block runs; it is the only
// place that may size storage (the Natural Phase stage, on a sample-rate change).
// Members read or written by other threads are atomics; see each one's comment.
#include <atomic>
#include <cstdint>

#include "dsp/auto_gain.h"
#include "dsp/band_bank.h"
#include "dsp/block_sizes.h"
#include "dsp/natural_phase.h"
#include "dsp/output_stage.h"
#include "dsp/params.h"
#include "dsp/phase_switch_fader.h"
#include "dsp/solo_listener.h"

namespace kestin {

inline constexpr int kSoloDelayLength = 129;
inline constexpr double kSidechainSilence = 3.16227766016838e-5;  // -90 dB
// How long a side-chain counts as present after its last sample above kSidechainSilence.
inline constexpr double kSidechainHoldSeconds = 0.3;
// Auto gain re-estimates the output gain once per this many frames.
inline constexpr int32_t kAutoGainPeriodFrames = 1024;

struct DspEngine {
  Params params;  // gain-scaled snapshot, copied in whole by the glue between blocks
  BandBank bandBank;
  NaturalPhaseFir naturalPhase;
  int32_t activePhaseMode = kZeroLatency;       // the mode the engine runs (the fader switches it)
  std::atomic<int32_t> requestedPhaseMode{-1};  // core: exchange; engine: exchange with -1
  std::atomic<uint8_t> phaseSwitchReady{0};     // engine: exchange; idle hook: plain read
  PhaseSwitchFader fader;
  uint8_t resetPending = 1;  // the next block starts with the reset step (PrepareEngine sets it)
  uint8_t wasSwitching = 0;  // a phase switch ran when PrepareEngine came: hold silent after
  OutputStage outputStage;
  AutoGainEstimator autoGainEstimator;
  std::atomic<float> outputPeak[2] = {0.0f, 0.0f};  // engine: CAS max; editor: exchange with 0
  std::atomic<int32_t> soloRequest{0};  // mode x 16 + band; editor: exchange; engine: read
  SoloListener soloListener;
  double soloDelay[3][kSoloDelayLength] = {};         // left, right, weight
  int32_t soloDelayIndex = 0;                         // next write position of soloDelay
  int32_t soloIdleFrames = 0;                         // frames the listener has been idle, capped
  std::atomic<float> bandGainDb[kNumBands] = {};      // plain stores / plain reads
  std::atomic<float> bandGainPeakDb[kNumBands] = {};  // CAS largest magnitude; plain zeroing
  uint8_t transportWasPlaying = 0;  // the per-block glue's: the transport played last block
  uint8_t rangeWasPositive[kNumBands] = {};  // a sign change of the range clears the peak meter
  std::atomic<uint8_t> sidechainPresent{0};  // plain store once per block
  int32_t sidechainHold = 0;                 // frames the side-chain still counts as present
  uint8_t sidechainAssigned = 0;             // some band takes the external side-chain
  uint8_t sidechainInUse = 0;                // some active band takes it
  double sampleRate = 48000.0;               // Hz
  double autoGainDb = 0.0;                   // the last auto gain estimate, dB
  int32_t autoGainCountdown = 0;             // frames until the next estimate

  // Scratch for one chunk; members so that nothing lives on the audio thread's stack.
  double sidechainScratch[2][kChunkFrames] = {};
  double gainTrace[kChunkFrames] = {};
};

void PrepareEngine(DspEngine& engine, double sampleRate);

// The preparing thread, after PrepareEngine and SetEngineParams, never while a block runs (VST3
// set-up, CLAP activation): builds the Natural Phase kernel set of the snapshot now, so that the
// first block adopts it instead of building it within its first frame, when it resumes in
// Natural Phase with these bands. Works in the stage's presized storage.
void PrebuildNaturalPhase(DspEngine& engine);

// in/out: two channel pointers each (an output may alias its input). sidechain: two channel
// pointers (which may alias each other), or null. frames may be 0.
// Every output sample is one a 32-bit host can receive (finite, within the float range): a
// chunk of kChunkFrames that would hold any other comes out silent, and the engine's filters,
// Natural Phase stage, output stage and solo listener start again, as after a fault.
void ProcessEngineBlock(DspEngine& engine, const double* const* in, double* const* out, int frames,
                        const double* const* sidechain);

// Copies count samples, replacing non-finite ones by 0; in place when source == destination.
void CopySanitized(const double* source, double* destination, int count);

// What the per-block glue does after it rebuilt the snapshot: copy it in (gain-scaled), make
// the bank compare the bands again, and recompute the side-chain flags. For tests and tools.
void SetEngineParams(DspEngine& engine, const Params& unscaled);

}  // namespace kestin
