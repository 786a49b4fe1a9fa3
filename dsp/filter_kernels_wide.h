#pragma once
// Two neighbouring steady groups of the same kinds (filter_kernels_units.h) in one pass of
// four-lane vectors, for the AVX2 + FMA build: lanes 0-1 run the upstream group on sample j,
// lanes 2-3 the downstream group on sample j - 1, whose input the upstream group produced one
// step before. Lane by lane the operations of the two-lane FMA kernels in the same order, so the
// samples and states are the same bits; the first and the last step run one group only (the
// other's lanes keep their states). Included by the kernels' entry points only. Audio thread;
// nothing here allocates.

#ifdef KESTIN_SIMD_VEX

#define KESTIN_WIDE_FMA_INLINE [[gnu::always_inline]] inline __attribute__((target("avx2,fma")))

namespace kestin::kernels {

// Samples between the two groups' lanes.
inline constexpr int kWideSkew = 8;

struct WideSvf {
  __m256d c0, c1, c2, s11, b1, b2;
};
struct WideFirstOrder {
  __m256d b0, b1, a1;
};

KESTIN_WIDE_FMA_INLINE __m256d Spread2(double upstream, double downstream) {
  return _mm256_setr_pd(upstream, upstream, downstream, downstream);
}

// The two groups' states of one unit, upstream in lanes 0-1.
KESTIN_WIDE_FMA_INLINE __m256d LoadWideState(const SteadyUnit& a, const SteadyUnit& b, int k) {
  return _mm256_setr_pd(a.state[0][k], a.state[1][k], b.state[0][k], b.state[1][k]);
}

KESTIN_WIDE_FMA_INLINE void StoreWideState(const SteadyUnit& a, const SteadyUnit& b, int k,
                                           __m256d v) {
  double w[4];
  _mm256_storeu_pd(w, v);
  a.state[0][k] = w[0];
  a.state[1][k] = w[1];
  b.state[0][k] = w[2];
  b.state[1][k] = w[3];
}

// SvfTick, FirstOrderTick and AllPassTick of kernel_lanes.h / filter_kernels_units.h over
// FusedPair, written for four lanes.
template <int Kind>
KESTIN_WIDE_FMA_INLINE __m256d WideTick(const WideSvf& d, const WideFirstOrder& f, __m256d& s1,
                                        __m256d& s2, __m256d x) {
  if constexpr (Kind == kUnitSvf) {
    const __m256d v = _mm256_sub_pd(x, s2);
    const __m256d y = _mm256_fmadd_pd(d.c2, s2, _mm256_fmadd_pd(d.c1, s1, _mm256_mul_pd(d.c0, x)));
    const __m256d n1 = _mm256_fmadd_pd(d.b1, v, _mm256_mul_pd(d.s11, s1));
    const __m256d n2 = _mm256_fmadd_pd(d.b2, v, _mm256_fmadd_pd(d.b1, s1, s2));
    s1 = n1;
    s2 = n2;
    return y;
  } else if constexpr (Kind == kUnitFirstOrder) {
    const __m256d y = _mm256_fnmadd_pd(f.a1, s2, _mm256_fmadd_pd(f.b0, x, _mm256_mul_pd(f.b1, s1)));
    s1 = x;
    s2 = y;
    return y;
  } else {
    const __m256d y = _mm256_fmadd_pd(f.a1, _mm256_sub_pd(x, s2), s1);
    s1 = x;
    s2 = y;
    return y;
  }
}

// Samples [from, n) of both channels through group a (units a[0..Count)) and then group b.
// The coefficients are read from memory at every step (operands of the multiplies) and the
// states held in plain locals, so that the registers hold the states (as in UnitGroup).
template <int Pattern, int Count>
KESTIN_WIDE_FMA_INLINE __m256d WideStep(const WideSvf* d, const WideFirstOrder* f, __m256d& a1,
                                        __m256d& a2, __m256d& b1, __m256d& b2, __m256d& c1,
                                        __m256d& c2, __m256d& e1, __m256d& e2, __m256d x) {
  const WideSvf* held = d;
  __asm__("" : "+r"(held));
  x = WideTick<UnitKindOf(Pattern, 0)>(held[0], f[0], a1, a2, x);
  if constexpr (Count > 1) x = WideTick<UnitKindOf(Pattern, 1)>(held[1], f[1], b1, b2, x);
  if constexpr (Count > 2) x = WideTick<UnitKindOf(Pattern, 2)>(held[2], f[2], c1, c2, x);
  if constexpr (Count > 3) x = WideTick<UnitKindOf(Pattern, 3)>(held[3], f[3], e1, e2, x);
  return x;
}

// Samples [from, n) of both channels through group a (units a[0..Count)) and then group b.
template <int Count, int Pattern>
__attribute__((target("avx2,fma"))) void WideGroupPair(const SteadyUnit* a, const SteadyUnit* b,
                                                       double* left, double* right, int from,
                                                       int n) {
  WideSvf d[Count] = {};  // every lane is set below; zeroed so that every compiler sees it
  WideFirstOrder f[Count] = {};
  const __m256d zero = _mm256_setzero_pd();
  __m256d a1 = zero, a2 = zero, b1 = zero, b2 = zero, c1 = zero, c2 = zero, e1 = zero, e2 = zero;
  __m256d* s1[4] = {&a1, &b1, &c1, &e1};
  __m256d* s2[4] = {&a2, &b2, &c2, &e2};
  for (int g = 0; g < Count; ++g) {
    if (UnitKindOf(Pattern, g) == kUnitSvf) {
      const SvfDerived& p = *a[g].svf;
      const SvfDerived& q = *b[g].svf;
      d[g] = {Spread2(p.c0, q.c0),   Spread2(p.c1, q.c1), Spread2(p.c2, q.c2),
              Spread2(p.s11, q.s11), Spread2(p.b1, q.b1), Spread2(p.b2, q.b2)};
      f[g] = {zero, zero, zero};
    } else {
      const FirstOrderCoefficients& p = *a[g].firstOrder;
      const FirstOrderCoefficients& q = *b[g].firstOrder;
      f[g] = {Spread2(p.b0, q.b0), Spread2(p.b1, q.b1), Spread2(p.a1, q.a1)};
      d[g] = {zero, zero, zero, zero, zero, zero};
    }
    *s1[g] = LoadWideState(a[g], b[g], 0);
    *s2[g] = LoadWideState(a[g], b[g], 1);
  }
  // Step j runs the upstream group on sample j and the downstream one on sample j - kWideSkew,
  // each writing its output back in place: the downstream lanes read what the upstream ones
  // wrote kWideSkew steps before, so that no step waits on the one before it. The first and
  // the last kWideSkew steps have one group's lanes idle, their states kept.
  // (No lambdas here: they would not carry the function's instruction set.)
  __m256d saved[2 * Count] = {};  // set before use; zeroed so that every compiler sees it
  for (int j = from; j < n + kWideSkew; ++j) {
    const bool upstream = j < n, downstream = j - kWideSkew >= from;
    const int ja = upstream ? j : n - 1, jb = downstream ? j - kWideSkew : from;
    if (!upstream || !downstream)
      for (int g = 0; g < Count; ++g) saved[2 * g] = *s1[g], saved[2 * g + 1] = *s2[g];
    const __m128d xa = _mm_loadh_pd(_mm_load_sd(left + ja), right + ja);
    const __m128d xb = _mm_loadh_pd(_mm_load_sd(left + jb), right + jb);
    const __m256d y =
        WideStep<Pattern, Count>(d, f, a1, a2, b1, b2, c1, c2, e1, e2,
                                 _mm256_insertf128_pd(_mm256_castpd128_pd256(xa), xb, 1));
    if (!upstream || !downstream) {
      for (int g = 0; g < Count; ++g) {
        if (!upstream) {
          *s1[g] = _mm256_blend_pd(*s1[g], saved[2 * g], 0x3);
          *s2[g] = _mm256_blend_pd(*s2[g], saved[2 * g + 1], 0x3);
        } else {
          *s1[g] = _mm256_blend_pd(*s1[g], saved[2 * g], 0xC);
          *s2[g] = _mm256_blend_pd(*s2[g], saved[2 * g + 1], 0xC);
        }
      }
    }
    if (upstream) {
      const __m128d out = _mm256_castpd256_pd128(y);
      _mm_storel_pd(left + j, out);
      _mm_storeh_pd(right + j, out);
    }
    if (downstream) {
      const __m128d out = _mm256_extractf128_pd(y, 1);
      _mm_storel_pd(left + j - kWideSkew, out);
      _mm_storeh_pd(right + j - kWideSkew, out);
    }
  }
  for (int g = 0; g < Count; ++g) {
    StoreWideState(a[g], b[g], 0, *s1[g]);
    StoreWideState(a[g], b[g], 1, *s2[g]);
  }
}

}  // namespace kestin::kernels

#endif
