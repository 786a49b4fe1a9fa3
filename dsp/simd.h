#pragma once
// Double vectors for the block kernels: Pair (two lanes, SSE2 or plain doubles) and, in the VEX
// builds, Quad (four lanes, AVX). Every operation is one IEEE operation per lane, never fused,
// so a kernel written once over these types gives the same bits in every build.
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
#endif

namespace kestin::simd {

// Two doubles, lane 0 the first (left) and lane 1 the second.
#ifdef KESTIN_SIMD_SSE2
struct Pair {
  __m128d v;
};
inline Pair Splat(double a) {
  return {_mm_set1_pd(a)};
}
inline Pair Zero2() {
  return {_mm_setzero_pd()};
}
inline Pair MakePair(double a, double b) {
  return {_mm_set_pd(b, a)};
}
inline Pair LoadPair(const double* p) {
  return {_mm_loadu_pd(p)};
}
// 16-byte aligned p.
inline Pair LoadAligned(const double* p) {
  return {_mm_load_pd(p)};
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
// Lane 0 plus lane 1.
inline double SumLanes(Pair x) {
  return _mm_cvtsd_f64(_mm_add_sd(x.v, _mm_unpackhi_pd(x.v, x.v)));
}
#else
struct Pair {
  double a, b;
};
inline Pair Splat(double a) {
  return {a, a};
}
inline Pair Zero2() {
  return {0.0, 0.0};
}
inline Pair MakePair(double a, double b) {
  return {a, b};
}
inline Pair LoadPair(const double* p) {
  return {p[0], p[1]};
}
inline Pair LoadAligned(const double* p) {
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
inline double SumLanes(Pair x) {
  return x.a + x.b;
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
#endif

}  // namespace kestin::simd
