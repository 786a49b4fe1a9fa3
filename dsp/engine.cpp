/*
 * Cuts a host block into chunks and takes each one in place through the band bank, the Natural
 * Phase stage, the output stage, the solo mix and the phase-switch fader. Input is sanitised on
 * the way in, and a chunk that does not fit the float range is silenced and the stages restarted
 * on the way out. Preparing resets the stages but leaves the choice of phase mode pending, and the
 * next block makes it before its first chunk. Requests and meters pass between threads through
 * atomics, so a block neither waits nor locks.
 */
#include "dsp/engine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "dsp/block_sizes.h"
#include "dsp/natural_phase_latency.h"
#include "dsp/simd.h"

namespace kestin {

// An atomic that needs a lock could make the audio thread wait for the editor, so the build fails
// where these types are not lock-free.
static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<uint8_t>::is_always_lock_free);

namespace {

// x * 0 is 0 for every finite x and NaN for infinities and NaN, so one branch-free pass
// tells whether the slow path is needed. The answer does not depend on the order of the sums,
// so they run in four independent chains.
bool AllFinite(const double* x, int n) {
  const simd::Pair zero = simd::Zero2();
  simd::Pair a = zero, b = zero;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    a = a + simd::LoadPair(x + i) * zero;
    b = b + simd::LoadPair(x + i + 2) * zero;
  }
  double probe = simd::SumLanes(a + b);
  for (; i < n; ++i) probe += x[i] * 0.0;
  // Sums of positive and negative zeros compare equal to 0.0, while a single NaN spreads through
  // the sums and fails the comparison. With n = 0 the answer is true.
  return probe == 0.0;
}

// The largest magnitude a 32-bit host can receive: a sample beyond it would reach the host as
// an infinity.
constexpr double kFloatMax = std::numeric_limits<float>::max();

// x as a float, saturated at the float range instead of overflowing to an infinity.
float SaturateToFloat(double x) {
  // The limits are tested before the cast because converting a double outside the float range is
  // undefined. A NaN fails both tests and stays a NaN.
  if (x > kFloatMax) return std::numeric_limits<float>::max();
  if (x < -kFloatMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(x);
}

// The chunk's peak and the representability test in one pass: representable when every sample
// is finite and within the float range (NaN leaves the peak alone; the probe catches it).
// The largest magnitude of x; the maximum is exact in any order, and where some sample is not
// finite the chunk is not representable and its peak is never used. One pass for both.
float ChunkPeak(const double* x, int n, bool& representable) {
  double peak = 0.0, probe = 0.0;
  int i = 0;
#ifdef KESTIN_SIMD_SSE2
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  const __m128d zero = _mm_setzero_pd();
  __m128d a = zero, b = zero, pa = zero, pb = zero;
  for (; i + 4 <= n; i += 4) {
    const __m128d u = _mm_loadu_pd(x + i), v = _mm_loadu_pd(x + i + 2);
    // maxpd returns its second operand when either is a NaN, so a NaN may replace the running
    // maximum here. The probe then reports the chunk and the caller discards the peak.
    a = _mm_max_pd(a, _mm_and_pd(u, magnitude));
    b = _mm_max_pd(b, _mm_and_pd(v, magnitude));
    pa = _mm_add_pd(pa, _mm_mul_pd(u, zero));
    pb = _mm_add_pd(pb, _mm_mul_pd(v, zero));
  }
  a = _mm_max_pd(a, b);
  peak = std::max(_mm_cvtsd_f64(a), _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)));
  probe = simd::SumLanes(simd::Pair{_mm_add_pd(pa, pb)});
#endif
  for (; i < n; ++i) {
    // std::max returns its first argument when the comparison fails, so peak has to come first for
    // a NaN sample to leave it alone.
    peak = std::max(peak, std::fabs(x[i]));
    probe += x[i] * 0.0;
  }
  // Both tests are needed: 1e39 is finite and passes the probe, yet it lies beyond the float
  // maximum of about 3.4e38.
  representable = probe == 0.0 && peak <= kFloatMax;
  return SaturateToFloat(peak);
}

