#pragma once
// Double vectors for the block kernels: Pair (two lanes, SSE2 or plain doubles) and, in the VEX
// builds, Quad (four lanes, AVX). Every operation is one IEEE operation per lane, never fused,
// so a kernel written once over these types gives the same bits in every build; only FusedPair
// (the FMA build's pair) rounds its MulAdd and NegMulAdd once.
// Header only, any thread; nothing here allocates.
//
// KESTIN_SIMD_SSE2: Pair is an SSE2 register. KESTIN_SIMD_VEX: the compiler can also build
// functions for the VEX encoding (GCC and Clang on x86 without -mavx); dsp/kernel_isa.h says
// whether those run.

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTIN_SIMD_SSE2 1
#endif

#if defined(KESTIN_SIMD_SSE2) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX__)
#include <immintrin.h>
#define KESTIN_SIMD_VEX 1
#endif

// Kernels are inlined into each entry point, so that each entry's build covers all of them.
#if defined(__GNUC__) || defined(__clang__)
#define KESTIN_KERNEL [[gnu::always_inline]] inline
#else
#define KESTIN_KERNEL inline
#endif

#ifdef KESTIN_SIMD_VEX
// An entry point built for the VEX encoding with 128-bit vectors only: no wider stack slots,
// whose alignment Win64 GCC does not ensure.
#if defined(__clang__)
#define KESTIN_VEX_TARGET __attribute__((target("avx")))
#else
#define KESTIN_VEX_TARGET __attribute__((target("avx,prefer-vector-width=128")))
#endif
// Entry points and helpers that hold Quads (in registers only, for the same reason).
#define KESTIN_VEX_WIDE_TARGET __attribute__((target("avx")))
#define KESTIN_VEX_WIDE_INLINE [[gnu::always_inline]] inline __attribute__((target("avx")))
// The FMA builds (AVX2 + FMA, picked at run time unless turned off): fused multiply-adds round
// once, so their samples differ from the SSE2 build's in the last bits (within 1e-12 relative).
#if defined(__clang__)
#define KESTIN_FMA_TARGET __attribute__((target("avx2,fma")))
#else
#define KESTIN_FMA_TARGET __attribute__((target("avx2,fma,prefer-vector-width=128")))
#endif
#define KESTIN_FMA_WIDE_TARGET __attribute__((target("avx2,fma")))
#endif

