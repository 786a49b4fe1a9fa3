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
inline constexpr int kKernelLength = kMaxNaturalPhaseTaps + 1;  // taps, then a zero
inline constexpr int kNaturalPhaseUnitBins = 128;               // bins per construction step
inline constexpr int kMaxKernels = 4;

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
  alignas(16) double kernels[kMaxKernels][kKernelLength] = {};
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

struct NaturalPhaseFir {
  double sampleRate = 48000.0;
  int32_t halfLength = 32;
  int32_t taps = 65;
  int32_t fftSize = 512;
  NaturalPhaseBandKey bandKeys[kNumBands] = {};
  KernelSlot kernelSlots[3] = {};
  int32_t slotMode[3] = {};
  int32_t currentSlot = 0;
  int32_t previousSlot = 1;
  int32_t nextSlot = 2;
  // Each channel's ring twice, the second shifted by one element, so that the window the
  // convolution reads always starts on a 16-byte boundary.
  alignas(16) double historyEven[2][2 * kMaxNaturalPhaseTaps] = {};
  alignas(16) double historyOdd[2][2 * kMaxNaturalPhaseTaps + 2] = {};
  int32_t position = 0;
  int32_t crossfadeLength = 480;
  int32_t checkCountdown = 0;
  int32_t crossfadeRemaining = 0;
  uint8_t rebuildAll = 1;
  uint8_t building = 0;
  int32_t buildStep = 0;
  int32_t buildSteps = 0;
  int32_t buildFrame = 0;
  int32_t snapshotCount = 0;
  int32_t unitsPerPass = 0;
  int32_t kernelCount = 0;
  BandParams snapshotBands[kNumBands];
  FilterDesign snapshotDesigns[kNumBands];
  double regularisation = 0.0;
  // The only heap storage of the engine, sized by PrepareNaturalPhase.
  std::vector<ChannelMatrix> digitalBins;
  std::vector<ChannelMatrix> analogBins;
  std::vector<std::complex<double>> correction[kMaxKernels];
  std::vector<std::complex<double>> fftBuffer;
  std::vector<std::complex<double>> twiddles;
};

// Sizes the stage for fs (reusing its storage when the sizes stay), then resets it.
void PrepareNaturalPhase(NaturalPhaseFir& stage, double fs);

// Silences the histories and arms a rebuild of the whole kernel set at the next frame.
void ResetNaturalPhase(NaturalPhaseFir& stage);

// Runs the stage over frames samples of both channels in place.
void ProcessNaturalPhase(NaturalPhaseFir& stage, const BandParams* bands, double* left,
                         double* right, int frames);

}  // namespace kestin