// A failed exchange reloads stored, so the loop tests value against what another thread just wrote
// and stops once the meter holds at least as much.
void MergePeak(std::atomic<float>& meter, float value) {
  float stored = meter.load(std::memory_order_relaxed);
  while (value > stored && !meter.compare_exchange_weak(stored, value)) {
  }
}

// Compares magnitudes but stores the signed value: over a stored -3, an offered 2 is dropped and
// an offered -5 is kept.
void OfferGainPeak(std::atomic<float>& meter, float value) {
  float stored = meter.load(std::memory_order_relaxed);
  while (std::fabs(value) > std::fabs(stored) && !meter.compare_exchange_weak(stored, value)) {
  }
}

struct SoloRequest {
  int32_t mode = 0;
  int32_t band = 0;
};

// mode x 16 + band, as the editor encodes it. A request that names no valid mode or band is
// off, so that no value can ever index anything.
SoloRequest DecodeSoloRequest(int32_t request) {
  SoloRequest decoded;
  // 37 gives mode 2, band 5, and 48 would be mode 3 and is refused. The sign test is needed
  // because -5 / 16 truncates to 0 and -5 % 16 is -5.
  if (request >= 0 && request / 16 <= 2) {
    decoded.mode = request / 16;
    decoded.band = request % 16;
  }
  return decoded;
}

void ClearSoloDelay(DspEngine& engine) {
  for (auto& ring : engine.soloDelay) std::fill(std::begin(ring), std::end(ring), 0.0);
}

// Runs on the audio thread at the start of the first block after PrepareEngine, when the snapshot
// to start with is in place. A mode requested since then wins over the snapshot's, and the
// exchange with -1 consumes it.
void ResetStep(DspEngine& engine) {
  const int32_t requested = engine.requestedPhaseMode.exchange(-1);
  engine.activePhaseMode = requested >= 0 ? requested : engine.params.phaseMode;
  ResetNaturalPhase(engine.naturalPhase);
  if (engine.activePhaseMode == kNaturalPhase)
    AdoptPrebuiltNaturalPhase(engine.naturalPhase, engine.params.bands);
  engine.naturalPhase.prebuilt = 0;
  if (DecodeSoloRequest(engine.soloRequest.load(std::memory_order_relaxed)).mode != 0 &&
      !engine.params.bypass) {
    // A weight of 1 throughout makes keep 0 in RunSoloMix, so with solo already on the full mix is
    // not heard during the frames before the listener's delayed signal arrives.
    std::fill(std::begin(engine.soloDelay[2]), std::end(engine.soloDelay[2]), 1.0);
  }
  engine.fader.faderState = engine.wasSwitching ? kFaderHold : kFaderIdle;
  engine.fader.faderGain = engine.wasSwitching ? 0.0 : 1.0;
  engine.fader.faderCounter = 0;
  engine.resetPending = 0;
  engine.wasSwitching = 0;
}

// Sets two separate results: passOn lets the bands receive the side-chain even while it is silent,
// and sidechainPresent tells other threads whether it was heard lately.
void UpdateSidechainPresence(DspEngine& engine, const double* const* sc, int frames, bool& passOn) {
  const bool scan = (engine.sidechainAssigned || engine.bandBank.usesExternalSidechain) && sc;
  passOn = scan;
  bool heard = false;
  if (scan) {
    for (int c = 0; c < 2 && !heard; ++c) {
      for (int i = 0; i < frames; ++i) {
        const double x = sc[c][i];
        // The host's samples are not sanitised yet at this point, so an infinity must not count as
        // sound.
        if (std::isfinite(x) && std::fabs(x) > kSidechainSilence) {
          heard = true;
          break;
        }
      }
    }
  }
  // At 48 kHz the hold is 14400 frames. With silent blocks of 512 it reaches 0 in the 29th block,
  // and the side-chain then counts as absent.
  if (heard)
    engine.sidechainHold = static_cast<int32_t>(kSidechainHoldSeconds * engine.sampleRate);
  else
    engine.sidechainHold = std::max(0, engine.sidechainHold - frames);
  engine.sidechainPresent.store(engine.sidechainInUse && engine.sidechainHold > 0,
                                std::memory_order_relaxed);
}

