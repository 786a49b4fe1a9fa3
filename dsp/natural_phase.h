#pragma once
// The Natural Phase correction stage: a stereo FIR after the band filters that turns the bands'
// combined digital response into their analog prototypes' response, plus a delay of N samples.
// PrepareNaturalPhase sizes the stage's storage and allocates only when the sample rate's
// storage size changes; it runs on the thread that prepares processing. ResetNaturalPhase and
// everything else: audio thread, no allocation, no lock.
#include <complex>
#include <cstdint>
#include <vector>

#include "dsp/design/filter_design.h"
#include "dsp/params.h"

namespace kestin {

inline constexpr int kMaxNaturalPhaseTaps = 257;
inline constexpr int kKernelLength = kMaxNaturalPhaseTaps + 7;  // taps, then zeros; 64-byte rows
inline constexpr int kNaturalPhaseUnitBins = 128;               // bins per construction step
inline constexpr int kMaxKernels = 4;
inline constexpr int kMaxNaturalPhaseRing = kMaxNaturalPhaseTaps + 9;
inline constexpr int kHistoryRow = (2 * kMaxNaturalPhaseRing + 2 + 7) / 8 * 8;

// The band fields whose change asks for new kernels.
struct NaturalPhaseBandKey {
  uint8_t active = 0;
  int32_t type = 0;
  int32_t effectiveSlope = 0;
  int32_t placement = 0;
  double frequencyHz = 0.0;
  double gainDb = 0.0;
  double q = 0.0;
};

struct KernelSlot {
  alignas(64) double kernels[kMaxKernels][kKernelLength] = {};
};

// 2 x 2 transfer over the stereo channels: row = output channel, column = input channel.
struct ChannelMatrix {
  std::complex<double> t00{1.0, 0.0}, t01{0.0, 0.0}, t10{0.0, 0.0}, t11{1.0, 0.0};
};

// Kernel sets: 0 one kernel on both channels; 1 left and right kernels; 2 mid and side
// kernels; 3 a full 2 x 2 matrix of kernels.
enum KernelMode : int32_t {
  kKernelStereo = 0,
  kKernelLeftRight = 1,
  kKernelMidSide = 2,
  kKernelMatrix = 3,
};

// Sized by PrepareNaturalPhase; everything else is written by ProcessNaturalPhase and the
// kernel construction on the audio thread. Three kernel slots rotate: the current one runs,
// the previous one is crossfaded from, the next one is being built.
struct NaturalPhaseFir {
  double sampleRate = 48000.0;  // Hz
  int32_t halfLength = 32;      // the delay N, samples
  int32_t taps = 65;            // 2 N + 1
  int32_t fftSize = 512;        // construction FFT size, a power of two of at least 8 N + 4
  NaturalPhaseBandKey bandKeys[kNumBands] = {};  // the bands the kernels were last built from
  KernelSlot kernelSlots[3] = {};
  int32_t slotMode[3] = {};  // KernelMode of each slot
  int32_t currentSlot = 0;
  int32_t previousSlot = 1;
  int32_t nextSlot = 2;
  // Each channel's ring twice, the second shifted by one element, so that the window the
  // convolution reads always starts on a 16-byte boundary. Every sample is stored at its index
  // and that plus ringLength, so a window of taps + 1 is contiguous; the ring is eight samples
  // longer than that window, so that four frames can be convolved in one pass while the four
  // after them are stored already.
  // Rows of whole 64-byte lines: the 512-bit convolution reads lines and shifts them.
  alignas(64) double historyEven[2][kHistoryRow] = {};
  alignas(64) double historyOdd[2][kHistoryRow] = {};
  int32_t ringLength = 74;         // taps + 9, even
  int32_t position = 0;            // ring write index, counts down from ringLength - 1
  int32_t crossfadeLength = 480;   // frames of a kernel crossfade, and of a construction (10 ms)
  int32_t checkCountdown = 0;      // frames until the bands are compared again
  int32_t crossfadeRemaining = 0;  // frames left of the running kernel crossfade
  uint8_t rebuildAll = 1;          // build the whole kernel set at the next frame (a reset)
  uint8_t building = 0;            // a construction is spread over the coming frames
  uint8_t prebuilt = 0;    // PrebuildNaturalPhase built the set of bandKeys since the last prepare
  int32_t buildStep = 0;   // construction steps done
  int32_t buildSteps = 0;  // construction steps in all
  int32_t buildFrame = 0;  // frames since the construction started
  int32_t snapshotCount = 0;  // bands in the snapshot (active, with sections)
  int32_t unitsPerPass = 0;   // bin units of kNaturalPhaseUnitBins over fftSize / 2 + 1 bins
  int32_t kernelCount = 0;    // kernels of the slot being built (1, 2 or 4)
  BandParams snapshotBands[kNumBands];      // the snapshot's bands, packed
  FilterDesign snapshotDesigns[kNumBands];  // their designs, as the band bank runs them
  double regularisation = 0.0;  // floor of the correction's division, from the peak energy
  // The only heap storage of the engine, sized by PrepareNaturalPhase.
  std::vector<ChannelMatrix> digitalBins;  // per bin: the bands' digital transfer
  std::vector<ChannelMatrix> analogBins;   // per bin: their analog prototypes' transfer
  std::vector<std::complex<double>> correction[kMaxKernels];  // per bin: each kernel's spectrum
  std::vector<std::complex<double>> fftBuffer;  // bin frequencies, then the transform's buffer
  std::vector<std::complex<double>> twiddles;   // FillTwiddles of fftSize
  std::vector<double> binPrewarp;  // per bin: tan(pi f / fs), filled by PrepareNaturalPhase
  std::vector<std::complex<double>> delayPhase;  // per turn k N mod n: the delay's phase
  std::vector<double> kernelWindow;              // per tap: the kernel window
};

// Sizes the stage for fs (reusing its storage when the sizes stay), then resets it.
void PrepareNaturalPhase(NaturalPhaseFir& stage, double fs);

// Silences the histories and arms a rebuild of the whole kernel set at the next frame.
void ResetNaturalPhase(NaturalPhaseFir& stage);

// Preparing thread, after PrepareNaturalPhase and never while a block runs: builds the whole
// kernel set of bands now (what a reset's first frame would build), for a reset to adopt.
void PrebuildNaturalPhase(NaturalPhaseFir& stage, const BandParams* bands);

// After ResetNaturalPhase: takes the prebuilt set instead of the first frame's rebuild when it
// was built from these very bands; the stage then runs as if that frame had built it. Consumes
// the prebuilt set either way; true when adopted.
bool AdoptPrebuiltNaturalPhase(NaturalPhaseFir& stage, const BandParams* bands);

// Runs the stage over frames samples of both channels in place.
void ProcessNaturalPhase(NaturalPhaseFir& stage, const BandParams* bands, double* left,
                         double* right, int frames);

}  // namespace kestin
