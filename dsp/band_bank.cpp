#include "dsp/band_bank.h"

#include <algorithm>
#include <cmath>

#include "dsp/mid_side.h"
#include "dsp/placement.h"
#include "dsp/solo_listener.h"
#include "dsp/time_constants.h"

namespace kestin {

namespace {

constexpr double kSmoothingSnap = 1e-6;
constexpr double kZeros[kSubBlockFrames] = {};

// The coefficient ramp of a band that settles: about 1.33 ms, in whole sub-blocks.
constexpr double kSettledRampSeconds = 0.00133;

bool IsDirectCapableType(int32_t type) {
  return type == kTypeBell || type == kTypeLowShelf || type == kTypeHighShelf || type == kTypeTilt;
}

bool HasDynamicsType(int32_t type) {
  return type == kTypeBell || type == kTypeLowShelf || type == kTypeHighShelf;
}

DynamicsBandShape DynamicsShapeOf(const BandBank& bank, const BandProcessor& s) {
  DynamicsBandShape shape;
  shape.sampleRate = bank.sampleRate;
  shape.crossfadeLength = bank.crossfadeLength;
  shape.type = s.type;
  shape.logFrequency = s.logFrequency;
  shape.logQ = s.logQ;
  return shape;
}

bool IsSvfIdentity(const SvfCoefficients& c) {
  return c.m0 == 1.0 && c.m1 == 0.0 && c.m2 == 0.0;
}

bool IsBiquadIdentity(const BiquadCoefficients& c) {
  return c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
}

SvfCoefficients Difference(const SvfCoefficients& to, const SvfCoefficients& from, double len) {
  SvfCoefficients d;
  d.g = (to.g - from.g) / len;
  d.k = (to.k - from.k) / len;
  d.m0 = (to.m0 - from.m0) / len;
  d.m1 = (to.m1 - from.m1) / len;
  d.m2 = (to.m2 - from.m2) / len;
  return d;
}

BiquadCoefficients Difference(const BiquadCoefficients& to, const BiquadCoefficients& from,
                              double len) {
  BiquadCoefficients d;
  d.b0 = (to.b0 - from.b0) / len;
  d.b1 = (to.b1 - from.b1) / len;
  d.b2 = (to.b2 - from.b2) / len;
  d.a1 = (to.a1 - from.a1) / len;
  d.a2 = (to.a2 - from.a2) / len;
  return d;
}

// The form a band's signal must be in: its running slot's, or the other slot's while the
// running one is empty (a band fading out).
bool BandMidSide(const BandProcessor& s) {
  const FilterSlot& running = s.slots[s.activeSlot];
  if (running.sections > 0) return running.midSide != 0;
  return s.slots[1 - s.activeSlot].midSide != 0;
}

// A directCapable slot that starts to move: the SVF form takes over with states chosen so that
// its zero-input output over the next two samples equals the direct form's.
void SwitchToSvfForm(FilterSlot& r) {
  const int sections = std::min<int>(r.sections, kMaxDirectSections);
  for (int i = 0; i < sections; ++i) {
    const BiquadCoefficients& c = r.biquad[i];
    const SvfCoefficients v = ConvertBiquadToSvf(c);
    r.svf[i] = v;
    const double a1 = 1.0 / (1.0 + v.g * (v.g + v.k));
    const double a2 = v.g * a1;
    const double a3 = v.g * a2;
    const double P = v.m1 * a1 + v.m2 * a2;
    const double Q = v.m2 - v.m1 * a2 - v.m2 * a3;
    const double F = (2.0 * a1 - 1.0) * P + 2.0 * a2 * Q;
    const double C = (1.0 - 2.0 * a3) * Q - 2.0 * a2 * P;
    const double det = P * C - F * Q;
    const DirectFormState& h = r.dfState[i];
    for (int ch = 0; ch < 2; ++ch) {
      const double t = c.b1 * h.x1[ch] + c.b2 * h.x2[ch] - c.a1 * h.y1[ch] - c.a2 * h.y2[ch];
      const double u = c.b2 * h.x1[ch] - c.a2 * h.y1[ch] - c.a1 * t;
      if (std::fabs(det) > 1e-9 * (Q * Q + P * P + F * F + C * C)) {
        r.svfState[ch][i][0] = (t * C - Q * u) / det;
        r.svfState[ch][i][1] = (P * u - t * F) / det;
      } else if (P * P + Q * Q > 0.0) {
        // A first-order section makes the two conditions dependent: only the first sample's
        // can be met, and its minimum-norm solution continues the direct form's output. The
        // plain fallback below would restart the state and click by up to the stored level.
        const double norm = t / (P * P + Q * Q);
        r.svfState[ch][i][0] = P * norm;
        r.svfState[ch][i][1] = Q * norm;
      } else {
        r.svfState[ch][i][0] = 0.0;
        r.svfState[ch][i][1] = h.x1[ch];
      }
    }
  }
  r.svfActive = 1;
}

// The first-order form of design section i, for a slot whose first-order sections may run so.
void SetFirstOrderTarget(FilterSlot& r, int i, const FilterDesign& design) {
  if (!r.firstOrderKernels) return;
  const BiquadCoefficients& b = design.biquad[i];
  r.firstOrder[i] = b.b2 == 0.0 && b.a2 == 0.0 ? 1 : 0;
  r.foCoefficients[i] = {b.b0, b.b1, b.a1};
}

void BuildFreshSlot(FilterSlot& r, const BandProcessor& s, const FilterDesign& design) {
  r = FilterSlot{};
  r.directCapable = IsDirectCapableType(s.type) ? 1 : 0;
  // Cut bands hold their design's biquads (Notch and Band Pass designs fill only the SVF form).
  r.firstOrderKernels = s.type == kTypeLowCut || s.type == kTypeHighCut ? 1 : 0;
  const int limit = r.directCapable ? kMaxDirectSections : kMaxSections;
  r.sections = std::clamp<int32_t>(design.sectionCount, 0, limit);
  const PlacementChannels channels = ChannelsOf(s.placement);
  r.midSide = channels.midSide ? 1 : 0;
  r.firstOn = channels.first ? 1 : 0;
  r.secondOn = channels.second ? 1 : 0;
  for (int i = 0; i < r.sections; ++i) {
    r.svf[i] = r.svfTarget[i] = design.svf[i];
    if (r.directCapable) r.biquad[i] = r.biquadTarget[i] = design.biquad[i];
    SetFirstOrderTarget(r, i, design);
    r.foActive[i] = r.firstOrder[i];  // both forms start from rest
  }
}

void RampSlot(FilterSlot& r, const FilterDesign& design, bool moving, int length) {
  const double len = static_cast<double>(length);
  if (!r.directCapable) {
    FirstOrderToSvfForm(r);  // every section ramps in SVF form
    r.rampLeft = length;
    for (int i = 0; i < r.sections; ++i) {
      r.svfTarget[i] = design.svf[i];
      r.svfStep[i] = Difference(r.svfTarget[i], r.svf[i], len);
      SetFirstOrderTarget(r, i, design);
    }
    return;
  }
  if (moving && !r.svfActive) SwitchToSvfForm(r);
  const bool svfForm = r.svfActive != 0;
  const int c = std::clamp<int32_t>(design.sectionCount, 0, kMaxDirectSections);
  const int keep = std::max(1, c);
  while (r.sections > keep && r.rampLeft == 0) {
    const int last = r.sections - 1;
    const bool identity = svfForm ? IsSvfIdentity(r.svf[last]) : IsBiquadIdentity(r.biquad[last]);
    if (!identity) break;
    r.sections -= 1;
  }
  r.rampLeft = length;
  r.settledSamples = 0;
  const int p = std::max<int>(r.sections, c);
  for (int j = 0; j < p; ++j) {
    if (j >= r.sections) {
      // A section joins as an identity that carries on the last section's output history.
      r.biquad[j] = BiquadCoefficients{};
      r.svf[j] = SvfCoefficients{};
      DirectFormState joined;
      if (r.sections > 0) {
        const DirectFormState& tail = r.dfState[r.sections - 1];
        for (int ch = 0; ch < 2; ++ch) {
          joined.x1[ch] = joined.y1[ch] = tail.y1[ch];
          joined.x2[ch] = joined.y2[ch] = tail.y2[ch];
          r.svfState[ch][j][0] = 0.0;
          r.svfState[ch][j][1] = tail.y1[ch];
        }
      } else {
        for (int ch = 0; ch < 2; ++ch) r.svfState[ch][j][0] = r.svfState[ch][j][1] = 0.0;
      }
      r.dfState[j] = joined;
    }
    r.biquadTarget[j] = j < c ? design.biquad[j] : BiquadCoefficients{};
    if (svfForm) {
      r.svfTarget[j] = j < c ? design.svf[j] : SvfCoefficients{};
      r.svfStep[j] = Difference(r.svfTarget[j], r.svf[j], len);
    } else {
      r.biquadStep[j] = Difference(r.biquadTarget[j], r.biquad[j], len);
    }
  }
  r.sections = p;
}

// One smoothing step towards the target; true when the value moved.
bool Smooth(double& value, double target, double coefficient) {
  if (value == target) return false;
  value += (target - value) * coefficient;
  if (std::fabs(target - value) < kSmoothingSnap) value = target;
  return true;
}

// A change of activity, type, slope or placement, or a forced rebuild, takes the band's
// structure over: at once when forced, else into the other slot with a crossfade (once the
// running one has ended). True when the structure was taken over in this check.
bool TakeStructure(const BandBank& bank, BandProcessor& processor, const BandParams& band,
                   int32_t slope, bool active, bool force, bool structural) {
  if (!force && !(structural && processor.crossfadeLeft == 0)) return false;
  processor.active = active ? 1 : 0;
  processor.type = band.type;
  processor.slope = slope;
  processor.placement = band.placement;
  if (force) {
    processor.crossfadeLeft = 0;
  } else {
    processor.activeSlot = 1 - processor.activeSlot;
    processor.crossfadeLeft = bank.crossfadeLength;
  }
  return true;
}

// Glides frequency and Q (on a log axis), gain and gain scale towards the band's values, or
// jumps there when fresh. True while frequency, gain or Q moved.
bool GlideBand(const BandBank& bank, BandProcessor& processor, const BandParams& band, bool fresh) {
  if (band.frequencyHz != processor.lastFrequency) {
    processor.lastFrequency = band.frequencyHz;
    processor.lastLogFrequency = std::log(band.frequencyHz);
  }
  if (band.q != processor.lastQ) {
    processor.lastQ = band.q;
    processor.lastLogQ = std::log(band.q);
  }
  if (fresh) {
    processor.logFrequency = processor.lastLogFrequency;
    processor.gainDb = band.gainDb;
    processor.logQ = processor.lastLogQ;
    processor.gainScale = band.gainScale;
    return false;
  }
  bool moving = false;
  moving |= Smooth(processor.logFrequency, processor.lastLogFrequency, bank.smoothing);
  moving |= Smooth(processor.gainDb, band.gainDb, bank.smoothing);
  moving |= Smooth(processor.logQ, processor.lastLogQ, bank.smoothing);
  Smooth(processor.gainScale, band.gainScale, bank.smoothing);  // scales the dynamic gain only
  return moving;
}

// Whether this check redesigns the band. A settled slot hands back to its direct form; a
// moving dynamic gain redesigns on the band's round-robin turn only; a band at rest caches its
// record so that the next checks skip it.
bool WantsRedesign(const BandBank& bank, BandProcessor& processor, int bandIndex,
                   const BandParams& band, bool fresh, bool moving) {
  const double dynamicDb =
      processor.dynamics.fade * processor.gainScale * processor.dynamics.gainDb;
  FilterSlot& r = processor.slots[processor.activeSlot];
  if (!fresh && !moving && r.directCapable && r.svfActive) {
    if (r.rampLeft == 0 && r.settledSamples >= 2) {
      const int sections = std::min<int>(r.sections, kMaxDirectSections);
      for (int i = 0; i < sections; ++i) r.biquad[i] = r.biquadTarget[i];
      r.svfActive = 0;
    } else if (!processor.wasMoving) {
      return false;
    }
  }

  if (dynamicDb != processor.dynamics.designGainDb) {
    // Redesigns for a moving dynamic gain are spread: each band on its own turn.
    if (!fresh && !moving && (bandIndex + bank.roundRobin) % bank.rampBlocks != 0) return false;
    processor.dynamics.designGainDb = dynamicDb;
  } else if (!fresh && !moving && !processor.wasMoving) {
    processor.paramsCached = processor.dynamics.on ? 0 : 1;
    processor.lastParams = band;
    return false;
  }
  return true;
}

// Designs the band at its glided values plus the dynamic gain, then builds the fresh slot or
// ramps the running one to the new design.
void RedesignBand(const BandBank& bank, BandProcessor& processor, const BandParams& band,
                  bool fresh, bool moving) {
  BandParams target = band;
  target.frequencyHz = processor.logFrequency == processor.lastLogFrequency
                           ? band.frequencyHz
                           : std::exp(processor.logFrequency);
  target.gainDb = processor.dynamics.designGainDb + processor.gainDb;
  target.q = processor.logQ == processor.lastLogQ ? band.q : std::exp(processor.logQ);
  FilterDesign design;
  // The band's Bell grid memo serves gliding bands too: it keeps only what its keys determine.
  ChooseBandDesign(design, target, bank.sampleRate,
                   processor.dynamics.on ? &processor.gainStepCache : nullptr, !moving,
                   &processor.gainStepCache.bellGrid);
  processor.wasMoving = moving ? 1 : 0;

  FilterSlot& r = processor.slots[processor.activeSlot];
  if (fresh) {
    BuildFreshSlot(r, processor, design);
    return;
  }
  RampSlot(r, design, moving, moving ? kSubBlockFrames : bank.rampBlocks * kSubBlockFrames);
}

// One parameter check of band bandIndex: structure, glide, dynamics, then a redesign when
// something changed. force rebuilds the band at once (a reset).
void UpdateBand(BandBank& bank, BandProcessor& processor, int bandIndex, const BandParams& band,
                bool active, bool force) {
  processor.paramsCached = 0;
  const int32_t slope = ComputeEffectiveSlope(band);
  const bool structural = (active != (processor.active != 0)) ||
                          (active && (band.type != processor.type || slope != processor.slope ||
                                      band.placement != processor.placement));
  const bool fresh = TakeStructure(bank, processor, band, slope, active, force, structural);

  if (!processor.active) {
    if (fresh) processor.slots[processor.activeSlot].sections = 0;
    UpdateDynamics(processor.dynamics, DynamicsShapeOf(bank, processor), band, false, true);
    return;
  }
  if (!fresh && structural) return;  // retried once the running crossfade ends

  const bool moving = GlideBand(bank, processor, band, fresh);
  UpdateDynamics(processor.dynamics, DynamicsShapeOf(bank, processor), band,
                 band.dynamics && HasDynamicsType(processor.type), force);
  if (WantsRedesign(bank, processor, bandIndex, band, fresh, moving))
    RedesignBand(bank, processor, band, fresh, moving);
}

// Per-sample path while the band's two slots crossfade, then the running slot's block path.
void RunBandFilter(const BandBank& bank, BandProcessor& s, double* left, double* right, int n) {
  const bool form = BandMidSide(s);
  int i = 0;
  FilterSlot& running = s.slots[s.activeSlot];
  FilterSlot& previous = s.slots[1 - s.activeSlot];
  const double length = static_cast<double>(bank.crossfadeLength);
  for (; s.crossfadeLeft > 0 && i < n; ++i) {
    double out[2][2];  // new, old
    FilterSlot* slots[2] = {&running, &previous};
    for (int which = 0; which < 2; ++which) {
      FilterSlot& slot = *slots[which];
      double a = left[i], b = right[i];
      if (slot.sections > 0) {
        const bool convert = (slot.midSide != 0) != form;
        if (convert) {
          if (form)  // band works in M/S, this slot in L/R
            DecodeMidSide(a, b);
          else
            EncodeMidSide(a, b);
        }
        StepFilterSlotFrame(slot, a, b);
        if (convert) {
          if (slot.midSide)
            DecodeMidSide(a, b);
          else
            EncodeMidSide(a, b);
        }
      }
      out[which][0] = a;
      out[which][1] = b;
    }
    const double w = 1.0 - (s.crossfadeLeft - 1) / length;
    left[i] = (out[0][0] - out[1][0]) * w + out[1][0];
    right[i] = (out[0][1] - out[1][1]) * w + out[1][1];
    s.crossfadeLeft -= 1;
  }
  if (s.active && i < n) ProcessFilterSlot(running, left + i, right + i, n - i);
}

void FlushBiquadQueue(BandBank& bank, double* left, double* right, int n) {
  if (bank.queueCount > 0) {
    ProcessChainedBiquads(bank.queue, bank.queueCount, left, right, n);
    bank.queueCount = 0;
  }
}

void FlushSteadySlots(BandBank& bank, double* left, double* right, int n) {
  if (bank.steadyCount > 0) {
    ProcessSteadySlots(bank.steadySlots, bank.steadyCount, left, right, n);
    bank.steadyCount = 0;
  }
}

void FlushRampingSlots(BandBank& bank, double* left, double* right, int n) {
  if (bank.rampingCount > 0) {
    ProcessRampingSlots(bank.rampingSlots, bank.rampingCount, left, right, n);
    bank.rampingCount = 0;
  }
}

// Whatever waits runs now (at most one of the three lists holds entries).
void FlushQueue(BandBank& bank, double* left, double* right, int n) {
  FlushBiquadQueue(bank, left, right, n);
  FlushSteadySlots(bank, left, right, n);
  FlushRampingSlots(bank, left, right, n);
}

// A slot in SVF form whose ramp covers the sub-block, like the other waiting ones.
bool JoinsRampingSlots(const BandBank& bank, const BandProcessor& s, const FilterSlot& slot,
                       int n) {
  return s.active && s.crossfadeLeft == 0 && !IsDirectForm(slot) && slot.firstOn && slot.secondOn &&
         slot.sections > 0 && slot.rampLeft >= n &&
         (bank.rampingCount == 0 || bank.rampingSlots[0]->rampLeft == slot.rampLeft);
}

// A slot that runs the same whichever kernel pass it shares: SVF form, steady, stereo.
bool JoinsSteadySlots(const BandProcessor& s, const FilterSlot& slot) {
  return s.active && s.crossfadeLeft == 0 && !slot.directCapable && slot.rampLeft == 0 &&
         slot.firstOn && slot.secondOn && slot.sections > 0;
}

bool ListenerSoloActive(const SoloListener* listener) {
  return listener && !IsSoloListenerIdle(*listener);
}

bool ListenerTaps(const SoloListener& listener, int k) {
  for (int i = 0; i < 2; ++i) {
    const ListenSlot& slot = listener.listenSlots[i];
    if (slot.mode != 0 && slot.band == k &&
        (i == listener.currentSlot || listener.crossfadeLeft > 0))
      return true;
  }
  return false;
}

void ParameterCheck(BandBank& bank, const BandParams* bands, SoloListener* listener) {
  bool updated = false;
  if (bank.forceUpdate || !bank.bandsSettled) {
    for (int b = 0; b < kNumBands; ++b) {
      BandProcessor& s = bank.bands[b];
      const BandParams& p = bands[b];
      if (!bank.forceUpdate) {
        if (!p.active && !s.active && s.crossfadeLeft == 0 && !s.dynamics.on) continue;
        if (s.paramsCached && SameBandParams(p, s.lastParams)) continue;
      }
      UpdateBand(bank, s, b, p, p.active != 0, bank.forceUpdate != 0);
      updated = true;
    }
    bank.bandsSettled = updated ? 0 : 1;
  }
  if (updated) {
    bank.activeCount = 0;
    bool external = false;
    for (int b = 0; b < kNumBands; ++b) {
      const BandProcessor& s = bank.bands[b];
      if (s.active || s.crossfadeLeft > 0) bank.activeOrder[bank.activeCount++] = b;
      if (s.dynamics.on && (s.dynamics.sidechainBlend > 0.0 || s.dynamics.sidechainTarget > 0.0))
        external = true;
    }
    bank.usesExternalSidechain = external ? 1 : 0;
  }
  // Only the phase modulo rampBlocks is read, so it wraps there and never overflows.
  bank.roundRobin = (bank.roundRobin + 1) % std::max(1, bank.rampBlocks);
  bank.forceUpdate = 0;
  if (listener) SetUpListener(*listener, bands);
  bank.subBlockLeft = kSubBlockFrames;
}

// Whether the checks left in this call can only find the bands settled, so that the rest of
// the call may run as one sub-block: the last check changed no band (and the bands cannot
// change within a call), no band's detector or slot crossfade needs the sub-block grid, and
// the listener is idle with nothing requested. The kernels give the same samples however a
// stretch is split.
bool SettledForTheRest(const BandBank& bank, const SoloListener* listener) {
  if (!bank.bandsSettled || bank.forceUpdate) return false;
  if (listener &&
      (!IsSoloListenerIdle(*listener) || listener->refresh || listener->requestedMode != 0))
    return false;
  for (int v = 0; v < bank.activeCount; ++v) {
    const BandProcessor& s = bank.bands[bank.activeOrder[v]];
    if (s.dynamics.on || s.crossfadeLeft > 0) return false;
  }
  return true;
}

}  // namespace

bool SameBandParams(const BandParams& a, const BandParams& b) {
  return a.active == b.active && a.type == b.type && a.frequencyHz == b.frequencyHz &&
         a.gainDb == b.gainDb && a.q == b.q && a.slopeDbPerOct == b.slopeDbPerOct &&
         a.placement == b.placement && a.dynamics == b.dynamics && a.thresholdDb == b.thresholdDb &&
         a.rangeDb == b.rangeDb && a.ratio == b.ratio && a.attackMs == b.attackMs &&
         a.releaseMs == b.releaseMs && a.sidechain == b.sidechain && a.gainScale == b.gainScale;
}

void PrepareBandBank(BandBank& bank, double fs) {
  bank.sampleRate = fs;
  // One smoothing step per sub-block.
  bank.smoothing = 1.0 - std::exp(-static_cast<double>(kSubBlockFrames) / (kSmoothingSeconds * fs));
  bank.crossfadeLength = static_cast<int32_t>(std::max(1L, std::lround(kCrossfadeSeconds * fs)));
  bank.rampBlocks =
      static_cast<int32_t>(std::max(1L, std::lround(fs * kSettledRampSeconds / kSubBlockFrames)));
  bank.subBlockLeft = 0;
  bank.roundRobin = 0;
  bank.forceUpdate = 1;
}

void ResetBandBank(BandBank& bank) {
  for (BandProcessor& s : bank.bands) s = BandProcessor{};
  bank.forceUpdate = 1;
  bank.subBlockLeft = 0;
}

void ProcessBandBank(BandBank& bank, const BandParams* bands, double* left, double* right,
                     int frames, const double* sidechainLeft, const double* sidechainRight,
                     SoloListener* listener) {
  double tap[2][kSubBlockFrames];
  int o = 0;
  while (o < frames) {
    if (bank.subBlockLeft <= 0) ParameterCheck(bank, bands, listener);
    int n = std::min<int>(bank.subBlockLeft, frames - o);
    if (n < frames - o && SettledForTheRest(bank, listener)) {
      // The checks that fall in the rest would only count the round robin on.
      const int checks = (frames - o - n + kSubBlockFrames - 1) / kSubBlockFrames;
      bank.roundRobin = (bank.roundRobin + checks) % std::max(1, bank.rampBlocks);
      bank.subBlockLeft += checks * kSubBlockFrames;
      n = frames - o;
    }
    const bool solo = ListenerSoloActive(listener);
    const double* scL = sidechainLeft ? sidechainLeft + o : kZeros;
    const double* scR = sidechainRight ? sidechainRight + o : kZeros;
    double* l = left + o;
    double* r = right + o;
    bool m = false;
    DynamicsState* dynamicStates[kNumBands];
    DynamicsInput dynamicInputs[kNumBands];
    int dynamicCount = 0;

    const int visits = solo ? kNumBands : bank.activeCount;
    for (int v = 0; v < visits; ++v) {
      const int k = solo ? v : bank.activeOrder[v];
      BandProcessor& s = bank.bands[k];
      const bool live = s.active || s.crossfadeLeft > 0;
      const bool tapped = solo && ListenerTaps(*listener, k);
      if (live) {
        const bool form = BandMidSide(s);
        if (form != m) {
          FlushQueue(bank, l, r, n);
          if (form)
            EncodeMidSide(l, r, n);
          else
            DecodeMidSide(l, r, n);
          m = form;
        }
      }
      if (tapped) {
        FlushQueue(bank, l, r, n);
        std::copy(l, l + n, tap[0]);
        std::copy(r, r + n, tap[1]);
      }
      if (live) {
        if (s.dynamics.on) {
          // The detector reads the band's input; it runs after the filters (below), beside the
          // other bands' detectors, as its gain only reaches the audio at the next check.
          FlushQueue(bank, l, r, n);
          const int d = dynamicCount++;
          std::copy(l, l + n, bank.dynamicsInput[d][0]);
          std::copy(r, r + n, bank.dynamicsInput[d][1]);
          dynamicStates[d] = &s.dynamics;
          dynamicInputs[d] = {bank.dynamicsInput[d][0], bank.dynamicsInput[d][1],
                              static_cast<uint8_t>(m ? 1 : 0)};
        }
        FilterSlot& slot = s.slots[s.activeSlot];
        if (s.active && s.crossfadeLeft == 0 && IsDirectForm(slot) && slot.rampLeft == 0 &&
            slot.firstOn && slot.secondOn) {
          FlushSteadySlots(bank, l, r, n);
          FlushRampingSlots(bank, l, r, n);
          const int sections = std::min<int>(slot.sections, kMaxDirectSections);
          for (int i = 0; i < sections && bank.queueCount < kBandQueueCapacity; ++i)
            bank.queue[bank.queueCount++] = {&slot.biquad[i], &slot.dfState[i]};
        } else if (JoinsSteadySlots(s, slot)) {
          // Consecutive steady cut bands share passes, so their sections' recursions overlap.
          FlushBiquadQueue(bank, l, r, n);
          FlushRampingSlots(bank, l, r, n);
          bank.steadySlots[bank.steadyCount++] = &slot;
        } else if (JoinsRampingSlots(bank, s, slot, n)) {
          // Gliding bands side by side step and derive their coefficients together.
          FlushBiquadQueue(bank, l, r, n);
          FlushSteadySlots(bank, l, r, n);
          bank.rampingSlots[bank.rampingCount++] = &slot;
        } else {
          FlushQueue(bank, l, r, n);
          RunBandFilter(bank, s, l, r, n);
        }
      }
      if (tapped) {
        FlushQueue(bank, l, r, n);
        RenderSolo(*listener, k, tap[0], tap[1], l, r, n, m);
      }
    }
    FlushQueue(bank, l, r, n);
    if (dynamicCount > 0)
      ProcessDynamicsBands(dynamicStates, dynamicInputs, dynamicCount, scL, scR, n);
    if (m) DecodeMidSide(l, r, n);
    if (listener) AdvanceListener(*listener, n);
    bank.subBlockLeft -= n;
    o += n;
  }
}

double BandMeterGainDb(const BandBank& bank, int band) {
  if (band < 0 || band >= kNumBands) return 0.0;
  const BandProcessor& s = bank.bands[band];
  return s.gainScale * s.dynamics.fade * s.dynamics.gainDb;
}

}  // namespace kestin
