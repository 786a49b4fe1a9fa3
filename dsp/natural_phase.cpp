// Natural Phase stage: preparation, reset, change detection, paced construction, kernel
// crossfade and the direct convolution.
#include "dsp/natural_phase.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/filter_design.h"
#include "dsp/fft.h"
#include "dsp/kernel_isa.h"
#include "dsp/natural_phase_convolution.h"
#include "dsp/natural_phase_kernel.h"
#include "dsp/natural_phase_latency.h"

namespace kestin {

namespace {

int FirstPowerOfTwoAtLeast(int value) {
  int n = 2;
  while (n < value) n *= 2;
  return n;
}

NaturalPhaseBandKey KeyOf(const BandParams& band) {
  NaturalPhaseBandKey key;
  key.active = band.active;
  key.type = band.type;
  key.effectiveSlope = ComputeEffectiveSlope(band);
  key.placement = band.placement;
  key.frequencyHz = band.frequencyHz;
  key.gainDb = band.gainDb;
  key.q = band.q;
  return key;
}

bool KeyChanged(const NaturalPhaseBandKey& was, const NaturalPhaseBandKey& now) {
  if (was.active != now.active) return true;
  if (!now.active) return false;
  return was.type != now.type || was.effectiveSlope != now.effectiveSlope ||
         was.placement != now.placement || was.frequencyHz != now.frequencyHz ||
         was.gainDb != now.gainDb || was.q != now.q;
}

// Compares the bands with the stored keys and stores them; true when any band changed.
bool CompareBands(NaturalPhaseFir& stage, const BandParams* bands) {
  bool changed = false;
  for (int b = 0; b < kNumBands; ++b) {
    const NaturalPhaseBandKey key = KeyOf(bands[b]);
    changed = KeyChanged(stage.bandKeys[b], key) || changed;
    stage.bandKeys[b] = key;
  }
  return changed;
}

void RotateSlots(NaturalPhaseFir& stage) {
  const int32_t oldest = stage.previousSlot;
  stage.previousSlot = stage.currentSlot;
  stage.currentSlot = stage.nextSlot;
  stage.nextSlot = oldest;
}

// CompareBands without storing: true when any band differs from its stored key.
bool BandsDifferFromKeys(const NaturalPhaseFir& stage, const BandParams* bands) {
  for (int b = 0; b < kNumBands; ++b)
    if (KeyChanged(stage.bandKeys[b], KeyOf(bands[b]))) return true;
  return false;
}

// The whole construction of the snapshot at once, then the new set runs without a crossfade.
void BuildWholeSet(NaturalPhaseFir& stage) {
  while (BuildKernelStep(stage)) {
  }
  RotateSlots(stage);
  stage.crossfadeRemaining = 0;
  stage.building = 0;
  stage.rebuildAll = 0;
}

// Stores a frame at ring index p of both copies of both channels.
inline void StoreFrame(NaturalPhaseFir& stage, int p, double l, double r) {
  const int ring = stage.ringLength;
  stage.historyEven[0][p] = l;
  stage.historyEven[0][p + ring] = l;
  stage.historyOdd[0][p + 1] = l;
  stage.historyOdd[0][p + ring + 1] = l;
  stage.historyEven[1][p] = r;
  stage.historyEven[1][p + ring] = r;
  stage.historyOdd[1][p + 1] = r;
  stage.historyOdd[1][p + ring + 1] = r;
}

// The ring index one frame older than p (the ring runs downwards).
inline int Older(int p, int ring) {
  return p == 0 ? ring - 1 : p - 1;
}

// The 16-byte aligned window of channel c whose newest sample is at ring index p.
inline const double* Window(const NaturalPhaseFir& stage, int c, int p) {
  return (p & 1) == 0 ? stage.historyEven[c] + p : stage.historyOdd[c] + p + 1;
}

// Kernel sets crossfade over 10 ms, rounded up to whole frames.
constexpr double kKernelCrossfadeSeconds = 0.01;

int CrossfadeFrames(double fs) {
  const double frames = std::ceil(kKernelCrossfadeSeconds * fs);
  if (!(frames >= 1.0)) return 1;
  return frames > 1e9 ? 1000000000 : static_cast<int>(frames);
}

}  // namespace

void PrepareNaturalPhase(NaturalPhaseFir& stage, double fs) {
  stage.sampleRate = fs;
  const int n = NaturalPhaseLatency(fs);
  stage.halfLength = n;
  stage.taps = 2 * n + 1;
  stage.ringLength = stage.taps + 9;
  const int size = FirstPowerOfTwoAtLeast(8 * n + 4);
  stage.fftSize = size;
  const size_t half = static_cast<size_t>(size / 2);
  // resize() keeps the storage when the size stays, so a reset at the same rate never
  // allocates; the twiddles are rewritten in place.
  stage.twiddles.resize(half);
  FillTwiddles(stage.twiddles.data(), size);
  stage.fftBuffer.resize(static_cast<size_t>(size));
  stage.digitalBins.resize(half + 1, ChannelMatrix{});
  stage.analogBins.resize(half + 1, ChannelMatrix{});
  for (auto& c : stage.correction) c.resize(half + 1);
  FillConstructionTables(stage);
  stage.prebuilt = 0;
  stage.crossfadeLength = CrossfadeFrames(fs);
  ResetNaturalPhase(stage);
}

void ResetNaturalPhase(NaturalPhaseFir& stage) {
  for (auto& ring : stage.historyEven) std::fill(std::begin(ring), std::end(ring), 0.0);
  for (auto& ring : stage.historyOdd) std::fill(std::begin(ring), std::end(ring), 0.0);
  stage.position = 0;
  stage.checkCountdown = 0;
  stage.building = 0;
  stage.rebuildAll = 1;
}

void PrebuildNaturalPhase(NaturalPhaseFir& stage, const BandParams* bands) {
  // As the first frame after a reset does it: the keys, the snapshot, the whole construction.
  CompareBands(stage, bands);
  TakeBandSnapshot(stage, bands);
  BuildWholeSet(stage);
  stage.prebuilt = 1;
}

bool AdoptPrebuiltNaturalPhase(NaturalPhaseFir& stage, const BandParams* bands) {
  const bool adopt = stage.prebuilt && stage.rebuildAll && !BandsDifferFromKeys(stage, bands);
  stage.prebuilt = 0;
  if (!adopt) return false;
  stage.rebuildAll = 0;
  stage.checkCountdown = stage.crossfadeLength;
  return true;
}

void ProcessNaturalPhase(NaturalPhaseFir& stage, const BandParams* bands, double* left,
                         double* right, int frames) {
  const int count = stage.taps + 1;  // the last kernel entry is 0; keeps the length even
  const int ring = stage.ringLength;
  const ConvolutionBuild build = SelectedConvolutionBuild();
  int stored = 0;  // frames of this call from 0 to here are in the ring already
  // Stores frames from stored up to end (of this call); frame i is at ring index p.
  auto storeUpTo = [&](int end, int i, int p) {
    for (; stored < end; ++stored) {
      int at = p - (stored - i);
      if (at < 0) at += ring;
      StoreFrame(stage, at, left[stored], right[stored]);
    }
  };
  bool compared = false;
  for (int i = 0; i < frames;) {
    if (!stage.building && stage.checkCountdown == 0) {
      bool changed = false;
      if (!compared) {
        changed = CompareBands(stage, bands);
        compared = true;
      }
      if (changed || stage.rebuildAll) {
        TakeBandSnapshot(stage, bands);
        stage.checkCountdown = stage.crossfadeLength;
        if (stage.rebuildAll) BuildWholeSet(stage);
      }
    }
    if (stage.checkCountdown > 0) --stage.checkCountdown;

    if (stage.building) {
      const int64_t k = stage.buildFrame++;
      const int64_t steps = stage.buildSteps;
      const int64_t length = stage.crossfadeLength;
      const int target = static_cast<int>(std::min(steps, (steps * (k + 1) + length - 1) / length));
      while (stage.buildStep < target) BuildKernelStep(stage);
      if (stage.buildStep == stage.buildSteps && stage.crossfadeRemaining == 0) {
        RotateSlots(stage);
        stage.crossfadeRemaining = stage.crossfadeLength;
        stage.building = 0;
      }
    }

    // The next frames can share this one's pass when their own upkeep would do nothing: no
    // construction, no crossfade, no comparison due.
    const int p = stage.position;
    const bool settled = !stage.building && stage.crossfadeRemaining == 0 && !stage.rebuildAll;
    if (i + 3 < frames && settled && (stage.checkCountdown >= 3 || compared) &&
        QuadFramesPay(build, stage.slotMode[stage.currentSlot])) {
      stage.checkCountdown = std::max(0, stage.checkCountdown - 3);
      const int q = Older(p, ring);
      const int r = Older(q, ring);
      const int t = Older(r, ring);
      // The four after these go in now as well, outside all four windows: by the next pass
      // their stores have long reached the cache, so the line loads there never wait for them.
      storeUpTo(std::min(frames, i + 8), i, p);
      const double* h[8] = {Window(stage, 0, p), Window(stage, 1, p), Window(stage, 0, q),
                            Window(stage, 1, q), Window(stage, 0, r), Window(stage, 1, r),
                            Window(stage, 0, t), Window(stage, 1, t)};
      const int cur = stage.currentSlot;
      double y[8];
      const double* rows[2] = {stage.historyEven[0], stage.historyEven[1]};
      const int newest = p >= 3 ? p - 3 : -1;  // the four windows one after another
      ConvolveNaturalPhaseQuad(stage.kernelSlots[cur], stage.slotMode[cur], count, h, rows, newest,
                               build, y);
      for (int f = 0; f < 4; ++f) {
        left[i + f] = y[2 * f];
        right[i + f] = y[2 * f + 1];
      }
      stage.position = Older(t, ring);
      i += 4;
      continue;
    }
    if (i + 1 < frames && settled && (stage.checkCountdown > 0 || compared)) {
      if (stage.checkCountdown > 0) --stage.checkCountdown;
      const int q = Older(p, ring);
      // The next two frames go in now, outside both windows: by the next pass their stores
      // have long reached the cache, so the wide loads there never wait for them.
      storeUpTo(std::min(frames, i + 4), i, p);
      const double* h[4] = {Window(stage, 0, p), Window(stage, 1, p), Window(stage, 0, q),
                            Window(stage, 1, q)};
      const int cur = stage.currentSlot;
      double y[4];
      ConvolveNaturalPhasePair(stage.kernelSlots[cur], stage.slotMode[cur], count, h, build, y);
      left[i] = y[0];
      right[i] = y[1];
      left[i + 1] = y[2];
      right[i + 1] = y[3];
      stage.position = Older(q, ring);
      i += 2;
      continue;
    }

    storeUpTo(i + 1, i, p);
    const double* hl = Window(stage, 0, p);
    const double* hr = Window(stage, 1, p);
    double yl = 0.0, yr = 0.0;
    const int cur = stage.currentSlot;
    ConvolveNaturalPhase(stage.kernelSlots[cur], stage.slotMode[cur], count, hl, hr, build, yl, yr);
    const int d = stage.crossfadeRemaining;
    if (d > 0) {
      double ol = 0.0, orr = 0.0;
      const int prev = stage.previousSlot;
      ConvolveNaturalPhase(stage.kernelSlots[prev], stage.slotMode[prev], count, hl, hr, build, ol,
                           orr);
      stage.crossfadeRemaining = d - 1;
      const double w = 1.0 - static_cast<double>(d) / stage.crossfadeLength;
      yl = ol + (yl - ol) * w;
      yr = orr + (yr - orr) * w;
    }
    left[i] = yl;
    right[i] = yr;
    stage.position = Older(p, ring);
    ++i;
  }
}

}  // namespace kestin
