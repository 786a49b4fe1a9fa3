/*
 * Computes each band's dynamic gain in two stages, a level detector followed by a gain computer,
 * with DynamicsState carrying everything that lasts between calls. UpdateDynamics derives the
 * filter, timings and curve values from the band's parameters and has to run before samples are
 * processed, because the sample loops only read those values. ProcessDynamicsBands then cuts the
 * samples into short chunks. In each chunk the detectors write one level per sample into a scratch
 * row, and the gain computers turn those rows into gainDb. ProcessDynamics takes the same path
 * with a single band.
 */
#include "dsp/band_dynamics.h"

#include <algorithm>
#include <cmath>

#include "dsp/block_sizes.h"
#include "dsp/design/response.h"
#include "dsp/filter_kernels.h"
#include "dsp/mid_side.h"
#include "dsp/placement.h"
#include "dsp/simd.h"

namespace kestin {

namespace {

// The static curve, inline for the per-sample gain computer.
inline double TargetGainDb(double levelDb, double thresholdDb, double ratioSlope, double rangeDb) {
  // Within 3 dB of the threshold a parabola joins the flat and sloped parts: it is 0 at x = -3 and
  // equals x * ratioSlope at x = 3, with matching slopes at both ends. For slope 0.75, x = 0 gives
  // 9 / 12 * 0.75 = 0.5625 dB.
  const double x = levelDb - thresholdDb;
  double c = 0.0;
  if (x >= 3.0)
    c = x * ratioSlope;
  else if (x > -3.0)
    c = (x + 3.0) * (x + 3.0) / 12.0 * ratioSlope;
  // The range caps the size of the change and its sign picks cut or boost. With x = 10, slope 0.75
  // and range -6, c is 7.5 and the result is -6 dB.
  const double magnitude = std::min(std::fabs(rangeDb), c);
  return rangeDb < 0.0 ? -magnitude : magnitude;
}

constexpr int kDetectorChunk = 64;

// Both channels' detector filters in one two-lane step: the same operations as SvfSample, lane
// by lane.
struct DetectorPair {
  explicit DetectorPair(const SvfDerived& d)
      : c0(simd::Splat(d.c0)),
        c1(simd::Splat(d.c1)),
        c2(simd::Splat(d.c2)),
        s11(simd::Splat(d.s11)),
        b1(simd::Splat(d.b1)),
        b2(simd::Splat(d.b2)),
        s22(simd::Splat(d.s22)) {}
  // Each pair holds the same state variable of both channels, not both variables of one channel,
  // so the values are regrouped here and split again in Store.
  void Load(const double* state0, const double* state1) {
    i1 = simd::MakePair(state0[0], state1[0]);
    i2 = simd::MakePair(state0[1], state1[1]);
  }
  void Store(double* state0, double* state1) const {
    simd::StoreSplit(&state0[0], &state1[0], i1);
    simd::StoreSplit(&state0[1], &state1[1], i2);
  }
  void Step(double x0, double x1, double& y0, double& y1) {
    const simd::Pair x = simd::MakePair(x0, x1);
    const simd::Pair y = c0 * x + c1 * i1 + c2 * i2;
    // Both new states are computed from the old i1 and i2, so neither may be assigned before both
    // are ready.
    const simd::Pair n1 = s11 * i1 - b1 * i2 + b1 * x;
    const simd::Pair n2 = b1 * i1 + s22 * i2 + b2 * x;
    i1 = n1;
    i2 = n2;
    simd::StoreSplit(&y0, &y1, y);
  }
  simd::Pair c0, c1, c2, s11, b1, b2, s22;
  simd::Pair i1 = simd::Zero2(), i2 = simd::Zero2();
};

// The detector over n samples (n <= kDetectorChunk): source blend, band-region filter and peak
// hold per channel; w receives the louder channel's held level of each sample. The input
// conversion is a template argument so that the loop carries no per-sample branch on it.
template <int Convert, bool Both>
void RunDetector(DynamicsState& d, const SvfDerived& detector, const double* left,
                 const double* right, const double* sidechainLeft, const double* sidechainRight,
                 int n, double* w) {
  DetectorPair pair(detector);
  const bool on0 = d.firstOn != 0, on1 = d.secondOn != 0;
  const bool scMidSide = d.midSide != 0;
  double blend = d.sidechainBlend;
  const double blendTarget = d.sidechainTarget, blendStep = d.blendStep;
  // The running state is worked on in locals and written back after the loop. Writes through w
  // could otherwise alias the doubles in d and force reloads on each sample.
  double s0[2] = {d.detectorState[0][0], d.detectorState[0][1]};
  double s1[2] = {d.detectorState[1][0], d.detectorState[1][1]};
  if (Both) pair.Load(s0, s1);
  double peak0 = d.peak[0], peak1 = d.peak[1];
  int32_t hold0 = d.holdLeft[0], hold1 = d.holdLeft[1];
  const int32_t holdSamples = d.holdSamples;
  const double releaseFactor = d.releaseFactor;
  auto track = [&](double v, double& peak, int32_t& hold) {
    // A level equal to the peak also restarts the hold, so a steady maximum never starts to fall.
    // After the hold runs out, the peak shrinks by releaseFactor per sample but not below the
    // current level.
    if (v >= peak) {
      peak = v;
      hold = holdSamples;
    } else if (hold > 0) {
      hold -= 1;
      v = peak;
    } else {
      peak = std::max(peak * releaseFactor, v);
      v = peak;
    }
    return v;
  };
  for (int i = 0; i < n; ++i) {
    double in0 = left[i], in1 = right[i];
    if (Convert == 1)
      EncodeMidSide(in0, in1);
    else if (Convert == 2)
      DecodeMidSide(in0, in1);
    // The min and max land the blend exactly on its target, so it neither overshoots nor
    // oscillates around it.
    if (blend < blendTarget)
      blend = std::min(blendTarget, blend + blendStep);
    else if (blend > blendTarget)
      blend = std::max(blendTarget, blend - blendStep);
    // At blend 0 the side-chain is not read and its pointers may be null; above 0 they must cover
    // n samples.
    if (blend > 0.0) {
      double sc0 = sidechainLeft[i], sc1 = sidechainRight[i];
      // The side-chain arrives as L/R whatever form the band input has, so this conversion depends
      // on the placement alone and not on Convert.
      if (scMidSide) EncodeMidSide(sc0, sc1);
      in0 += (sc0 - in0) * blend;
      in1 += (sc1 - in1) * blend;
    }
    double level = 0.0;
    if (Both) {
      double y0, y1;
      pair.Step(in0, in1, y0, y1);
      level = std::max(level, track(std::fabs(y0), peak0, hold0));
      level = std::max(level, track(std::fabs(y1), peak1, hold1));
    } else {
      // A channel that is switched off keeps its filter state, peak and hold unchanged; with both
      // off the level is 0.
      if (on0)
        level = std::max(level, track(std::fabs(SvfSample(detector, s0, in0)), peak0, hold0));
      if (on1)
        level = std::max(level, track(std::fabs(SvfSample(detector, s1, in1)), peak1, hold1));
    }
    w[i] = level;
  }
  d.sidechainBlend = blend;
  if (Both) pair.Store(s0, s1);
  d.detectorState[0][0] = s0[0];
  d.detectorState[0][1] = s0[1];
  d.detectorState[1][0] = s1[0];
  d.detectorState[1][1] = s1[1];
  d.peak[0] = peak0;
  d.peak[1] = peak1;
  d.holdLeft[0] = hold0;
  d.holdLeft[1] = hold1;
}

// Turns the run-time channel choice into a template argument, so the choice is made once per
// chunk.
template <int Convert>
void RunDetectorOn(bool both, DynamicsState& d, const SvfDerived& detector, const double* left,
                   const double* right, const double* sidechainLeft, const double* sidechainRight,
                   int n, double* w) {
  if (both)
    RunDetector<Convert, true>(d, detector, left, right, sidechainLeft, sidechainRight, n, w);
  else
    RunDetector<Convert, false>(d, detector, left, right, sidechainLeft, sidechainRight, n, w);
}

// The gain computers of G bands over their detectors' levels, in lock step: each band's gain is
// a recursion one sample long, so running several bands side by side keeps the processor busy
// while each waits for its own previous sample. Every band does exactly its own arithmetic.
template <int G>
void RunGainComputers(DynamicsState* const* states, const double* const* levels, int n) {
  double gain[G], lastLevel[G], lastLevelDb[G], gate[G], threshold[G], slope[G], range[G],
      attack[G], release[G];
  for (int g = 0; g < G; ++g) {
    const DynamicsState& d = *states[g];
    gain[g] = d.gainDb;
    lastLevel[g] = d.lastLevel;
    lastLevelDb[g] = d.lastLevelDb;
    gate[g] = d.gateLevel;
    threshold[g] = d.thresholdDb;
    slope[g] = d.ratioSlope;
    range[g] = d.rangeDb;
    attack[g] = d.attackCoef;
    release[g] = d.releaseCoef;
  }
  for (int i = 0; i < n; ++i) {
    for (int g = 0; g < G; ++g) {
      const double level = levels[g][i];
      // An idle detector below the knee costs no logarithm.
      if (level < gate[g] && gain[g] == 0.0) continue;
      // Stands for every level under the gate. The curve yields 0 there as long as the knee starts
      // above -200 dB, so a remaining gain simply releases.
      double levelDb = -200.0;
      if (level >= gate[g]) {
        // A held peak repeats the same level for many samples, so the logarithm is taken only when
        // it changes. The initial lastLevel of -1 matches no real level.
        if (level != lastLevel[g]) {
          lastLevel[g] = level;
          lastLevelDb[g] = level > 0.0 ? 20.0 * std::log10(level) : -200.0;
        }
        levelDb = lastLevelDb[g];
      }
      const double target = TargetGainDb(levelDb, threshold[g], slope[g], range[g]);
      // Magnitudes are compared, so a deepening cut uses the attack just as a growing boost does:
      // from -3 towards -6 dB is attack, from -6 towards -3 is release.
      const double coef = std::fabs(target) > std::fabs(gain[g]) ? attack[g] : release[g];
      double next = (gain[g] - target) * coef + target;
      // The one-pole step only creeps towards its target. Snapping lets a released gain become
      // exactly 0, which the idle shortcut above needs.
      if (std::fabs(next - target) < 1e-6) next = target;
      gain[g] = next;
    }
  }
  for (int g = 0; g < G; ++g) {
    DynamicsState& d = *states[g];
    d.gainDb = gain[g];
    d.lastLevel = lastLevel[g];
    d.lastLevelDb = lastLevelDb[g];
  }
}

void RunGainComputerGroup(DynamicsState* const* states, const double* const* levels, int count,
                          int n) {
  // The caller passes 1 to 4 bands, so the default case means four.
  switch (count) {
    case 1:
      RunGainComputers<1>(states, levels, n);
      break;
    case 2:
      RunGainComputers<2>(states, levels, n);
      break;
    case 3:
      RunGainComputers<3>(states, levels, n);
      break;
    default:
      RunGainComputers<4>(states, levels, n);
      break;
  }
}

// One band's detector over n <= kDetectorChunk samples into w.
void DetectChunk(DynamicsState& d, const double* left, const double* right,
                 const double* sidechainLeft, const double* sidechainRight, int n,
                 bool inputMidSide, const SvfDerived& detector, double* w) {
  // Conversion is needed only when the placement and the input differ in form; when they agree,
  // the samples pass through unconverted.
  const bool toMidSide = d.midSide && !inputMidSide;
  const bool toLeftRight = !d.midSide && inputMidSide;
  const bool both = d.firstOn && d.secondOn;
  if (toMidSide)
    RunDetectorOn<1>(both, d, detector, left, right, sidechainLeft, sidechainRight, n, w);
  else if (toLeftRight)
    RunDetectorOn<2>(both, d, detector, left, right, sidechainLeft, sidechainRight, n, w);
  else
    RunDetectorOn<0>(both, d, detector, left, right, sidechainLeft, sidechainRight, n, w);
}

}  // namespace

double DynamicsTargetGainDb(double levelDb, double thresholdDb, double ratioSlope, double rangeDb) {
  return TargetGainDb(levelDb, thresholdDb, ratioSlope, rangeDb);
}

// The fade moves first, since it decides whether a disabled band still needs its detector.
// Everything after the early return also runs while the band fades out.
void UpdateDynamics(DynamicsState& d, const DynamicsBandShape& shape, const BandParams& band,
                    bool enable, bool force) {
  if (force) {
    d.fade = enable ? 1.0 : 0.0;
  } else {
    // With a crossfade of 480 frames each check moves the fade by 32 / 480, so a full fade takes
    // 15 checks.
    const double step = static_cast<double>(kSubBlockFrames) / shape.crossfadeLength;
    d.fade = std::clamp(d.fade + (enable ? step : -step), 0.0, 1.0);
  }
  if (!enable && d.fade == 0.0) {
    if (d.on) d = DynamicsState{};
    return;
  }

  d.sidechainTarget = band.sidechain == kSourceExternal ? 1.0 : 0.0;
  d.blendStep = 1.0 / shape.crossfadeLength;
  // A band that was not running has no earlier source to glide from, so it starts on its own
  // source at once.
  if (force || !d.on) d.sidechainBlend = d.sidechainTarget;
  d.on = 1;
  const PlacementChannels channels = ChannelsOf(band.placement);
  d.midSide = channels.midSide ? 1 : 0;
  d.firstOn = channels.first ? 1 : 0;
  d.secondOn = channels.second ? 1 : 0;

  const double fs = shape.sampleRate;
  bool redesigned = false;
  if (!d.cacheValid || d.cachedType != shape.type || d.cachedLogFrequency != shape.logFrequency ||
      d.cachedLogQ != shape.logQ || d.cachedSampleRate != fs) {
    // Keeps the design frequency below Nyquist: at 44100 Hz the limit is 21609 Hz.
    const double f = std::min(0.49 * fs, std::exp(shape.logFrequency));
    const double q = std::exp(shape.logQ);
    d.detector = DesignBandRegionFilter(shape.type, f, q, fs);
    // A low shelf takes a quarter of its frequency as the timing reference, which lengthens hold
    // and release. At 48 kHz a bell at 1000 Hz holds 48 samples, while a low shelf at 100 Hz uses
    // 25 Hz and holds 1920.
    double c = shape.type == kTypeLowShelf ? f * 0.25 : f;
    c = c > fs / 2.0 ? fs / 2.0 : std::max(c, 20.0);
    d.holdSamples = static_cast<int32_t>(std::ceil(fs / c));
    d.releaseFactor = std::exp(-c / fs);
    d.cachedType = shape.type;
    d.cachedLogFrequency = shape.logFrequency;
    d.cachedLogQ = shape.logQ;
    d.cachedSampleRate = fs;
    redesigned = true;
  }

  // Must run before thresholdDb is overwritten below. A gate of 0 marks one not yet computed,
  // which the threshold test alone would miss for a band at 0 dB. The factor just under 1 keeps
  // rounding from gating a level at the knee's start.
  if (band.thresholdDb != d.thresholdDb || d.gateLevel == 0.0)
    d.gateLevel = std::pow(10.0, (band.thresholdDb - 3.0) / 20.0) * 0.999999999;
  d.thresholdDb = band.thresholdDb;
  d.rangeDb = band.rangeDb;
  // Ratio 2 gives 0.5 and ratio 4 gives 0.75; from 100 up the slope is exactly 1, a limiter.
  d.ratioSlope = band.ratio >= 100.0 ? 1.0 : 1.0 - 1.0 / band.ratio;

  // The coefficients depend on the sample rate too, and a rate change always sets redesigned.
  if (redesigned || band.attackMs != d.cachedAttackMs || band.releaseMs != d.cachedReleaseMs) {
    // With 10 ms at 48 kHz this is exp(-1 / 480), so about 63 % of the way to a constant target is
    // covered in 480 samples.
    d.attackCoef = std::exp(-1000.0 / (band.attackMs * fs));
    d.releaseCoef = std::exp(-1000.0 / (band.releaseMs * fs));
    d.cachedAttackMs = band.attackMs;
    d.cachedReleaseMs = band.releaseMs;
  }
  d.cacheValid = 1;
}

void ProcessDynamics(DynamicsState& d, const double* left, const double* right,
                     const double* sidechainLeft, const double* sidechainRight, int n,
                     bool inputMidSide) {
  DynamicsState* one[1] = {&d};
  DynamicsInput input{left, right, inputMidSide};
  ProcessDynamicsBands(one, &input, 1, sidechainLeft, sidechainRight, n);
}

void ProcessDynamicsBands(DynamicsState* const* states, const DynamicsInput* inputs, int count,
                          const double* sidechainLeft, const double* sidechainRight, int n) {
  // A detector never depends on the gain computer, so each chunk runs every band's detector
  // first and then the gain computers, four bands at a time.
  constexpr int kGroup = 4;
  double w[kGroup][kDetectorChunk];
  for (int first = 0; first < count; first += kGroup) {
    const int size = std::min(kGroup, count - first);
    SvfDerived detector[kGroup];
    // The filter coefficients are derived once per call, so they stay constant over all n samples.
    for (int g = 0; g < size; ++g) detector[g] = DeriveSvf(states[first + g]->detector);
    for (int o = 0; o < n; o += kDetectorChunk) {
      // For n = 150 the chunks are 64, 64 and 22 samples; the state written back after each one
      // makes the result continuous across them.
      const int m = std::min(kDetectorChunk, n - o);
      // A null side-chain stays null instead of becoming an offset from null.
      const double* scL = sidechainLeft ? sidechainLeft + o : nullptr;
      const double* scR = sidechainRight ? sidechainRight + o : nullptr;
      const double* levels[kGroup];
      for (int g = 0; g < size; ++g) {
        const DynamicsInput& in = inputs[first + g];
        DetectChunk(*states[first + g], in.left + o, in.right + o, scL, scR, m, in.midSide != 0,
                    detector[g], w[g]);
        levels[g] = w[g];
      }
      RunGainComputerGroup(states + first, levels, size, m);
    }
  }
}

}  // namespace kestin