void UpdateBandPeakMeters(DspEngine& engine) {
  for (int b = 0; b < kNumBands; ++b) {
    const BandParams& band = engine.params.bands[b];
    const uint8_t r = band.rangeDb > 0.0 ? 1 : 0;
    if (!band.dynamics || r != engine.rangeWasPositive[b]) {
      engine.bandGainPeakDb[b].store(0.0f, std::memory_order_relaxed);
      engine.rangeWasPositive[b] = r;
    }
    if (band.dynamics) {
      const float g = SaturateToFloat(BandMeterGainDb(engine.bandBank, b));
      // Only gain in the direction of the range is recorded: with a positive range, -2 dB is
      // passed over. A range of 0 counts as not positive.
      if ((g > 0.0f) == (r != 0)) OfferGainPeak(engine.bandGainPeakDb[b], g);
    }
  }
}

// Delays the listener's signal and weight by the main path's latency so that both line up, then
// crossfades by the weight. Needs chunkRings from ProcessBandBank and gainTrace from
// ProcessOutputStage for the same chunk.
void RunSoloMix(DspEngine& engine, double* left, double* right, int n, int latency) {
  const SoloListener& listener = engine.soloListener;
  const int delay = std::max(0, std::min(latency, kSoloDelayLength - 1));
  for (int i = 0; i < n; ++i) {
    const int w = engine.soloDelayIndex;
    engine.soloDelay[0][w] = listener.chunkRings[0][i];
    engine.soloDelay[1][w] = listener.chunkRings[1][i];
    engine.soloDelay[2][w] = listener.chunkRings[2][i];
    // Adding the length keeps the dividend from going negative: w = 5 with a delay of 64 reads
    // slot 70. A delay of 0 reads the sample just written.
    const int j = (w - delay + kSoloDelayLength) % kSoloDelayLength;
    const double g = engine.gainTrace[i];
    const double keep = 1.0 - engine.soloDelay[2][j];
    left[i] = engine.soloDelay[0][j] * g + keep * left[i];
    right[i] = engine.soloDelay[1][j] * g + keep * right[i];
    engine.soloDelayIndex = (w + 1) % kSoloDelayLength;
  }
}

// Restarts the stages whose history may hold the bad samples. The fader and the active phase mode
// are kept, and soloDelayIndex may stay where it is because the rings are all zero.
void RecoverFromBadChunk(DspEngine& engine) {
  ResetBandBank(engine.bandBank);
  ResetNaturalPhase(engine.naturalPhase);
  PrepareOutputStage(engine.outputStage, engine.sampleRate);
  engine.soloListener = SoloListener{};
  PrepareSoloListener(engine.soloListener, engine.sampleRate);
  ClearSoloDelay(engine);
  engine.soloIdleFrames = 0;
}

}  // namespace

// The two buffers must be the same or not overlap, since the copy moves four samples at a time.
void CopySanitized(const double* source, double* destination, int count) {
  bool finite;
  if (source != destination) {
    // The copy and the finiteness probe in one pass.
    const simd::Pair zero = simd::Zero2();
    simd::Pair a = zero, b = zero;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      const simd::Pair u = simd::LoadPair(source + i), v = simd::LoadPair(source + i + 2);
      simd::StorePair(destination + i, u);
      simd::StorePair(destination + i + 2, v);
      a = a + u * zero;
      b = b + v * zero;
    }
    double probe = simd::SumLanes(a + b);
    for (; i < count; ++i) {
      destination[i] = source[i];
      probe += source[i] * 0.0;
    }
    finite = probe == 0.0;
  } else {
    finite = AllFinite(source, count);
  }
  // The destination holds the samples in both cases by now, so the repair pass needs only that
  // buffer.
  if (finite) return;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(destination[i])) destination[i] = 0.0;
  }
}

