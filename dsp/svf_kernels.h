#pragma once
// The SVF-form kernels of a filter slot: section by section, two steady sections per pass, and
// all sections interleaved sample by sample on both channels, with the direct-form history
// upkeep of a directCapable slot. Included by the kernels' entry points only (each builds them
// for its instruction set). Audio thread; nothing here allocates.
#include <algorithm>
#include <type_traits>

#include "dsp/block_sizes.h"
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

// One SVF section over n samples; the first r samples step the coefficients.
template <typename L>
KESTIN_KERNEL void SvfSectionKernel(FilterSlot& slot, int s, const L& lanes, int n, int r,
                                    bool upkeep) {
  using T = typename L::T;
  DirectFormState& h = slot.dfState[s < kMaxDirectSections ? s : 0];
  if (upkeep) RecordHistory(lanes, h.x1, h.x2, n);
  T ic1 = lanes.LoadState(&slot.svfState[0][s][0], &slot.svfState[1][s][0]);
  T ic2 = lanes.LoadState(&slot.svfState[0][s][1], &slot.svfState[1][s][1]);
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
}

// Two steady SVF sections per pass: each sample through section s, then s + 1.
template <typename L>
KESTIN_KERNEL void SvfPairKernel(FilterSlot& slot, int s, const L& lanes, int from, int n) {
  using T = typename L::T;
  T a1 = lanes.LoadState(&slot.svfState[0][s][0], &slot.svfState[1][s][0]);
  T a2 = lanes.LoadState(&slot.svfState[0][s][1], &slot.svfState[1][s][1]);
  T b1 = lanes.LoadState(&slot.svfState[0][s + 1][0], &slot.svfState[1][s + 1][0]);
  T b2 = lanes.LoadState(&slot.svfState[0][s + 1][1], &slot.svfState[1][s + 1][1]);
  const SvfLane<T> da = Widen<L>(SteadyDerived(slot, s));
  const SvfLane<T> db = Widen<L>(SteadyDerived(slot, s + 1));
  for (int j = from; j < n; ++j) {
    const T y = SvfTick(da, a1, a2, lanes.Get(j));
    lanes.Put(j, SvfTick(db, b1, b2, y));
  }
  lanes.StoreState(&slot.svfState[0][s][0], &slot.svfState[1][s][0], a1);
  lanes.StoreState(&slot.svfState[0][s][1], &slot.svfState[1][s][1], a2);
  lanes.StoreState(&slot.svfState[0][s + 1][0], &slot.svfState[1][s + 1][0], b1);
  lanes.StoreState(&slot.svfState[0][s + 1][1], &slot.svfState[1][s + 1][1], b2);
}

// G steady SVF sections per pass: each sample through section s, then s + 1, ...
template <int G, typename L>
KESTIN_KERNEL void SvfGroupKernel(FilterSlot& slot, int s, const L& lanes, int n) {
  using T = typename L::T;
  T i1[G], i2[G];
  SvfLane<T> d[G];
  for (int g = 0; g < G; ++g) {
    i1[g] = lanes.LoadState(&slot.svfState[0][s + g][0], &slot.svfState[1][s + g][0]);
    i2[g] = lanes.LoadState(&slot.svfState[0][s + g][1], &slot.svfState[1][s + g][1]);
    d[g] = Widen<L>(SteadyDerived(slot, s + g));
  }
  for (int j = 0; j < n; ++j) {
    T x = lanes.Get(j);
    for (int g = 0; g < G; ++g) x = SvfTick(d[g], i1[g], i2[g], x);
    lanes.Put(j, x);
  }
  for (int g = 0; g < G; ++g) {
    lanes.StoreState(&slot.svfState[0][s + g][0], &slot.svfState[1][s + g][0], i1[g]);
    lanes.StoreState(&slot.svfState[0][s + g][1], &slot.svfState[1][s + g][1], i2[g]);
  }
}

