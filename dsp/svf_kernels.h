#pragma once
// The SVF-form kernels of a filter slot: section by section, two steady sections per pass, and
// all sections interleaved sample by sample on both channels, with the direct-form history
// upkeep of a directCapable slot. Included by the kernels' entry points only (each builds them
// for its instruction set). Audio thread; nothing here allocates.
#include <algorithm>
#include <type_traits>

#include "dsp/block_sizes.h"
#include "dsp/filter_kernels_units.h"
#include "dsp/kernel_lanes.h"

namespace kestin::kernels {

// Keeps a directCapable slot's direct-form history current while it runs in SVF form, so
// that it can go back to direct form without a state transfer.
template <typename L>
KESTIN_KERNEL void RecordHistory(const L& lanes, double* h1, double* h2, int n) {
  if (n <= 0) return;
  if (n == 1) {
    lanes.StoreHistory(h2, lanes.LoadHistory(h1));
    lanes.StoreHistory(h1, lanes.Get(0));
    return;
  }
  lanes.StoreHistory(h1, lanes.Get(n - 1));
  lanes.StoreHistory(h2, lanes.Get(n - 2));
}
// The derived values of section s at its current coefficients, from the slot's cache while
// they hold.
KESTIN_KERNEL const SvfDerived& SteadyDerived(FilterSlot& slot, int s) {
  const SvfCoefficients& c = slot.svf[s];
  SvfDerivedCache& e = slot.steady[s];
  if (!(e.from.g == c.g && e.from.k == c.k && e.from.m0 == c.m0 && e.from.m1 == c.m1 &&
        e.from.m2 == c.m2)) {
    e.derived = DeriveSvfValues(c);
    e.from = c;
  }
  return e.derived;
}

// The slot's sections as steady units: first-order ones on their history while they run so.
KESTIN_KERNEL int AppendSlotUnits(FilterSlot& slot, SteadyUnit* units) {
  const int count = std::min<int>(slot.sections, kMaxSections);
  for (int s = 0; s < count; ++s) {
    SteadyUnit& u = units[s];
    if (slot.foActive[s]) {
      u.firstOrder = &slot.foCoefficients[s];
      u.kind = IsAllPass(slot.foCoefficients[s]) ? kUnitAllPass : kUnitFirstOrder;
      u.state[0] = slot.foHistory[0][s];
      u.state[1] = slot.foHistory[1][s];
    } else {
      u.kind = kUnitSvf;
      u.svf = &SteadyDerived(slot, s);
      u.state[0] = slot.svfState[0][s];
      u.state[1] = slot.svfState[1][s];
    }
  }
  return count;
}

// Records the last input and output of a call of the slot's first-order sections while they
// run in SVF form, which is their first-order state once the ramp ends.
template <typename L>
KESTIN_KERNEL void RecordFirstOrderHistory(FilterSlot& slot, int s, const L& lanes,
                                           typename L::T in, typename L::T out) {
  lanes.StoreState(&slot.foHistory[0][s][0], &slot.foHistory[1][s][0], in);
  lanes.StoreState(&slot.foHistory[0][s][1], &slot.foHistory[1][s][1], out);
}

// At the ramp's end the first-order sections continue on that history.
KESTIN_KERNEL void EnterFirstOrderForm(FilterSlot& slot) {
  if (!slot.firstOrderKernels || slot.rampLeft > 0) return;
  const int count = std::min<int>(slot.sections, kMaxSections);
  for (int s = 0; s < count; ++s) slot.foActive[s] = slot.firstOrder[s];
}

// One SVF section over n samples; the first r samples step the coefficients.
template <typename L>
KESTIN_KERNEL void SvfSectionKernel(FilterSlot& slot, int s, const L& lanes, int n, int r,
                                    bool upkeep) {
  using T = typename L::T;
  DirectFormState& h = slot.dfState[s < kMaxDirectSections ? s : 0];
  if (upkeep) RecordHistory(lanes, h.x1, h.x2, n);
  T ic1 = lanes.LoadState(&slot.svfState[0][s][0], &slot.svfState[1][s][0]);
  T ic2 = lanes.LoadState(&slot.svfState[0][s][1], &slot.svfState[1][s][1]);
  const bool firstOrder = slot.firstOrder[s] != 0 && n > 0;
  const T lastIn = firstOrder ? lanes.Get(n - 1) : T{};
  SvfCoefficients& c = slot.svf[s];
  for (int j = 0; j < r; ++j) {
    StepSvf(c, slot.svfStep[s], slot.svfTarget[s], slot.rampLeft - j == 1);
    const SvfLane<T> d = Widen<L>(DeriveSvfValues(c));
    lanes.Put(j, SvfTick(d, ic1, ic2, lanes.Get(j)));
  }
  if (r < n) {
    const SvfLane<T> d = Widen<L>(SteadyDerived(slot, s));
    for (int j = r; j < n; ++j) lanes.Put(j, SvfTick(d, ic1, ic2, lanes.Get(j)));
  }
  lanes.StoreState(&slot.svfState[0][s][0], &slot.svfState[1][s][0], ic1);
  lanes.StoreState(&slot.svfState[0][s][1], &slot.svfState[1][s][1], ic2);
  if (upkeep) RecordHistory(lanes, h.y1, h.y2, n);
  if (firstOrder) RecordFirstOrderHistory(slot, s, lanes, lastIn, lanes.Get(n - 1));
}

// The ramped samples of a chain of SVF sections (of one slot, or of several slots whose ramps
// end together). The coefficients of two sections share a vector (lane 0 section 2 q, lane 1
// section 2 q + 1) while they are stepped and derived: lane by lane the operations of StepSvf
// and DeriveSvfValues, with one division for both sections. Max: capacity in sections.
template <int Max, typename P, typename Keep>
KESTIN_KERNEL void RampSections(SvfCoefficients* const* coef, const SvfCoefficients* const* steps,
                                const SvfCoefficients* const* targets, int count, int rampLeft,
                                double* first, double* second, int r, P* ic1, P* ic2,
                                const Keep& keep) {
  constexpr int kPairs = (Max + 1) / 2;
  const int pairs = (count + 1) / 2;
  Pair c[kPairs][5], step[kPairs][5], target[kPairs][5];
  auto gather = [&](const SvfCoefficients* const* from, Pair(*to)[5]) {
    for (int q = 0; q < pairs; ++q) {
      const SvfCoefficients& a = *from[2 * q];
      const SvfCoefficients& b = *from[std::min(2 * q + 1, count - 1)];
      to[q][0] = simd::MakePair(a.g, b.g);
      to[q][1] = simd::MakePair(a.k, b.k);
      to[q][2] = simd::MakePair(a.m0, b.m0);
      to[q][3] = simd::MakePair(a.m1, b.m1);
      to[q][4] = simd::MakePair(a.m2, b.m2);
    }
  };
  gather(coef, c);
  gather(steps, step);
  gather(targets, target);
  const Pair one = simd::Splat(1.0), two = simd::Splat(2.0);
  for (int j = 0; j < r; ++j) {
    const bool last = rampLeft - j == 1;
    P x = P::LoadSplit(first + j, second + j);
    for (int q = 0; q < pairs; ++q) {
      Pair* v = c[q];
      for (int f = 0; f < 5; ++f) v[f] = last ? target[q][f] : v[f] + step[q][f];
      const Pair g = v[0], k = v[1], m0 = v[2], m1 = v[3], m2 = v[4];
      const Pair a1 = one / (one + g * (g + k));
      const Pair a2 = g * a1;
      const Pair a3 = g * a2;
      const Pair d[6] = {m0 + m1 * a2 + m2 * a3, m1 * a1 + m2 * a2, m2 - m1 * a2 - m2 * a3,
                         two * a1 - one,         two * a2,          two * a3};
      for (int half = 0; half < 2; ++half) {
        const int s = 2 * q + half;
        if (s >= count) break;
        auto lane = [&](Pair w) {
          return P::From(half == 0 ? simd::SplatLow(w) : simd::SplatHigh(w));
        };
        const SvfLane<P> lanes{lane(d[0]), lane(d[1]), lane(d[2]),
                               lane(d[3]), lane(d[4]), lane(d[5])};
        const P y = SvfTick(lanes, ic1[s], ic2[s], x);
        keep(s, x, y);
        x = y;
      }
    }
    StoreSplit(first + j, second + j, x);
  }
  for (int s = 0; s < count; ++s) {
    const Pair* v = c[s / 2];
    double w[5][2];
    for (int f = 0; f < 5; ++f) StorePair(w[f], v[f]);
    const int h = s % 2;
    *coef[s] = {w[0][h], w[1][h], w[2][h], w[3][h], w[4][h]};
  }
}

template <typename P, typename Keep>
KESTIN_KERNEL void RampInterleaved(FilterSlot& slot, double* first, double* second, int r, P* ic1,
                                   P* ic2, const Keep& keep) {
  const int count = std::min<int>(slot.sections, kMaxSections);
  SvfCoefficients* coef[kMaxSections];
  const SvfCoefficients* steps[kMaxSections];
  const SvfCoefficients* targets[kMaxSections];
  for (int s = 0; s < count; ++s) {
    coef[s] = &slot.svf[s];
    steps[s] = &slot.svfStep[s];
    targets[s] = &slot.svfTarget[s];
  }
  RampSections<kMaxSections>(coef, steps, targets, count, slot.rampLeft, first, second, r, ic1, ic2,
                             keep);
}

// Every section of an SVF-form slot on both channels, sample by sample: the sections'
// recursions then overlap instead of each waiting on its own previous sample. Section by
// section the same operations as SvfSectionKernel (with the history upkeep when asked).
template <typename P>
KESTIN_KERNEL void SvfCascadeInterleaved(FilterSlot& slot, double* first, double* second, int n,
                                         int r, bool upkeep) {
  const int count = std::min<int>(slot.sections, kMaxSections);
  const int kept = upkeep ? std::min(count, kMaxDirectSections) : 0;
  P ic1[kMaxSections], ic2[kMaxSections];
  P hx1[kMaxDirectSections], hx2[kMaxDirectSections], hy1[kMaxDirectSections],
      hy2[kMaxDirectSections];
  for (int s = 0; s < count; ++s) {
    ic1[s] = P::Make(slot.svfState[0][s][0], slot.svfState[1][s][0]);
    ic2[s] = P::Make(slot.svfState[0][s][1], slot.svfState[1][s][1]);
  }
  for (int s = 0; s < kept; ++s) {
    const DirectFormState& h = slot.dfState[s];
    hx1[s] = P::Load(h.x1);
    hx2[s] = P::Load(h.x2);
    hy1[s] = P::Load(h.y1);
    hy2[s] = P::Load(h.y2);
  }
  P foIn[kMaxSections], foOut[kMaxSections];
  for (int s = 0; s < count; ++s) foIn[s] = foOut[s] = P::Zero();
  auto keep = [&](int s, P in, P out) {
    if (static_cast<unsigned>(s) < static_cast<unsigned>(kept)) {
      hx2[s] = hx1[s];
      hx1[s] = in;
      hy2[s] = hy1[s];
      hy1[s] = out;
    }
    if (slot.firstOrder[s]) {
      foIn[s] = in;
      foOut[s] = out;
    }
  };
  if (r > 0) RampInterleaved<P>(slot, first, second, r, ic1, ic2, keep);
  if (r < n) {
    SvfLane<P> d[kMaxSections];
    for (int s = 0; s < count; ++s) d[s] = Widen<BothLanesOf<P>>(SteadyDerived(slot, s));
    for (int j = r; j < n; ++j) {
      P x = P::LoadSplit(first + j, second + j);
      for (int s = 0; s < count; ++s) {
        const P y = SvfTick(d[s], ic1[s], ic2[s], x);
        keep(s, x, y);
        x = y;
      }
      StoreSplit(first + j, second + j, x);
    }
  }
  for (int s = 0; s < count; ++s) {
    StoreSplit(&slot.svfState[0][s][0], &slot.svfState[1][s][0], ic1[s]);
    StoreSplit(&slot.svfState[0][s][1], &slot.svfState[1][s][1], ic2[s]);
  }
  for (int s = 0; s < kept; ++s) {
    DirectFormState& h = slot.dfState[s];
    StorePair(h.x1, hx1[s]);
    StorePair(h.x2, hx2[s]);
    StorePair(h.y1, hy1[s]);
    StorePair(h.y2, hy2[s]);
  }
  if (n > 0) {
    for (int s = 0; s < count; ++s) {
      if (slot.firstOrder[s])
        RecordFirstOrderHistory(slot, s, BothLanesOf<P>{first, second}, foIn[s], foOut[s]);
    }
  }
}

template <typename L>
KESTIN_KERNEL void SvfRampedCascade(FilterSlot& slot, const L& lanes, int n, int r) {
  if constexpr (kBothLanes<L>) {
    SvfCascadeInterleaved<typename L::T>(slot, lanes.first, lanes.second, n, r,
                                         slot.directCapable != 0);
  } else {
    for (int s = 0; s < slot.sections; ++s)
      SvfSectionKernel(slot, s, lanes, n, r, slot.directCapable != 0);
  }
}

// Runs the call and counts rampLeft down by the ramped samples. B: where the steady groups are
// built (filter_kernels_units.h).
template <typename B, typename L>
KESTIN_KERNEL void SvfFormCascade(FilterSlot& slot, const L& lanes, int n, int r) {
  // The history upkeep runs section by section over the whole call; the ramped samples and
  // the steady rest of each section give the same values as a split pass.
  if (slot.directCapable) {
    SvfRampedCascade(slot, lanes, n, r);
    slot.rampLeft -= r;
    return;
  }
  // Otherwise the ramped samples first, then the steady rest in groups of sections (where the
  // first-order sections take their own form once the ramp has ended).
  if (r > 0) {
    SvfRampedCascade(slot, lanes, r, r);
    slot.rampLeft -= r;
    EnterFirstOrderForm(slot);
  }
  if (r < n) {
    SteadyUnit units[kMaxSections];
    const int count = AppendSlotUnits(slot, units);
    RunSteadyUnits<B>(units, count, lanes, r, n);
  }
}

// Ramping SVF-form stereo slots whose ramps have the same samples left, at least n: their
// sections as one chain (as RampSections pairs them), the slots' history upkeep and first-order
// records kept as SvfCascadeInterleaved keeps them. The rampLeft counts are left to the caller.
inline constexpr int kMaxRampChain = 32;

template <typename P>
KESTIN_KERNEL void RampedSlotChain(FilterSlot* const* slots, int count, double* first,
                                   double* second, int n) {
  SvfCoefficients* coef[kMaxRampChain];
  const SvfCoefficients* steps[kMaxRampChain];
  const SvfCoefficients* targets[kMaxRampChain];
  double* state[kMaxRampChain][2];
  DirectFormState* history[kMaxRampChain];
  double* firstOrder[kMaxRampChain][2];
  P ic1[kMaxRampChain], ic2[kMaxRampChain];
  P hx1[kMaxRampChain], hx2[kMaxRampChain], hy1[kMaxRampChain], hy2[kMaxRampChain];
  P foIn[kMaxRampChain], foOut[kMaxRampChain];
  int total = 0;
  for (int k = 0; k < count; ++k) {
    FilterSlot& slot = *slots[k];
    const int sections = std::min<int>(slot.sections, kMaxSections);
    for (int s = 0; s < sections && total < kMaxRampChain; ++s, ++total) {
      coef[total] = &slot.svf[s];
      steps[total] = &slot.svfStep[s];
      targets[total] = &slot.svfTarget[s];
      state[total][0] = slot.svfState[0][s];
      state[total][1] = slot.svfState[1][s];
      history[total] = slot.directCapable && s < kMaxDirectSections ? &slot.dfState[s] : nullptr;
      firstOrder[total][0] = slot.firstOrder[s] ? slot.foHistory[0][s] : nullptr;
      firstOrder[total][1] = slot.foHistory[1][s];
    }
  }
  for (int s = 0; s < total; ++s) {
    ic1[s] = P::Make(state[s][0][0], state[s][1][0]);
    ic2[s] = P::Make(state[s][0][1], state[s][1][1]);
    foIn[s] = foOut[s] = P::Zero();
    if (history[s]) {
      hx1[s] = P::Load(history[s]->x1);
      hx2[s] = P::Load(history[s]->x2);
      hy1[s] = P::Load(history[s]->y1);
      hy2[s] = P::Load(history[s]->y2);
    } else {
      hx1[s] = hx2[s] = hy1[s] = hy2[s] = P::Zero();
    }
  }
  auto keep = [&](int s, P in, P out) {
    if (history[s]) {
      hx2[s] = hx1[s];
      hx1[s] = in;
      hy2[s] = hy1[s];
      hy1[s] = out;
    }
    if (firstOrder[s][0]) {
      foIn[s] = in;
      foOut[s] = out;
    }
  };
  RampSections<kMaxRampChain>(coef, steps, targets, total, slots[0]->rampLeft, first, second, n,
                              ic1, ic2, keep);
  for (int s = 0; s < total; ++s) {
    StoreSplit(&state[s][0][0], &state[s][1][0], ic1[s]);
    StoreSplit(&state[s][0][1], &state[s][1][1], ic2[s]);
    if (history[s]) {
      StorePair(history[s]->x1, hx1[s]);
      StorePair(history[s]->x2, hx2[s]);
      StorePair(history[s]->y1, hy1[s]);
      StorePair(history[s]->y2, hy2[s]);
    }
    if (firstOrder[s][0]) {
      StoreSplit(&firstOrder[s][0][0], &firstOrder[s][1][0], foIn[s]);
      StoreSplit(&firstOrder[s][0][1], &firstOrder[s][1][1], foOut[s]);
    }
  }
}

KESTIN_KERNEL void UpdateSettledCount(FilterSlot& slot, int n, int r) {
  int32_t settled;
  if (slot.rampLeft > 0)
    settled = 0;
  else if (r == 0)
    settled = slot.settledSamples + n;
  else
    settled = n - r + 1;
  // Only ">= 2" is ever asked; the cap keeps a slot that stays in SVF form from overflowing.
  slot.settledSamples = std::min<int32_t>(settled, kFrameCountCeiling);
}

}  // namespace kestin::kernels