void PrepareEngine(DspEngine& engine, double fs) {
  engine.sampleRate = fs;
  engine.autoGainCountdown = 0;
  engine.sidechainHold = 0;
  engine.sidechainPresent.store(0, std::memory_order_relaxed);

  ResetBandBank(engine.bandBank);
  PrepareBandBank(engine.bandBank, fs);
  PrepareNaturalPhase(engine.naturalPhase, fs);
  PrepareOutputStage(engine.outputStage, fs);
  PrepareSoloListener(engine.soloListener, fs);

  ClearSoloDelay(engine);
  engine.soloDelayIndex = 0;
  engine.soloIdleFrames = 0;

  // Has to be worked out before resetPending is set below, because a fader in mid-switch counts
  // only when no reset was already waiting.
  engine.wasSwitching = (!engine.resetPending && engine.fader.faderState != kFaderIdle) ? 1 : 0;
  engine.resetPending = 1;

  // Drops requests from before this point, so that ResetStep sees only a mode asked for
  // afterwards.
  engine.requestedPhaseMode.exchange(-1);
  engine.phaseSwitchReady.exchange(0);
  engine.fader.givenUpMode = -1;
  engine.fader.pendingMode = -1;
}

void PrebuildNaturalPhase(DspEngine& engine) {
  // Only a pending reset may take it: a running stage must not switch sets without a fade.
  if (!engine.resetPending) return;
  // The argument types select the stage's own overload, not this function. ResetStep adopts the
  // set if the engine starts in Natural Phase.
  PrebuildNaturalPhase(engine.naturalPhase, engine.params.bands);
}

