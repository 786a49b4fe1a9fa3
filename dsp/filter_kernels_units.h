#pragma once
// Steady chains of SVF and first-order sections, of one slot or of several consecutive slots:
// the sections are cut into groups of at most four (at most three SVF sections, whose states
// fill the registers), and each group runs as one pass over the samples, each sample through
// its sections in order. A group's kinds are a compile-time pattern, so that every pass is a
// straight loop. Section by section the same operations in the same order whatever the
// grouping, so results do not depend on how the chain is cut. Included by the kernels' entry
// points only. Audio thread; nothing here allocates.
#include "dsp/kernel_lanes.h"

namespace kestin::kernels {

// The kinds of section: SVF, first order, and the first-order all-pass (b1 = 1, a1 = b0), which
// needs one multiply.
inline constexpr int kUnitSvf = 0;
inline constexpr int kUnitFirstOrder = 1;
inline constexpr int kUnitAllPass = 2;
inline constexpr int kMaxUnitsPerGroup = 4;
inline constexpr int kMaxSvfPerGroup = 3;

template <typename T>
struct FirstOrderLane {
  T b0, b1, a1;
};

template <typename L>
FirstOrderLane<typename L::T> Widen(const FirstOrderCoefficients& c) {
  return {L::Coef(c.b0), L::Coef(c.b1), L::Coef(c.a1)};
}

inline bool IsAllPass(const FirstOrderCoefficients& c) {
  return c.b1 == 1.0 && c.b0 == c.a1;
}

// Older terms first, the recursion through y1 last (one multiply and one subtraction long).
template <typename T>
inline T FirstOrderTick(const FirstOrderLane<T>& c, T& x1, T& y1, T x) {
  const T y = NegMulAdd(c.a1, y1, MulAdd(c.b0, x, c.b1 * x1));
  x1 = x;
  y1 = y;
  return y;
}

// a (x - y1) + x1: the same all-pass in one multiply.
template <typename T>
inline T AllPassTick(const FirstOrderLane<T>& c, T& x1, T& y1, T x) {
  const T y = MulAdd(c.a1, x - y1, x1);
  x1 = x;
  y1 = y;
  return y;
}

// One section of a steady chain and where its state lives, per channel: {ic1, ic2} of an SVF
// section, {x1, y1} of a first-order one.
struct SteadyUnit {
  int kind = kUnitSvf;
  const SvfDerived* svf = nullptr;
  const FirstOrderCoefficients* firstOrder = nullptr;
  double* state[2] = {nullptr, nullptr};
};

constexpr int UnitKindOf(int pattern, int g) {
  for (int i = 0; i < g; ++i) pattern /= 3;
  return pattern % 3;
}

constexpr int PatternCount(int units) {
  int n = 1;
  for (int i = 0; i < units; ++i) n *= 3;
  return n;
}

}  // namespace kestin::kernels

#include "dsp/filter_kernels_wide.h"

