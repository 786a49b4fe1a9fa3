#pragma once
// The arithmetic the block kernels share, written once over double or a simd pair in the same
// order, so that the one-channel, two-channel and per-sample paths give bit-identical results:
// where a kernel's samples and states live (lane policies), the SVF and direct-form ticks, and
// the coefficient steps of a ramp. Over simd::FusedPair the ticks' multiply-adds round once
// (the FMA build). Header only, audio thread; nothing here allocates.
#include <type_traits>

#include "dsp/filter_kernels.h"
#include "dsp/simd.h"

namespace kestin::kernels {

using simd::First;
using simd::MulAdd;
using simd::NegMulAdd;
using simd::Pair;
using simd::StorePair;
using simd::StoreSplit;

// Lane policies: where a kernel's samples and per-channel states live. P: simd::Pair, or
// simd::FusedPair in the FMA build.
template <typename P>
struct BothLanesOf {
  using T = P;
  double* first;
  double* second;
  static T Coef(double c) { return P::Splat(c); }
  T Get(int i) const { return P::LoadSplit(first + i, second + i); }
  void Put(int i, T v) const { StoreSplit(first + i, second + i, v); }
  static T LoadState(const double* s0, const double* s1) { return P::Make(*s0, *s1); }
  static void StoreState(double* s0, double* s1, T v) { StoreSplit(s0, s1, v); }
  static T LoadHistory(const double* pair) { return P::Load(pair); }
  static void StoreHistory(double* pair, T v) { StorePair(pair, v); }
};
using BothLanes = BothLanesOf<Pair>;

template <typename L>
inline constexpr bool kBothLanes = !std::is_same_v<typename L::T, double>;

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
  T c0, c1, c2, s11, b1, b2;
};

template <typename L>
SvfLane<typename L::T> Widen(const SvfDerived& d) {
  return {L::Coef(d.c0),  L::Coef(d.c1), L::Coef(d.c2),
          L::Coef(d.s11), L::Coef(d.b1), L::Coef(d.b2)};
}

// Seven multiplies: the state update's two matrix entries equal to b1 and the one equal to
// 1 - b2 are folded into v = x - ic2.
template <typename T>
inline T SvfTick(const SvfLane<T>& d, T& ic1, T& ic2, T x) {
  const T v = x - ic2;
  const T y = MulAdd(d.c2, ic2, MulAdd(d.c1, ic1, d.c0 * x));
  const T n1 = MulAdd(d.b1, v, d.s11 * ic1);
  const T n2 = MulAdd(d.b2, v, MulAdd(d.b1, ic1, ic2));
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
  const T y =
      NegMulAdd(c.a1, y1, MulAdd(c.b0, x, NegMulAdd(c.a2, y2, MulAdd(c.b1, x1, c.b2 * x2))));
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

KESTIN_KERNEL SvfDerived DeriveSvfValues(const SvfCoefficients& c) {
  const double a1 = 1.0 / (1.0 + c.g * (c.g + c.k));
  const double a2 = c.g * a1;
  const double a3 = c.g * a2;
  SvfDerived d;
  d.c0 = c.m0 + c.m1 * a2 + c.m2 * a3;
  d.c1 = c.m1 * a1 + c.m2 * a2;
  d.c2 = c.m2 - c.m1 * a2 - c.m2 * a3;
  d.s11 = 2.0 * a1 - 1.0;
  d.b1 = 2.0 * a2;
  d.b2 = 2.0 * a3;
  d.s22 = 1.0 - d.b2;
  return d;
}

}  // namespace kestin::kernels
