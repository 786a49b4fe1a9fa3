#include "dsp/filter_kernels.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "dsp/block_sizes.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTIN_TWO_LANES_SSE2 1
#endif

// GCC and Clang on x86 also build the block kernels for AVX and pick them at run time.
#if defined(KESTIN_TWO_LANES_SSE2) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX__)
#define KESTIN_VEX_KERNELS 1
#endif

// The kernels are inlined into each entry so that each entry's build covers all of them.
#if defined(__GNUC__) || defined(__clang__)
#define KESTIN_KERNEL [[gnu::always_inline]] inline
#else
#define KESTIN_KERNEL inline
#endif

namespace kestin {
namespace {

// Two doubles, lane 0 the first channel and lane 1 the second. Every kernel writes its
// arithmetic once as a template over double or Pair, in the same order, so the one-channel,
// two-channel and per-sample paths give bit-identical results.
#ifdef KESTIN_TWO_LANES_SSE2
struct Pair {
  __m128d v;
};
inline Pair Splat(double a) {
  return {_mm_set1_pd(a)};
}
inline Pair MakePair(double a, double b) {
  return {_mm_set_pd(b, a)};
}
inline Pair LoadPair(const double* p) {
  return {_mm_loadu_pd(p)};
}
inline void StorePair(double* p, Pair x) {
  _mm_storeu_pd(p, x.v);
}
inline Pair LoadSplit(const double* a, const double* b) {
  return {_mm_loadh_pd(_mm_load_sd(a), b)};
}
inline void StoreSplit(double* a, double* b, Pair x) {
  _mm_storel_pd(a, x.v);
  _mm_storeh_pd(b, x.v);
}
inline Pair operator+(Pair a, Pair b) {
  return {_mm_add_pd(a.v, b.v)};
}
inline Pair operator-(Pair a, Pair b) {
  return {_mm_sub_pd(a.v, b.v)};
}
inline Pair operator*(Pair a, Pair b) {
  return {_mm_mul_pd(a.v, b.v)};
}
inline double First(Pair x) {
  return _mm_cvtsd_f64(x.v);
}
#else
struct Pair {
  double a, b;
};
inline Pair Splat(double a) {
  return {a, a};
}
inline Pair MakePair(double a, double b) {
  return {a, b};
}
inline Pair LoadPair(const double* p) {
  return {p[0], p[1]};
}
inline void StorePair(double* p, Pair x) {
  p[0] = x.a;
  p[1] = x.b;
}
inline Pair LoadSplit(const double* a, const double* b) {
  return {*a, *b};
}
inline void StoreSplit(double* a, double* b, Pair x) {
  *a = x.a;
  *b = x.b;
}
inline Pair operator+(Pair x, Pair y) {
  return {x.a + y.a, x.b + y.b};
}
inline Pair operator-(Pair x, Pair y) {
  return {x.a - y.a, x.b - y.b};
}
inline Pair operator*(Pair x, Pair y) {
  return {x.a * y.a, x.b * y.b};
}
inline double First(Pair x) {
  return x.a;
}
#endif

// Lane policies: where a kernel's samples and per-channel states live.
struct BothLanes {
  using T = Pair;
  double* first;
  double* second;
  static T Coef(double c) { return Splat(c); }
  T Get(int i) const { return LoadSplit(first + i, second + i); }
  void Put(int i, T v) const { StoreSplit(first + i, second + i, v); }
  static T LoadState(const double* s0, const double* s1) { return MakePair(*s0, *s1); }
  static void StoreState(double* s0, double* s1, T v) { StoreSplit(s0, s1, v); }
  static T LoadHistory(const double* pair) { return LoadPair(pair); }
  static void StoreHistory(double* pair, T v) { StorePair(pair, v); }
};

struct OneLane {
  using T = double;
  double* samples;
  int channel;
  static T Coef(double c) { return c; }
  T Get(int i) const { return samples[i]; }
  void Put(int i, T v) const { samples[i] = v; }
  T LoadState(const double* s0, const double* s1) const { return channel == 0 ? *s0 : *s1; }
  void StoreState(double* s0, double* s1, T v) const { (channel == 0 ? *s0 : *s1) = v; }
  T LoadHistory(const double* pair) const { return pair[channel]; }
  void StoreHistory(double* pair, T v) const { pair[channel] = v; }
};

template <typename T>
struct SvfLane {
  T c0, c1, c2, s11, s12, b1, s21, s22, b2;
};

template <typename L>
SvfLane<typename L::T> Widen(const SvfDerived& d) {
  return {L::Coef(d.c0), L::Coef(d.c1),  L::Coef(d.c2),  L::Coef(d.s11), L::Coef(d.s12),
          L::Coef(d.b1), L::Coef(d.s21), L::Coef(d.s22), L::Coef(d.b2)};
}

template <typename T>
inline T SvfTick(const SvfLane<T>& d, T& ic1, T& ic2, T x) {
  const T y = d.c0 * x + d.c1 * ic1 + d.c2 * ic2;
  const T n1 = d.s11 * ic1 - d.s12 * ic2 + d.b1 * x;
  const T n2 = d.s21 * ic1 + d.s22 * ic2 + d.b2 * x;
  ic1 = n1;
  ic2 = n2;
  return y;
}

template <typename T>
struct BiquadLane {
  T b0, b1, b2, a1, a2;
};

template <typename L>
BiquadLane<typename L::T> Widen(const BiquadCoefficients& c) {
  return {L::Coef(c.b0), L::Coef(c.b1), L::Coef(c.b2), L::Coef(c.a1), L::Coef(c.a2)};
}

template <typename T>
inline T DirectTick(const BiquadLane<T>& c, T& x1, T& x2, T& y1, T& y2, T x) {
  // Older history first, the newest output last: the recursion through y1 is then one
  // multiply and one subtraction long.
  const T y = (c.b1 * x1 + c.b2 * x2 - c.a2 * y2 + c.b0 * x) - c.a1 * y1;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

// The ramp's last sample lands on the target, whatever rounding the steps accumulated.
inline void StepSvf(SvfCoefficients& c, const SvfCoefficients& step, const SvfCoefficients& target,
                    bool last) {
  if (last) {
    c = target;
    return;
  }
  c.g += step.g;
  c.k += step.k;
  c.m0 += step.m0;
  c.m1 += step.m1;
  c.m2 += step.m2;
}

// C: BiquadCoefficients, or a BiquadLane of packed pairs stepped lane by lane.
template <typename C>
inline void StepBiquad(C& c, const C& step, const C& target, bool last) {
  if (last) {
    c = target;
    return;
  }
  c.b0 = c.b0 + step.b0;
  c.b1 = c.b1 + step.b1;
  c.b2 = c.b2 + step.b2;
  c.a1 = c.a1 + step.a1;
  c.a2 = c.a2 + step.a2;
}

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

KESTIN_KERNEL SvfDerived DeriveSvfValues(const SvfCoefficients& c) {
  const double a1 = 1.0 / (1.0 + c.g * (c.g + c.k));
  const double a2 = c.g * a1;
  const double a3 = c.g * a2;
  SvfDerived d;
  d.c0 = c.m0 + c.m1 * a2 + c.m2 * a3;
  d.c1 = c.m1 * a1 + c.m2 * a2;
  d.c2 = c.m2 - c.m1 * a2 - c.m2 * a3;
  d.s11 = 2.0 * a1 - 1.0;
  d.s12 = 2.0 * a2;
  d.b1 = 2.0 * a2;
  d.s21 = 2.0 * a2;
  d.s22 = 1.0 - 2.0 * a3;
  d.b2 = 2.0 * a3;
  return d;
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
template <int G>
KESTIN_KERNEL void BiquadGroup(const ChainedBiquad* e, double* left, double* right, int from,
                               int n) {
  BiquadLane<Pair> c[G];
  Pair y1[G], y2[G];
  for (int g = 0; g < G; ++g) {
    c[g] = Widen<BothLanes>(*e[g].coefficients);
    y1[g] = LoadPair(e[g].state->y1);
    y2[g] = LoadPair(e[g].state->y2);
  }
  Pair x1 = LoadPair(e[0].state->x1);
  Pair x2 = LoadPair(e[0].state->x2);
  for (int i = from; i < n; ++i) {
    Pair x = LoadSplit(left + i, right + i);
    Pair in1 = x1, in2 = x2;
    x2 = x1;
    x1 = x;
    for (int g = 0; g < G; ++g) {
      const Pair y =
          (c[g].b1 * in1 + c[g].b2 * in2 - c[g].a2 * y2[g] + c[g].b0 * x) - c[g].a1 * y1[g];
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

KESTIN_KERNEL void RunGroup(const ChainedBiquad* e, int size, double* left, double* right, int from,
                            int n) {
  switch (size) {
    case 1:
      BiquadGroup<1>(e, left, right, from, n);
      break;
    case 2:
      BiquadGroup<2>(e, left, right, from, n);
      break;
    case 3:
      BiquadGroup<3>(e, left, right, from, n);
      break;
    default:
      BiquadGroup<4>(e, left, right, from, n);
      break;
  }
}

KESTIN_KERNEL bool Continues(const DirectFormState& next, const DirectFormState& previous) {
  return next.x1[0] == previous.y1[0] && next.x1[1] == previous.y1[1] &&
         next.x2[0] == previous.y2[0] && next.x2[1] == previous.y2[1];
}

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
      RunGroup(entries + e, size, left, right, from, n);
      e += size;
      remaining -= size;
    }
  }
}

// Every section of an SVF-form slot on both channels, sample by sample: the sections'
// recursions then overlap instead of each waiting on its own previous sample. Section by
// section the same operations as SvfSectionKernel (with the history upkeep when asked).
KESTIN_KERNEL void SvfCascadeInterleaved(FilterSlot& slot, double* first, double* second, int n,
                                         int r, bool upkeep) {
  const int count = std::min<int>(slot.sections, kMaxSections);
  const int kept = upkeep ? std::min(count, kMaxDirectSections) : 0;
  Pair ic1[kMaxSections], ic2[kMaxSections];
  Pair hx1[kMaxDirectSections], hx2[kMaxDirectSections], hy1[kMaxDirectSections],
      hy2[kMaxDirectSections];
  for (int s = 0; s < count; ++s) {
    ic1[s] = MakePair(slot.svfState[0][s][0], slot.svfState[1][s][0]);
    ic2[s] = MakePair(slot.svfState[0][s][1], slot.svfState[1][s][1]);
  }
  for (int s = 0; s < kept; ++s) {
    const DirectFormState& h = slot.dfState[s];
    hx1[s] = LoadPair(h.x1);
    hx2[s] = LoadPair(h.x2);
    hy1[s] = LoadPair(h.y1);
    hy2[s] = LoadPair(h.y2);
  }
  auto keep = [&](int s, Pair in, Pair out) {
    if (s < kept) {
      hx2[s] = hx1[s];
      hx1[s] = in;
      hy2[s] = hy1[s];
      hy1[s] = out;
    }
  };
  for (int j = 0; j < r; ++j) {
    const bool last = slot.rampLeft - j == 1;
    Pair x = LoadSplit(first + j, second + j);
    for (int s = 0; s < count; ++s) {
      SvfCoefficients& c = slot.svf[s];
      StepSvf(c, slot.svfStep[s], slot.svfTarget[s], last);
      const SvfLane<Pair> d = Widen<BothLanes>(DeriveSvfValues(c));
      const Pair y = SvfTick(d, ic1[s], ic2[s], x);
      keep(s, x, y);
      x = y;
    }
    StoreSplit(first + j, second + j, x);
  }
  if (r < n) {
    SvfLane<Pair> d[kMaxSections];
    for (int s = 0; s < count; ++s) d[s] = Widen<BothLanes>(SteadyDerived(slot, s));
    for (int j = r; j < n; ++j) {
      Pair x = LoadSplit(first + j, second + j);
      for (int s = 0; s < count; ++s) {
        const Pair y = SvfTick(d[s], ic1[s], ic2[s], x);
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

// The first r samples of G ramping direct-form sections on both channels, sample by sample,
// the coefficients stepped as packed pairs (both lanes hold the same value, so each step is the
// scalar step). Section by section the same operations as DirectSectionKernel.
template <int G>
KESTIN_KERNEL void DirectRampGroup(FilterSlot& slot, double* first, double* second, int r) {
  BiquadLane<Pair> c[G], step[G], target[G];
  Pair x1[G], x2[G], y1[G], y2[G];
  for (int g = 0; g < G; ++g) {
    c[g] = Widen<BothLanes>(slot.biquad[g]);
    step[g] = Widen<BothLanes>(slot.biquadStep[g]);
    target[g] = Widen<BothLanes>(slot.biquadTarget[g]);
    const DirectFormState& h = slot.dfState[g];
    x1[g] = LoadPair(h.x1);
    x2[g] = LoadPair(h.x2);
    y1[g] = LoadPair(h.y1);
    y2[g] = LoadPair(h.y2);
  }
  for (int j = 0; j < r; ++j) {
    const bool last = slot.rampLeft - j == 1;
    Pair x = LoadSplit(first + j, second + j);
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

KESTIN_KERNEL void DirectRamp(FilterSlot& slot, int sections, double* first, double* second,
                              int r) {
  switch (sections) {
    case 1:
      DirectRampGroup<1>(slot, first, second, r);
      break;
    case 2:
      DirectRampGroup<2>(slot, first, second, r);
      break;
    case 3:
      DirectRampGroup<3>(slot, first, second, r);
      break;
    default:
      DirectRampGroup<4>(slot, first, second, r);
      break;
  }
}

template <typename L>
KESTIN_KERNEL void SvfFormCascade(FilterSlot& slot, const L& lanes, int n, int r) {
  // A ramp, or the history upkeep, runs section by section over the whole call; the ramped
  // samples and the steady rest of each section give the same values as a split pass.
  if (slot.directCapable || r > 0) {
    if constexpr (std::is_same_v<L, BothLanes>) {
      SvfCascadeInterleaved(slot, lanes.first, lanes.second, n, r, slot.directCapable != 0);
    } else {
      for (int s = 0; s < slot.sections; ++s)
        SvfSectionKernel(slot, s, lanes, n, r, slot.directCapable != 0);
    }
    return;
  }
  int s = 0;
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

}  // namespace

SvfDerived DeriveSvf(const SvfCoefficients& c) {
  return DeriveSvfValues(c);
}

void StepFilterSlotFrame(FilterSlot& slot, double& first, double& second) {
  const int count = slot.sections;
  const bool on[2] = {slot.firstOn != 0, slot.secondOn != 0};
  double* io[2] = {&first, &second};
  if (IsDirectForm(slot)) {
    const int sections = std::min(count, kMaxDirectSections);
    if (slot.rampLeft > 0) {
      slot.rampLeft -= 1;
      for (int s = 0; s < sections; ++s)
        StepBiquad(slot.biquad[s], slot.biquadStep[s], slot.biquadTarget[s], slot.rampLeft == 0);
    }
    for (int s = 0; s < sections; ++s) {
      const BiquadLane<double> w = Widen<OneLane>(slot.biquad[s]);
      DirectFormState& h = slot.dfState[s];
      for (int c = 0; c < 2; ++c) {
        if (on[c]) *io[c] = DirectTick(w, h.x1[c], h.x2[c], h.y1[c], h.y2[c], *io[c]);
      }
    }
    return;
  }
  if (slot.rampLeft > 0) {
    slot.rampLeft -= 1;
    for (int s = 0; s < count; ++s)
      StepSvf(slot.svf[s], slot.svfStep[s], slot.svfTarget[s], slot.rampLeft == 0);
  }
  const bool upkeep = slot.directCapable != 0;
  for (int s = 0; s < count; ++s) {
    const SvfLane<double> d = Widen<OneLane>(DeriveSvfValues(slot.svf[s]));
    DirectFormState& h = slot.dfState[s < kMaxDirectSections ? s : 0];
    for (int c = 0; c < 2; ++c) {
      if (!on[c]) continue;
      const double x = *io[c];
      const double y = SvfTick(d, slot.svfState[c][s][0], slot.svfState[c][s][1], x);
      if (upkeep) {
        h.x2[c] = h.x1[c];
        h.x1[c] = x;
        h.y2[c] = h.y1[c];
        h.y1[c] = y;
      }
      *io[c] = y;
    }
  }
  if (upkeep) {
    slot.settledSamples =
        slot.rampLeft > 0 ? 0 : std::min<int32_t>(slot.settledSamples + 1, kFrameCountCeiling);
  }
}

namespace {

KESTIN_KERNEL void CascadeBody(FilterSlot& slot, double* first, double* second, int n) {
  if (n <= 0 || slot.sections <= 0) return;
  const bool on0 = slot.firstOn != 0;
  const bool on1 = slot.secondOn != 0;
  if (!on0 && !on1) return;
  const int r = std::min(n, std::max(0, slot.rampLeft));

  if (IsDirectForm(slot)) {
    const int sections = std::min<int>(slot.sections, kMaxDirectSections);
    if (on0 && on1) {
      if (r > 0 && sections > 0) DirectRamp(slot, sections, first, second, r);
      if (r < n) {
        ChainedBiquad entries[kMaxDirectSections];
        for (int s = 0; s < sections; ++s) entries[s] = {&slot.biquad[s], &slot.dfState[s]};
        ChainedFrom(entries, sections, first, second, r, n);
      }
    } else {
      const OneLane lanes = on0 ? OneLane{first, 0} : OneLane{second, 1};
      for (int s = 0; s < sections; ++s) DirectSectionKernel(slot, s, lanes, r, n);
    }
    slot.rampLeft -= r;
    return;
  }

  if (on0 && on1)
    SvfFormCascade(slot, BothLanes{first, second}, n, r);
  else
    SvfFormCascade(slot, on0 ? OneLane{first, 0} : OneLane{second, 1}, n, r);
  slot.rampLeft -= r;
  if (slot.directCapable) UpdateSettledCount(slot, n, r);
}

KESTIN_KERNEL void ChainedBody(const ChainedBiquad* entries, int count, double* left, double* right,
                               int n) {
  if (count <= 0 || n <= 0) return;
  ChainedFrom(entries, count, left, right, 0, n);
}

#ifdef KESTIN_VEX_KERNELS
// The same kernels compiled for the three-operand VEX encoding: the same IEEE operations in the
// same order (AVX brings no fused multiply-add), so the results are bit-identical; the kernels
// only lose the register copies that the two-operand SSE2 forms need, which bound their speed.
#if defined(__clang__)
#define KESTIN_VEX_TARGET __attribute__((target("avx")))
#else
// 128-bit vectors only: no wider stack slots (whose alignment Win64 GCC does not ensure).
#define KESTIN_VEX_TARGET __attribute__((target("avx,prefer-vector-width=128")))
#endif
KESTIN_VEX_TARGET void CascadeVex(FilterSlot& slot, double* first, double* second, int n) {
  CascadeBody(slot, first, second, n);
}

KESTIN_VEX_TARGET void ChainedVex(const ChainedBiquad* entries, int count, double* left,
                                  double* right, int n) {
  ChainedBody(entries, count, left, right, n);
}

bool DetectVex() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}

// Set during static initialisation; any call before that takes the SSE2 path, also exact.
const bool gHasVex = DetectVex();
std::atomic<bool> gUseVex{gHasVex};
#endif

}  // namespace

bool SelectVexKernels(bool on) {
#ifdef KESTIN_VEX_KERNELS
  gUseVex.store(on && gHasVex, std::memory_order_relaxed);
  return on && gHasVex;
#else
  (void)on;
  return false;
#endif
}

bool VexKernelsSelected() {
#ifdef KESTIN_VEX_KERNELS
  return gUseVex.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

void ProcessFilterSlot(FilterSlot& slot, double* first, double* second, int n) {
#ifdef KESTIN_VEX_KERNELS
  // One-channel slots keep SSE2: in AVX mode GCC copies scalar doubles with a merging vmovsd,
  // which lengthens the scalar kernels' chains.
  if (slot.firstOn && slot.secondOn && gUseVex.load(std::memory_order_relaxed)) {
    CascadeVex(slot, first, second, n);
    return;
  }
#endif
  CascadeBody(slot, first, second, n);
}

void ProcessChainedBiquads(const ChainedBiquad* entries, int count, double* left, double* right,
                           int n) {
#ifdef KESTIN_VEX_KERNELS
  if (gUseVex.load(std::memory_order_relaxed)) {
    ChainedVex(entries, count, left, right, n);
    return;
  }
#endif
  ChainedBody(entries, count, left, right, n);
}

}  // namespace kestin