void ProcessEngineBlock(DspEngine& engine, const double* const* in, double* const* out, int frames,
                        const double* const* sc) {
  frames = std::max(0, frames);
  if (engine.resetPending) ResetStep(engine);

  bool passSidechain = false;
  UpdateSidechainPresence(engine, sc, frames, passSidechain);

  const Params& params = engine.params;
  float runningPeak[2] = {0.0f, 0.0f};

  // A block of 600 frames runs as chunks of 256, 256 and 88.
  for (int p = 0; p < frames; p += kChunkFrames) {
    const int n = std::min(kChunkFrames, frames - p);
    double* left = out[0] + p;
    double* right = out[1] + p;

    // The countdown falls by the frames processed, so full chunks estimate every fourth time. It
    // is held at 0 while auto gain is off, so switching it on gives an estimate in the first
    // chunk.
    if (params.autoGain && engine.autoGainCountdown <= 0) {
      engine.autoGainDb =
          EstimateAutoGain(engine.autoGainEstimator, params.bands, engine.sampleRate);
      engine.autoGainCountdown = kAutoGainPeriodFrames;
    }

    // Copied to scratch before left and right are written, so a side-chain that shares a buffer
    // with an output is still read intact.
    const double* scLeft = nullptr;
    const double* scRight = nullptr;
    if (passSidechain) {
      CopySanitized(sc[0] + p, engine.sidechainScratch[0], n);
      CopySanitized(sc[1] + p, engine.sidechainScratch[1], n);
      scLeft = engine.sidechainScratch[0];
      scRight = engine.sidechainScratch[1];
    }
    CopySanitized(in[0] + p, left, n);
    CopySanitized(in[1] + p, right, n);

    OutputSettings settings;
    settings.targetWet = params.wetPercent / 100.0;
    settings.targetGainDb = params.autoGain ? engine.autoGainDb : params.outputGainDb;
    settings.bypass = params.bypass;
    settings.latency =
        engine.activePhaseMode == kNaturalPhase ? NaturalPhaseLatency(engine.sampleRate) : 0;

    // Must come before ProcessBandBank, which overwrites left and right, the only copy of the dry
    // signal here.
    FeedDryDelay(engine.outputStage, settings, left, right, n);

    const SoloRequest solo = DecodeSoloRequest(engine.soloRequest.load(std::memory_order_relaxed));
    SoloListener& listener = engine.soloListener;
    listener.requestedBand = solo.band;
    listener.requestedMode = params.bypass ? 0 : solo.mode;
    listener.chunkPosition = 0;
    const bool idleBefore = IsSoloListenerIdle(listener);

    ProcessBandBank(engine.bandBank, params.bands, left, right, n, scLeft, scRight, &listener);

    // Done per chunk so that the peak meters catch gain movement that is over before the block
    // ends.
    UpdateBandPeakMeters(engine);

    if (engine.activePhaseMode == kNaturalPhase)
      ProcessNaturalPhase(engine.naturalPhase, params.bands, left, right, n);

    ProcessOutputStage(engine.outputStage, left, right, n, settings, engine.gainTrace);

    const bool idleAfter = IsSoloListenerIdle(listener);
    // Skipped only when the listener was idle before and after the chunk and long enough for its
    // last active samples to have left the ring.
    if (!(idleBefore && idleAfter && engine.soloIdleFrames >= kSoloDelayLength)) {
      RunSoloMix(engine, left, right, n, settings.latency);
      // Capped: only "at least 129" matters, and a session of days must not overflow it.
      engine.soloIdleFrames =
          (idleBefore && idleAfter) ? std::min(engine.soloIdleFrames + n, kFrameCountCeiling) : 0;
    }

    PhaseSwitchSettings switchSettings;
    switchSettings.wantedMode = params.phaseMode;
    switchSettings.bypass = params.bypass != 0;
    switchSettings.sampleRate = engine.sampleRate;
    // The fader can change activePhaseMode through this, but settings.latency was read earlier, so
    // a new mode takes effect from the next chunk.
    const PhaseModeHandOver handOver{&engine.activePhaseMode, &engine.requestedPhaseMode,
                                     &engine.phaseSwitchReady};
    if (RunPhaseSwitchFader(engine.fader, switchSettings, handOver, left, right, n))
      ResetNaturalPhase(engine.naturalPhase);

    // A chunk that a 32-bit host could not receive (a non-finite sample, or one beyond the
    // float range) is silenced and the engine recovers as from a fault.
    bool representable[2];
    float peak[2] = {ChunkPeak(left, n, representable[0]), ChunkPeak(right, n, representable[1])};
    // One bad channel silences both, since the recovery restarts the stages for both.
    if (!representable[0] || !representable[1]) {
      std::fill(left, left + n, 0.0);
      std::fill(right, right + n, 0.0);
      peak[0] = peak[1] = 0.0f;
      RecoverFromBadChunk(engine);
    }
    runningPeak[0] = std::max(runningPeak[0], peak[0]);
    runningPeak[1] = std::max(runningPeak[1], peak[1]);

    if (params.autoGain)
      engine.autoGainCountdown -= n;
    else
      engine.autoGainCountdown = 0;
  }

  MergePeak(engine.outputPeak[0], runningPeak[0]);
  MergePeak(engine.outputPeak[1], runningPeak[1]);

  for (int b = 0; b < kNumBands; ++b) {
    engine.bandGainDb[b].store(SaturateToFloat(BandMeterGainDb(engine.bandBank, b)),
                               std::memory_order_relaxed);
  }
}

void SetEngineParams(DspEngine& engine, const Params& unscaled) {
  engine.params = ApplyGainScale(unscaled);
  engine.bandBank.bandsSettled = 0;
  // The flags are computed from the scaled copy, so it must be stored first. The first flag
  // decides whether the side-chain is scanned, the second whether it is reported as present.
  engine.sidechainAssigned = BandsUseExternalSidechain(engine.params, false) ? 1 : 0;
  engine.sidechainInUse = BandsUseExternalSidechain(engine.params, true) ? 1 : 0;
}

}  // namespace kestin