namespace kestin::kernels {

// One unit of a kind.
template <int Kind, typename T>
KESTIN_KERNEL T TickUnit(const SvfLane<T>& d, const FirstOrderLane<T>& f, T& s1, T& s2, T x) {
  if constexpr (Kind == kUnitSvf)
    return SvfTick(d, s1, s2, x);
  else if constexpr (Kind == kUnitFirstOrder)
    return FirstOrderTick(f, s1, s2, x);
  else
    return AllPassTick(f, s1, s2, x);
}

template <typename L, int Count, int Pattern>
KESTIN_KERNEL void UnitGroup(const SteadyUnit* u, const L& lanes, int from, int n) {
  using T = typename L::T;
  SvfLane<T> d[Count] = {};  // every lane is set below; zeroed so that every compiler sees it
  FirstOrderLane<T> f[Count] = {};
  // The states as plain locals (not an array), so that they stay in registers.
  T a1 = T{}, a2 = T{}, b1 = T{}, b2 = T{}, c1 = T{}, c2 = T{}, e1 = T{}, e2 = T{};
  T* s1[4] = {&a1, &b1, &c1, &e1};
  T* s2[4] = {&a2, &b2, &c2, &e2};
  for (int g = 0; g < Count; ++g) {
    // Both filled, so that the compiler sees every lane set whichever the kind.
    d[g] = UnitKindOf(Pattern, g) == kUnitSvf ? Widen<L>(*u[g].svf) : SvfLane<T>{};
    f[g] = UnitKindOf(Pattern, g) != kUnitSvf ? Widen<L>(*u[g].firstOrder) : FirstOrderLane<T>{};
    *s1[g] = lanes.LoadState(&u[g].state[0][0], &u[g].state[1][0]);
    *s2[g] = lanes.LoadState(&u[g].state[0][1], &u[g].state[1][1]);
  }
  for (int j = from; j < n; ++j) {
    // The SVF coefficients are read from memory at every sample (as operands of the
    // multiplies), so that the registers hold the states: with four sections the compiler
    // would otherwise keep the coefficients and spill states, which lengthens the recursions.
    const SvfLane<T>* held = d;
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+r"(held));
#endif
    T x = lanes.Get(j);
    x = TickUnit<UnitKindOf(Pattern, 0)>(held[0], f[0], a1, a2, x);
    if constexpr (Count > 1) x = TickUnit<UnitKindOf(Pattern, 1)>(held[1], f[1], b1, b2, x);
    if constexpr (Count > 2) x = TickUnit<UnitKindOf(Pattern, 2)>(held[2], f[2], c1, c2, x);
    if constexpr (Count > 3) x = TickUnit<UnitKindOf(Pattern, 3)>(held[3], f[3], e1, e2, x);
    lanes.Put(j, x);
  }
  for (int g = 0; g < Count; ++g) {
    lanes.StoreState(&u[g].state[0][0], &u[g].state[1][0], *s1[g]);
    lanes.StoreState(&u[g].state[0][1], &u[g].state[1][1], *s2[g]);
  }
}

// Where a group's pass is built: each group is a function of its own (inlined into one entry
// point, the hundred-odd patterns would outgrow the compiler's inlining budget for the ticks),
// built for the entry point's instruction set.
struct BaselineBuild {
  static constexpr bool kWidePairs = false;  // two groups of the same kinds in four lanes
  template <typename L, int Count, int Pattern>
  static void Group(const SteadyUnit* u, const L& lanes, int from, int n) {
    UnitGroup<L, Count, Pattern>(u, lanes, from, n);
  }
};
#ifdef KESTIN_SIMD_VEX
struct VexBuild {
  static constexpr bool kWidePairs = false;
  template <typename L, int Count, int Pattern>
  KESTIN_VEX_TARGET static void Group(const SteadyUnit* u, const L& lanes, int from, int n) {
    UnitGroup<L, Count, Pattern>(u, lanes, from, n);
  }
};
struct FmaBuild {
  static constexpr bool kWidePairs = true;
  template <typename L, int Count, int Pattern>
  KESTIN_FMA_TARGET static void Group(const SteadyUnit* u, const L& lanes, int from, int n) {
    UnitGroup<L, Count, Pattern>(u, lanes, from, n);
  }
};
#endif

template <typename B, typename L, int Count, int P = 0>
KESTIN_KERNEL void RunUnitGroup(int pattern, const SteadyUnit* u, const L& lanes, int from, int n) {
  if constexpr (P < PatternCount(Count)) {
    if (pattern == P) {
      B::template Group<L, Count, P>(u, lanes, from, n);
      return;
    }
    RunUnitGroup<B, L, Count, P + 1>(pattern, u, lanes, from, n);
  }
}

// The group that starts at unit i: its size and its kinds' pattern.
KESTIN_KERNEL int NextGroup(const SteadyUnit* units, int count, int i, int& pattern) {
  int size = 0, svf = 0, weight = 1;
  pattern = 0;
  while (i + size < count && size < kMaxUnitsPerGroup) {
    const int kind = units[i + size].kind;
    if (kind == kUnitSvf && svf == kMaxSvfPerGroup) break;
    svf += kind == kUnitSvf ? 1 : 0;
    pattern += kind * weight;
    weight *= 3;
    ++size;
  }
  return size;
}

#ifdef KESTIN_SIMD_VEX
template <int Count, int P = 0>
KESTIN_KERNEL void RunWideGroupPair(int pattern, const SteadyUnit* a, const SteadyUnit* b,
                                    double* left, double* right, int from, int n) {
  if constexpr (P < PatternCount(Count)) {
    if (pattern == P) {
      WideGroupPair<Count, P>(a, b, left, right, from, n);
      return;
    }
    RunWideGroupPair<Count, P + 1>(pattern, a, b, left, right, from, n);
  }
}
#endif

// Samples [from, n) through the units in order, in groups.
template <typename B, typename L>
KESTIN_KERNEL void RunSteadyUnits(const SteadyUnit* units, int count, const L& lanes, int from,
                                  int n) {
  if (from >= n) return;
  int i = 0;
  while (i < count) {
    int pattern = 0;
    const int size = NextGroup(units, count, i, pattern);
#ifdef KESTIN_SIMD_VEX
    if constexpr (B::kWidePairs && kBothLanes<L>) {
      int nextPattern = 0;
      if (n - from >= 2 * kWideSkew && NextGroup(units, count, i + size, nextPattern) == size &&
          nextPattern == pattern) {
        const SteadyUnit* a = units + i;
        const SteadyUnit* b = units + i + size;
        switch (size) {
          case 1:
            RunWideGroupPair<1>(pattern, a, b, lanes.first, lanes.second, from, n);
            break;
          case 2:
            RunWideGroupPair<2>(pattern, a, b, lanes.first, lanes.second, from, n);
            break;
          case 3:
            RunWideGroupPair<3>(pattern, a, b, lanes.first, lanes.second, from, n);
            break;
          default:
            RunWideGroupPair<4>(pattern, a, b, lanes.first, lanes.second, from, n);
            break;
        }
        i += 2 * size;
        continue;
      }
    }
#endif
    switch (size) {
      case 1:
        RunUnitGroup<B, L, 1>(pattern, units + i, lanes, from, n);
        break;
      case 2:
        RunUnitGroup<B, L, 2>(pattern, units + i, lanes, from, n);
        break;
      case 3:
        RunUnitGroup<B, L, 3>(pattern, units + i, lanes, from, n);
        break;
      default:
        RunUnitGroup<B, L, 4>(pattern, units + i, lanes, from, n);
        break;
    }
    i += size;
  }
}

}  // namespace kestin::kernels
