/*
 * Picks how an equaliser band becomes digital coefficients, trading the cost of a design against
 * its closeness to the analog prototype. ChooseBandDesign first tries a cheap section-by-section
 * match for bells, 6 dB/oct slopes and zero gain, measures it against the prototype, and turns to
 * the costlier joint fit when the match is too far off. With a cache, that fit is interpolated
 * between designs at neighbouring half-decibel gains, after one test per pair that interpolating
 * is accurate enough. The cache and the bell grid are written during design calls, so concurrent
 * calls must not share them.
 */
#include "dsp/design/design_selection.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/analog_prototypes.h"
#include "dsp/design/band_design.h"
#include "dsp/design/cut_filters.h"
#include "dsp/design/design_math.h"
#include "dsp/design/fit_numerics.h"
#include "dsp/design/rate_points.h"

namespace kestin {
namespace {

using design_math::kPi;
using design_math::Sq;

// The remaining types bypass the per-section trial and the gain-step cache and go straight to
// DesignBandFilter.
bool HasFittedDesign(int32_t type) {
  return type == kTypeBell || type == kTypeLowShelf || type == kTypeHighShelf || type == kTypeTilt;
}

// The sections run in cascade, so their powers multiply. The result is a power ratio, not an
// amplitude.
double FittedPower(const FittedBandDesign& d, double phi) {
  double p = 1.0;
  for (int i = 0; i < d.fittedCount; ++i) p *= BiquadPowerAtPhi(d.fittedSections[i], phi);
  for (int i = 0; i < d.firstOrderCount; ++i) p *= BiquadPowerAtPhi(d.firstOrderSections[i], phi);
  return p;
}

// The second modulo keeps negative steps, which cuts produce, inside the array: step -1 gives -1 +
// 32 = 31, step 32 gives 0. Adjacent steps therefore never share a slot.
int SlotOf(int32_t step) {
  return ((step % kGainStepSlots) + kGainStepSlots) % kGainStepSlots;
}

// Points are taken eight at a time, section by section, so that the compiler runs them as vector
// lanes; each point's product is formed in the same order as one point at a time.
constexpr int kPointChunk = 8;
// The callers advance by whole chunks and read all eight points, so a count that is not a multiple
// of eight would run past the end of the point arrays.
static_assert(kAgreementPoints % kPointChunk == 0 && kAccuracyPoints % kPointChunk == 0);

void DigitalPowers(const FilterDesign& d, const double* phi, double* p) {
  for (int j = 0; j < kPointChunk; ++j) p[j] = 1.0;
  for (int i = 0; i < d.sectionCount; ++i) {
    // A local copy cannot alias p, so the coefficients need no reloading after each write to it.
    const BiquadCoefficients c = d.biquad[i];
    for (int j = 0; j < kPointChunk; ++j) p[j] *= BiquadPowerAtPhi(c, phi[j]);
  }
}

void AnalogPowers(const FilterDesign& d, const double* f, double* p) {
  double w2[kPointChunk];
  for (int j = 0; j < kPointChunk; ++j) {
    // The analog sections are normalised to the reference frequency, so f = referenceHz gives w =
    // 1.
    const double w = f[j] / d.referenceHz;
    w2[j] = w * w;
    p[j] = 1.0;
  }
  for (int i = 0; i < d.sectionCount; ++i) {
    const AnalogSection s = d.analog[i];
    for (int j = 0; j < kPointChunk; ++j) {
      p[j] *= (w2[j] * s.b1 * s.b1 + Sq(s.b0 - w2[j] * s.b2)) /
              (Sq(s.a0 - w2[j] * s.a2) + w2[j] * s.a1 * s.a1);
    }
  }
}

// The per-section design agrees with the fitted one to 0.008 dB over the audio band.
bool DesignsAgree(const FilterDesign& s, const FilterDesign& r, const DesignPoints& points) {
  for (int base = 0; base < kAgreementPoints; base += kPointChunk) {
    double ps[kPointChunk], pr[kPointChunk];
    DigitalPowers(s, points.agreementPhi + base, ps);
    DigitalPowers(r, points.agreementPhi + base, pr);
    for (int j = 0; j < kPointChunk; ++j) {
      // The ratio is bounded both ways without a division. Written as a negated test, it also
      // counts a NaN power as disagreement.
      if (!(ps[j] <= pr[j] * design_tolerance::kSettledMatch &&
            pr[j] <= ps[j] * design_tolerance::kSettledMatch))
        return false;
    }
  }
  return true;
}

bool AccuracyHolds(const BandParams& band, const FilterDesign& design, double fs,
                   const DesignPoints& points) {
  // A bell centred at or above half the sample rate is accepted without comparing any point.
  if (band.type == kTypeBell && band.frequencyHz >= 0.5 * fs) return true;
  for (int base = 0; base < kAccuracyPoints; base += kPointChunk) {
    double pd[kPointChunk], pa[kPointChunk];
    DigitalPowers(design, points.accuracyPhi + base, pd);
    AnalogPowers(design, points.accuracyHz + base, pa);
    for (int j = 0; j < kPointChunk; ++j) {
      const double m = points.accuracyHz[base + j] <= 16000.0 ? design_tolerance::kAccuracyLow
                                                              : design_tolerance::kAccuracyHigh;
      // The factors are power ratios: about 1.016 for 0.07 dB up to 16 kHz and 1.202 for 0.8 dB
      // above. A NaN fails here too, which sends the caller to the fitted design.
      if (!(pd[j] <= m * pa[j] && pa[j] <= m * pd[j])) return false;
    }
  }
  return true;
}

void FittedDesign(FilterDesign& result, const BandParams& band, double fs,
                  GainStepDesignCache* cache) {
  if (cache != nullptr) {
    DesignWithGainStepCache(*cache, result, band, fs);
  } else {
    DesignBandFilter(result, band, fs);
  }
}

// With m1 = m2 = 0 the SVF output is m0 times the input, so m0 = 1 passes the signal unchanged
// whatever g and k are. Those two and the biquads keep their values.
void MakeSvfPassThrough(FilterDesign& d) {
  for (int i = 0; i < d.sectionCount; ++i) {
    d.svf[i].m0 = 1.0;
    d.svf[i].m1 = 0.0;
    d.svf[i].m2 = 0.0;
  }
}

}  // namespace

void ChooseBandDesign(FilterDesign& result, const BandParams& band, double fs,
                      GainStepDesignCache* cache, bool settled, BellGridMemo* memo) {
  if (memo == nullptr && cache != nullptr) memo = &cache->bellGrid;
  if (!HasFittedDesign(band.type)) {
    DesignBandFilter(result, band, fs);
    return;
  }
  const bool zeroGain = band.gainDb == 0.0;
  if (zeroGain || band.type == kTypeBell || ComputeEffectiveSlope(band) == 6) {
    DesignBandFilterPerSection(result, band, fs, memo);
    // At zero gain the per-section design is already an exact identity, so there is nothing to
    // measure.
    if (zeroGain) return;
    DesignPoints scratch;
    const DesignPoints& points = FindDesignPoints(ProcessDesignPointCache(), fs, scratch);
    if (AccuracyHolds(band, result, fs, points)) {
      // While parameters move, an accurate per-section design is enough. Once they rest, the
      // fitted design is computed as well and replaces it only if the two differ by more than
      // 0.008 dB.
      if (!settled) return;
      FilterDesign fitted;
      FittedDesign(fitted, band, fs, cache);
      if (!DesignsAgree(result, fitted, points)) result = fitted;
      return;
    }
  }
  FittedDesign(result, band, fs, cache);
}

void DesignBandFilterPerSection(FilterDesign& result, const BandParams& band, double fs,
                                BellGridMemo* bellGrid) {
  result = FilterDesign{};
  result.referenceHz = band.frequencyHz;
  const int n = DesignAnalogPrototype(band, band.gainDb, result.analog);
  int count = 0;
  BiquadCoefficients firstOrder[kMaxSections];
  int firstCount = 0;
  for (int i = 0; i < n; ++i) {
    const AnalogSection& s = result.analog[i];
    if (s.a2 == 0.0) {
      firstOrder[firstCount++] = MatchAnalogSection(s, band.frequencyHz, fs);
    } else {
      result.biquad[count++] =
          band.type == kTypeBell
              ? MatchBellSection(band.frequencyHz, band.gainDb, band.q, fs, bellGrid)
              : MatchAnalogSection(s, band.frequencyHz, fs);
    }
  }
  for (int j = 0; j < firstCount && count < kMaxSections; j += 2) {
    const BiquadCoefficients& x = firstOrder[j];
    if (j + 1 < firstCount) {
      const BiquadCoefficients& y = firstOrder[j + 1];
      // Product of two first-order sections, as polynomials in z^-1: a1 values of 0.5 and -0.2
      // combine to a1 = 0.3 and a2 = -0.1.
      result.biquad[count++] = {x.b0 * y.b0, x.b0 * y.b1 + y.b0 * x.b1, x.b1 * y.b1, x.a1 + y.a1,
                                x.a1 * y.a1};
    } else {
      result.biquad[count++] = x;
    }
  }
  for (int i = n; i < count; ++i) result.analog[i] = AnalogSection{};
  result.sectionCount = count;
  if (band.gainDb == 0.0) {
    for (int i = 0; i < count; ++i) result.biquad[i] = BiquadCoefficients{};
  }
  // Converted only after the zero-gain reset above, so the SVF and biquad forms describe the same
  // filter.
  for (int i = 0; i < count; ++i) result.svf[i] = ConvertBiquadToSvf(result.biquad[i]);
  GuardBandDesign(result);
}

bool CheckDesignAccuracy(const BandParams& band, const FilterDesign& design, double fs) {
  DesignPoints scratch;
  return AccuracyHolds(band, design, fs, FindDesignPoints(ProcessDesignPointCache(), fs, scratch));
}

// Both designs need matching section order and counts, since d1's counts index d2 as well. For x
// in [0, 1] a blend of stable sections stays stable, because the stable (a1, a2) pairs form a
// triangle, which is convex.
void BlendFittedDesigns(FittedBandDesign& result, const FittedBandDesign& d1,
                        const FittedBandDesign& d2, double x) {
  auto blend = [x](const BiquadCoefficients& a, const BiquadCoefficients& b) {
    return BiquadCoefficients{a.b0 + (b.b0 - a.b0) * x, a.b1 + (b.b1 - a.b1) * x,
                              a.b2 + (b.b2 - a.b2) * x, a.a1 + (b.a1 - a.a1) * x,
                              a.a2 + (b.a2 - a.a2) * x};
  };
  result = FittedBandDesign{};
  result.fittedCount = d1.fittedCount;
  result.firstOrderCount = d1.firstOrderCount;
  for (int i = 0; i < d1.fittedCount; ++i) {
    result.fittedSections[i] = blend(d1.fittedSections[i], d2.fittedSections[i]);
  }
  for (int i = 0; i < d1.firstOrderCount; ++i) {
    result.firstOrderSections[i] = blend(d1.firstOrderSections[i], d2.firstOrderSections[i]);
  }
}

const FittedBandDesign& GainStepDesign(GainStepDesignCache& cache, int32_t step) {
  const int i = SlotOf(step);
  // The key test catches a slot last filled by a step 32 or more away, and such a slot is refitted
  // below.
  if (cache.stepValid[i] && cache.stepKeys[i] == step) return cache.steps[i];
  AnalogSection sections[kMaxSections];
  const double gain = step * 0.5;
  const int n = DesignAnalogPrototype(cache.key, gain, sections);
  cache.steps[i] = FitBandDesign(cache.key, sections, n, gain, cache.keySampleRate);
  cache.stepKeys[i] = step;
  cache.stepValid[i] = 1;
  // The old verdict belonged to the step that was evicted. DesignWithGainStepCache must therefore
  // fetch the lower step before it reads pairCheck.
  cache.pairCheck[i] = 0;
  return cache.steps[i];
}

void DesignWithGainStepCache(GainStepDesignCache& cache, FilterDesign& result,
                             const BandParams& band, double fs) {
  // A tilt arrives here through ChooseBandDesign; it is designed directly and leaves the cache
  // untouched.
  if (band.type != kTypeBell && band.type != kTypeLowShelf && band.type != kTypeHighShelf) {
    DesignBandFilter(result, band, fs);
    return;
  }
  const bool sameKey = cache.valid && band.type == cache.key.type &&
                       ComputeEffectiveSlope(band) == ComputeEffectiveSlope(cache.key) &&
                       band.frequencyHz == cache.key.frequencyHz && band.q == cache.key.q &&
                       fs == cache.keySampleRate;
  // Steps are indexed by an integer: a gain beyond any sensible range is designed directly.
  const double g = 2.0 * band.gainDb;
  // The call that changes the key only records it and designs directly, so a sweeping centre never
  // pays for step fits it would discard. The negated comparison also sends a NaN gain this way,
  // before the integer cast.
  if (!sameKey || !(std::fabs(g) < 1e6)) {
    cache.valid = 1;
    cache.key = band;
    cache.keySampleRate = fs;
    std::fill(std::begin(cache.stepValid), std::end(cache.stepValid), uint8_t{0});
    DesignBandFilter(result, band, fs);
    return;
  }
  // Floor, not truncation, keeps the fraction in [0, 1) for cuts: -0.3 dB gives g = -0.6, l = -1
  // and a fraction of 0.4 between -0.5 dB and 0 dB. Likewise 3.2 dB lies 0.4 of the way from step
  // 6 (3.0 dB) to step 7 (3.5 dB).
  const double h = std::floor(g);
  const int32_t l = static_cast<int32_t>(h);
  const FittedBandDesign& d1 = GainStepDesign(cache, l);
  FittedBandDesign d;
  if (g - h > 0.0) {
    // The upper step occupies another slot, so fetching it leaves the reference d1 intact.
    const FittedBandDesign& d2 = GainStepDesign(cache, l + 1);
    const int p = SlotOf(l);
    if (cache.pairCheck[p] == 0) {
      AnalogSection sections[kMaxSections];
      // The pair is judged once, halfway between the steps: for steps 6 and 7 a real fit at 3.25
      // dB is compared with the even blend of both. The verdict then serves all gains in between.
      const double midGain = (l + 0.5) * 0.5;
      const int n = DesignAnalogPrototype(cache.key, midGain, sections);
      const FittedBandDesign dm =
          FitBandDesign(cache.key, sections, n, midGain, cache.keySampleRate);
      FittedBandDesign di;
      BlendFittedDesigns(di, d1, d2, 0.5);
      DesignPoints scratch;
      const DesignPoints& points = FindDesignPoints(ProcessDesignPointCache(), fs, scratch);
      uint8_t verdict = 1;
      for (int i = 0; i < kBlendCheckPoints; ++i) {
        const double phi = points.blendPhi[i];
        const double ratio = FittedPower(di, phi) / FittedPower(dm, phi);
        if (!(ratio <= design_tolerance::kStepBlend &&
              ratio * design_tolerance::kStepBlend >= 1.0)) {
          verdict = 2;
          break;
        }
      }
      cache.pairCheck[p] = verdict;
    }
    if (cache.pairCheck[p] == 2) {
      DesignBandFilter(result, band, fs);
      return;
    }
    BlendFittedDesigns(d, d1, d2, g - h);
  } else {
    d = d1;
  }
  result = FilterDesign{};
  result.referenceHz = band.frequencyHz;
  // The analog sections are built at the exact gain, not at a step's.
  const int n = DesignAnalogPrototype(band, band.gainDb, result.analog);
  StoreFittedDesign(d, n, result);
  if (band.gainDb == 0.0) MakeSvfPassThrough(result);
  GuardBandDesign(result);
}

}  // namespace kestin