template <typename L>
KESTIN_KERNEL void SvfSingleSteady(FilterSlot& slot, int s, const L& lanes, int from, int n) {
  using T = typename L::T;
  T ic1 = lanes.LoadState(&slot.svfState[0][s][0], &slot.svfState[1][s][0]);
  T ic2 = lanes.LoadState(&slot.svfState[0][s][1], &slot.svfState[1][s][1]);
  const SvfLane<T> d = Widen<L>(SteadyDerived(slot, s));
  for (int j = from; j < n; ++j) lanes.Put(j, SvfTick(d, ic1, ic2, lanes.Get(j)));
  lanes.StoreState(&slot.svfState[0][s][0], &slot.svfState[1][s][0], ic1);
  lanes.StoreState(&slot.svfState[0][s][1], &slot.svfState[1][s][1], ic2);
}

// The ramped samples of SvfCascadeInterleaved. The coefficients of two sections share a vector
// (lane 0 section 2 q, lane 1 section 2 q + 1) while they are stepped and derived: lane by lane
// the operations of StepSvf and DeriveSvfValues, with one division for both sections.
template <typename P, typename Keep>
KESTIN_KERNEL void RampInterleaved(FilterSlot& slot, double* first, double* second, int r, P* ic1,
                                   P* ic2, const Keep& keep) {
  constexpr int kPairs = (kMaxSections + 1) / 2;
  const int count = std::min<int>(slot.sections, kMaxSections);
  const int pairs = (count + 1) / 2;
  Pair c[kPairs][5], step[kPairs][5], target[kPairs][5];
  auto gather = [&](const SvfCoefficients* from, Pair(*to)[5]) {
    for (int q = 0; q < pairs; ++q) {
      const SvfCoefficients& a = from[2 * q];
      const SvfCoefficients& b = from[std::min(2 * q + 1, count - 1)];
      to[q][0] = simd::MakePair(a.g, b.g);
      to[q][1] = simd::MakePair(a.k, b.k);
      to[q][2] = simd::MakePair(a.m0, b.m0);
      to[q][3] = simd::MakePair(a.m1, b.m1);
      to[q][4] = simd::MakePair(a.m2, b.m2);
    }
  };
  gather(slot.svf, c);
  gather(slot.svfStep, step);
  gather(slot.svfTarget, target);
  const Pair one = simd::Splat(1.0), two = simd::Splat(2.0);
  for (int j = 0; j < r; ++j) {
    const bool last = slot.rampLeft - j == 1;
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
    slot.svf[s] = {w[0][h], w[1][h], w[2][h], w[3][h], w[4][h]};
  }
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
  auto keep = [&](int s, P in, P out) {
    if (s < kept) {
      hx2[s] = hx1[s];
      hx1[s] = in;
      hy2[s] = hy1[s];
      hy1[s] = out;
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
}

template <typename L>
KESTIN_KERNEL void SvfFormCascade(FilterSlot& slot, const L& lanes, int n, int r) {
  // A ramp, or the history upkeep, runs section by section over the whole call; the ramped
  // samples and the steady rest of each section give the same values as a split pass.
  if (slot.directCapable || r > 0) {
    if constexpr (kBothLanes<L>) {
      SvfCascadeInterleaved<typename L::T>(slot, lanes.first, lanes.second, n, r,
                                           slot.directCapable != 0);
    } else {
      for (int s = 0; s < slot.sections; ++s)
        SvfSectionKernel(slot, s, lanes, n, r, slot.directCapable != 0);
    }
    return;
  }
  int s = 0;
  // Both channels: three sections per pass keep more of the processor busy than two (four
  // run out of registers).
  if constexpr (kBothLanes<L>) {
    for (; s + 3 <= slot.sections; s += 3) SvfGroupKernel<3>(slot, s, lanes, n);
  }
  for (; s + 1 < slot.sections; s += 2) SvfPairKernel(slot, s, lanes, 0, n);
  if (s < slot.sections) SvfSingleSteady(slot, s, lanes, 0, n);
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
