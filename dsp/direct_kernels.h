#pragma once
// The direct-form kernels: one section with its ramp, ramping groups of a slot's sections, and
// chains of settled sections (of one slot or of several bands) run up to four per pass.
// Included by the kernels' entry points only (each builds them for its instruction set).
// Audio thread; nothing here allocates.
#include "dsp/kernel_lanes.h"

namespace kestin::kernels {

// One direct-form section: the first r samples step the coefficients, then steady up to `to`.
template <typename L>
KESTIN_KERNEL void DirectSectionKernel(FilterSlot& slot, int s, const L& lanes, int r, int to) {
  using T = typename L::T;
  DirectFormState& h = slot.dfState[s];
  T x1 = lanes.LoadHistory(h.x1), x2 = lanes.LoadHistory(h.x2);
  T y1 = lanes.LoadHistory(h.y1), y2 = lanes.LoadHistory(h.y2);
  BiquadCoefficients& c = slot.biquad[s];
  for (int j = 0; j < r; ++j) {
    StepBiquad(c, slot.biquadStep[s], slot.biquadTarget[s], slot.rampLeft - j == 1);
    const BiquadLane<T> w = Widen<L>(c);
    lanes.Put(j, DirectTick(w, x1, x2, y1, y2, lanes.Get(j)));
  }
  if (r < to) {
    const BiquadLane<T> w = Widen<L>(c);
    for (int j = r; j < to; ++j) lanes.Put(j, DirectTick(w, x1, x2, y1, y2, lanes.Get(j)));
  }
  lanes.StoreHistory(h.x1, x1);
  lanes.StoreHistory(h.x2, x2);
  lanes.StoreHistory(h.y1, y1);
  lanes.StoreHistory(h.y2, y2);
}

// G chained direct-form sections per pass, both channels at once. Section g's input history
// is section g - 1's output history, so only the first section's x1, x2 are read.
template <typename P, int G>
KESTIN_KERNEL void BiquadGroup(const ChainedBiquad* e, double* left, double* right, int from,
                               int n) {
  BiquadLane<P> c[G];
  P y1[G], y2[G];
  for (int g = 0; g < G; ++g) {
    c[g] = Widen<BothLanesOf<P>>(*e[g].coefficients);
    y1[g] = P::Load(e[g].state->y1);
    y2[g] = P::Load(e[g].state->y2);
  }
  P x1 = P::Load(e[0].state->x1);
  P x2 = P::Load(e[0].state->x2);
  for (int i = from; i < n; ++i) {
    P x = P::LoadSplit(left + i, right + i);
    P in1 = x1, in2 = x2;
    x2 = x1;
    x1 = x;
    for (int g = 0; g < G; ++g) {
      const P y = NegMulAdd(
          c[g].a1, y1[g],
          MulAdd(c[g].b0, x, NegMulAdd(c[g].a2, y2[g], MulAdd(c[g].b1, in1, c[g].b2 * in2))));
      in1 = y1[g];
      in2 = y2[g];
      y2[g] = y1[g];
      y1[g] = y;
      x = y;
    }
    StoreSplit(left + i, right + i, x);
  }
  StorePair(e[0].state->x1, x1);
  StorePair(e[0].state->x2, x2);
  for (int g = 0; g < G; ++g) {
    if (g > 0) {
      StorePair(e[g].state->x1, y1[g - 1]);
      StorePair(e[g].state->x2, y2[g - 1]);
    }
    StorePair(e[g].state->y1, y1[g]);
    StorePair(e[g].state->y2, y2[g]);
  }
}

template <typename P>
KESTIN_KERNEL void RunGroup(const ChainedBiquad* e, int size, double* left, double* right, int from,
                            int n) {
  switch (size) {
    case 1:
      BiquadGroup<P, 1>(e, left, right, from, n);
      break;
    case 2:
      BiquadGroup<P, 2>(e, left, right, from, n);
      break;
    case 3:
      BiquadGroup<P, 3>(e, left, right, from, n);
      break;
    default:
      BiquadGroup<P, 4>(e, left, right, from, n);
      break;
  }
}

KESTIN_KERNEL bool Continues(const DirectFormState& next, const DirectFormState& previous) {
  return next.x1[0] == previous.y1[0] && next.x1[1] == previous.y1[1] &&
         next.x2[0] == previous.y2[0] && next.x2[1] == previous.y2[1];
}

template <typename P>
KESTIN_KERNEL void ChainedFrom(const ChainedBiquad* entries, int count, double* left, double* right,
                               int from, int n) {
  int e = 0;
  while (e < count) {
    int run = 1;
    while (e + run < count && Continues(*entries[e + run].state, *entries[e + run - 1].state))
      ++run;
    // Near-equal groups of at most four, larger first: 5 = 3 + 2, 10 = 4 + 3 + 3.
    int remaining = run;
    while (remaining > 0) {
      const int groups = (remaining + 3) / 4;
      const int size = (remaining + groups - 1) / groups;
      RunGroup<P>(entries + e, size, left, right, from, n);
      e += size;
      remaining -= size;
    }
  }
}

// The first r samples of G ramping direct-form sections on both channels, sample by sample,
// the coefficients stepped as packed pairs (both lanes hold the same value, so each step is the
// scalar step). Section by section the same operations as DirectSectionKernel.
template <typename P, int G>
KESTIN_KERNEL void DirectRampGroup(FilterSlot& slot, double* first, double* second, int r) {
  BiquadLane<P> c[G], step[G], target[G];
  P x1[G], x2[G], y1[G], y2[G];
  for (int g = 0; g < G; ++g) {
    c[g] = Widen<BothLanesOf<P>>(slot.biquad[g]);
    step[g] = Widen<BothLanesOf<P>>(slot.biquadStep[g]);
    target[g] = Widen<BothLanesOf<P>>(slot.biquadTarget[g]);
    const DirectFormState& h = slot.dfState[g];
    x1[g] = P::Load(h.x1);
    x2[g] = P::Load(h.x2);
    y1[g] = P::Load(h.y1);
    y2[g] = P::Load(h.y2);
  }
  for (int j = 0; j < r; ++j) {
    const bool last = slot.rampLeft - j == 1;
    P x = P::LoadSplit(first + j, second + j);
    for (int g = 0; g < G; ++g) {
      StepBiquad(c[g], step[g], target[g], last);
      x = DirectTick(c[g], x1[g], x2[g], y1[g], y2[g], x);
    }
    StoreSplit(first + j, second + j, x);
  }
  for (int g = 0; g < G; ++g) {
    slot.biquad[g] = {First(c[g].b0), First(c[g].b1), First(c[g].b2), First(c[g].a1),
                      First(c[g].a2)};
    DirectFormState& h = slot.dfState[g];
    StorePair(h.x1, x1[g]);
    StorePair(h.x2, x2[g]);
    StorePair(h.y1, y1[g]);
    StorePair(h.y2, y2[g]);
  }
}

template <typename P>
KESTIN_KERNEL void DirectRamp(FilterSlot& slot, int sections, double* first, double* second,
                              int r) {
  switch (sections) {
    case 1:
      DirectRampGroup<P, 1>(slot, first, second, r);
      break;
    case 2:
      DirectRampGroup<P, 2>(slot, first, second, r);
      break;
    case 3:
      DirectRampGroup<P, 3>(slot, first, second, r);
      break;
    default:
      DirectRampGroup<P, 4>(slot, first, second, r);
      break;
  }
}

}  // namespace kestin::kernels