namespace kestin::simd {

// Two doubles, lane 0 the first (left) and lane 1 the second. Fused selects the FMA build's
// MulAdd and NegMulAdd (one rounding); every other operation is the same in both.
#ifdef KESTIN_SIMD_SSE2
template <bool Fused>
struct PairOf {
  __m128d v;
  static PairOf Splat(double a) { return {_mm_set1_pd(a)}; }
  static PairOf Zero() { return {_mm_setzero_pd()}; }
  static PairOf Make(double a, double b) { return {_mm_set_pd(b, a)}; }
  static PairOf Load(const double* p) { return {_mm_loadu_pd(p)}; }
  static PairOf LoadAligned(const double* p) { return {_mm_load_pd(p)}; }  // 16-byte aligned
  static PairOf LoadSplit(const double* a, const double* b) {
    return {_mm_loadh_pd(_mm_load_sd(a), b)};
  }
  template <bool G>
  static PairOf From(PairOf<G> x) {
    return {x.v};
  }
};
template <bool F>
inline void StorePair(double* p, PairOf<F> x) {
  _mm_storeu_pd(p, x.v);
}
template <bool F>
inline void StoreSplit(double* a, double* b, PairOf<F> x) {
  _mm_storel_pd(a, x.v);
  _mm_storeh_pd(b, x.v);
}
template <bool F>
inline PairOf<F> operator+(PairOf<F> a, PairOf<F> b) {
  return {_mm_add_pd(a.v, b.v)};
}
template <bool F>
inline PairOf<F> operator-(PairOf<F> a, PairOf<F> b) {
  return {_mm_sub_pd(a.v, b.v)};
}
template <bool F>
inline PairOf<F> operator*(PairOf<F> a, PairOf<F> b) {
  return {_mm_mul_pd(a.v, b.v)};
}
template <bool F>
inline PairOf<F> operator/(PairOf<F> a, PairOf<F> b) {
  return {_mm_div_pd(a.v, b.v)};
}
// Both lanes set to lane 0, or to lane 1, of x.
template <bool F>
inline PairOf<F> SplatLow(PairOf<F> x) {
  return {_mm_unpacklo_pd(x.v, x.v)};
}
template <bool F>
inline PairOf<F> SplatHigh(PairOf<F> x) {
  return {_mm_unpackhi_pd(x.v, x.v)};
}
template <bool F>
inline double First(PairOf<F> x) {
  return _mm_cvtsd_f64(x.v);
}
// Lane 0 plus lane 1.
template <bool F>
inline double SumLanes(PairOf<F> x) {
  return _mm_cvtsd_f64(_mm_add_sd(x.v, _mm_unpackhi_pd(x.v, x.v)));
}
#else
template <bool Fused>
struct PairOf {
  double a, b;
  static PairOf Splat(double x) { return {x, x}; }
  static PairOf Zero() { return {0.0, 0.0}; }
  static PairOf Make(double x, double y) { return {x, y}; }
  static PairOf Load(const double* p) { return {p[0], p[1]}; }
  static PairOf LoadAligned(const double* p) { return {p[0], p[1]}; }
  static PairOf LoadSplit(const double* x, const double* y) { return {*x, *y}; }
  template <bool G>
  static PairOf From(PairOf<G> x) {
    return {x.a, x.b};
  }
};
template <bool F>
inline void StorePair(double* p, PairOf<F> x) {
  p[0] = x.a;
  p[1] = x.b;
}
template <bool F>
inline void StoreSplit(double* a, double* b, PairOf<F> x) {
  *a = x.a;
  *b = x.b;
}
template <bool F>
inline PairOf<F> operator+(PairOf<F> x, PairOf<F> y) {
  return {x.a + y.a, x.b + y.b};
}
template <bool F>
inline PairOf<F> operator-(PairOf<F> x, PairOf<F> y) {
  return {x.a - y.a, x.b - y.b};
}
template <bool F>
inline PairOf<F> operator*(PairOf<F> x, PairOf<F> y) {
  return {x.a * y.a, x.b * y.b};
}
template <bool F>
inline PairOf<F> operator/(PairOf<F> x, PairOf<F> y) {
  return {x.a / y.a, x.b / y.b};
}
template <bool F>
inline PairOf<F> SplatLow(PairOf<F> x) {
  return {x.a, x.a};
}
template <bool F>
inline PairOf<F> SplatHigh(PairOf<F> x) {
  return {x.b, x.b};
}
template <bool F>
inline double First(PairOf<F> x) {
  return x.a;
}
template <bool F>
inline double SumLanes(PairOf<F> x) {
  return x.a + x.b;
}
#endif

using Pair = PairOf<false>;

inline Pair Splat(double a) {
  return Pair::Splat(a);
}
inline Pair Zero2() {
  return Pair::Zero();
}
inline Pair MakePair(double a, double b) {
  return Pair::Make(a, b);
}
inline Pair LoadPair(const double* p) {
  return Pair::Load(p);
}
inline Pair LoadAligned(const double* p) {
  return Pair::LoadAligned(p);
}
inline Pair LoadSplit(const double* a, const double* b) {
  return Pair::LoadSplit(a, b);
}

// a * b + c and c - a * b, each operation rounded (the dsp library builds with
// -ffp-contract=off, so the compiler fuses nothing of its own).
inline double MulAdd(double a, double b, double c) {
  return a * b + c;
}
inline double NegMulAdd(double a, double b, double c) {
  return c - a * b;
}
inline Pair MulAdd(Pair a, Pair b, Pair c) {
  return a * b + c;
}
inline Pair NegMulAdd(Pair a, Pair b, Pair c) {
  return c - a * b;
}

#ifdef KESTIN_SIMD_VEX
// The same rounded once, for kernels built with KESTIN_FMA_TARGET only. Written as the
// instruction itself: an intrinsic would need every function it is inlined through (the
// kernel templates) to carry the FMA target as well.
using FusedPair = PairOf<true>;
inline FusedPair MulAdd(FusedPair a, FusedPair b, FusedPair c) {
  __m128d r = c.v;
  __asm__("vfmadd231pd %2, %1, %0" : "+x"(r) : "x"(a.v), "x"(b.v));
  return {r};
}
inline FusedPair NegMulAdd(FusedPair a, FusedPair b, FusedPair c) {
  __m128d r = c.v;
  __asm__("vfnmadd231pd %2, %1, %0" : "+x"(r) : "x"(a.v), "x"(b.v));
  return {r};
}
#endif

#ifdef KESTIN_SIMD_VEX
// Four doubles in one 256-bit register; only functions built for AVX may hold one.
struct Quad {
  __m256d v;
};
KESTIN_VEX_WIDE_INLINE Quad Zero4() {
  return {_mm256_setzero_pd()};
}
KESTIN_VEX_WIDE_INLINE Quad LoadQuad(const double* p) {
  return {_mm256_loadu_pd(p)};
}
// A loaded vector kept in its register: without this the compiler folds each use into a load
// of its own, which doubles the loads of loops that loads bound.
KESTIN_VEX_WIDE_INLINE Quad LoadHeld(const double* p) {
  __m256d v = _mm256_loadu_pd(p);
  __asm__("" : "+x"(v));
  return {v};
}
KESTIN_VEX_WIDE_INLINE Quad operator+(Quad a, Quad b) {
  return {_mm256_add_pd(a.v, b.v)};
}
KESTIN_VEX_WIDE_INLINE Quad operator*(Quad a, Quad b) {
  return {_mm256_mul_pd(a.v, b.v)};
}
// Lanes 0-1 and 2-3.
KESTIN_VEX_WIDE_INLINE Pair LowPair(Quad x) {
  return {_mm256_castpd256_pd128(x.v)};
}
KESTIN_VEX_WIDE_INLINE Pair HighPair(Quad x) {
  return {_mm256_extractf128_pd(x.v, 1)};
}
// a * b + c rounded once, for functions built with KESTIN_FMA_WIDE_TARGET only (the
// instruction itself, as for FusedPair).
KESTIN_VEX_WIDE_INLINE Quad FusedMulAdd(Quad a, Quad b, Quad c) {
  __m256d r = c.v;
  __asm__("vfmadd231pd %2, %1, %0" : "+x"(r) : "x"(a.v), "x"(b.v));
  return {r};
}
#endif

}  // namespace kestin::simd
