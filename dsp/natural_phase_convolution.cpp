#include "dsp/natural_phase_convolution.h"

#include <cstdint>

#include "dsp/mid_side.h"
#include "dsp/simd.h"

namespace kestin {
namespace {

using simd::LoadAligned;
using simd::Pair;

// Every build sums tap i of a dot product into lane i mod 8 (taps past the last multiple of
// eight into lanes 0 and 1), then adds the lanes as ((0,1) + (4,5)) + ((2,3) + (6,7)) and
// finally the two halves of that pair. No reassociation that could change with the compiler.
#ifdef KESTIN_SIMD_SSE2
inline double HorizontalSum(Pair a, Pair b, Pair c, Pair d) {
  return simd::SumLanes((a + c) + (b + d));
}

// Two dot products over 16-byte aligned data, in pairs of doubles.
inline void DotPair(const double* ka, const double* ha, const double* kb, const double* hb,
                    int count, double& ya, double& yb) {
  Pair a0 = simd::Zero2(), a1 = a0, a2 = a0, a3 = a0;
  Pair b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    a0 = a0 + LoadAligned(ka + i) * LoadAligned(ha + i);
    a1 = a1 + LoadAligned(ka + i + 2) * LoadAligned(ha + i + 2);
    a2 = a2 + LoadAligned(ka + i + 4) * LoadAligned(ha + i + 4);
    a3 = a3 + LoadAligned(ka + i + 6) * LoadAligned(ha + i + 6);
    b0 = b0 + LoadAligned(kb + i) * LoadAligned(hb + i);
    b1 = b1 + LoadAligned(kb + i + 2) * LoadAligned(hb + i + 2);
    b2 = b2 + LoadAligned(kb + i + 4) * LoadAligned(hb + i + 4);
    b3 = b3 + LoadAligned(kb + i + 6) * LoadAligned(hb + i + 6);
  }
  for (; i < count; i += 2) {
    a0 = a0 + LoadAligned(ka + i) * LoadAligned(ha + i);
    b0 = b0 + LoadAligned(kb + i) * LoadAligned(hb + i);
  }
  ya = HorizontalSum(a0, a1, a2, a3);
  yb = HorizontalSum(b0, b1, b2, b3);
}

// The same with one kernel for both histories: each kernel pair is loaded once.
inline void DotShared(const double* k, const double* ha, const double* hb, int count, double& ya,
                      double& yb) {
  Pair a0 = simd::Zero2(), a1 = a0, a2 = a0, a3 = a0;
  Pair b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const Pair k0 = LoadAligned(k + i), k1 = LoadAligned(k + i + 2);
    const Pair k2 = LoadAligned(k + i + 4), k3 = LoadAligned(k + i + 6);
    a0 = a0 + k0 * LoadAligned(ha + i);
    a1 = a1 + k1 * LoadAligned(ha + i + 2);
    a2 = a2 + k2 * LoadAligned(ha + i + 4);
    a3 = a3 + k3 * LoadAligned(ha + i + 6);
    b0 = b0 + k0 * LoadAligned(hb + i);
    b1 = b1 + k1 * LoadAligned(hb + i + 2);
    b2 = b2 + k2 * LoadAligned(hb + i + 4);
    b3 = b3 + k3 * LoadAligned(hb + i + 6);
  }
  for (; i < count; i += 2) {
    const Pair k0 = LoadAligned(k + i);
    a0 = a0 + k0 * LoadAligned(ha + i);
    b0 = b0 + k0 * LoadAligned(hb + i);
  }
  ya = HorizontalSum(a0, a1, a2, a3);
  yb = HorizontalSum(b0, b1, b2, b3);
}
#else
inline void DotPair(const double* ka, const double* ha, const double* kb, const double* hb,
                    int count, double& ya, double& yb) {
  double a[8] = {}, b[8] = {};
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    for (int j = 0; j < 8; ++j) {
      a[j] += ka[i + j] * ha[i + j];
      b[j] += kb[i + j] * hb[i + j];
    }
  }
  for (; i < count; i += 2) {
    a[0] += ka[i] * ha[i];
    a[1] += ka[i + 1] * ha[i + 1];
    b[0] += kb[i] * hb[i];
    b[1] += kb[i + 1] * hb[i + 1];
  }
  auto sum = [](const double* v) {
    const double even = (v[0] + v[4]) + (v[2] + v[6]);
    const double odd = (v[1] + v[5]) + (v[3] + v[7]);
    return even + odd;
  };
  ya = sum(a);
  yb = sum(b);
}

inline void DotShared(const double* k, const double* ha, const double* hb, int count, double& ya,
                      double& yb) {
  DotPair(k, ha, k, hb, count, ya, yb);
}
#endif

void ConvolveBaseline(const KernelSlot& k, int32_t mode, int count, const double* hl,
                      const double* hr, double& yl, double& yr) {
  switch (mode) {
    case kKernelLeftRight:
      DotPair(k.kernels[0], hl, k.kernels[1], hr, count, yl, yr);
      break;
    case kKernelMidSide: {
      double ml = 0.0, mr = 0.0, sl = 0.0, sr = 0.0;
      DotShared(k.kernels[0], hl, hr, count, ml, mr);
      DotShared(k.kernels[1], hl, hr, count, sl, sr);
      yl = ml + mr;
      yr = sl - sr;
      EncodeMidSide(yl, yr);
      break;
    }
    case kKernelMatrix: {
      double ll = 0.0, lr = 0.0, rl = 0.0, rr = 0.0;
      DotPair(k.kernels[0], hl, k.kernels[1], hr, count, ll, lr);
      DotPair(k.kernels[2], hl, k.kernels[3], hr, count, rl, rr);
      yl = ll + lr;
      yr = rl + rr;
      break;
    }
    default:
      DotShared(k.kernels[0], hl, hr, count, yl, yr);
      break;
  }
}

#ifdef KESTIN_SIMD_VEX
// 256-bit vectors: one vector holds lanes 0-3 of a dot product, a second lanes 4-7, so each
// lane sums the same taps in the same order as in the SSE2 build. All kernels of a slot run in
// one pass over the taps, so each history vector is loaded once per frame. Only registers hold
// the wide vectors (no stack slots, whose 32-byte alignment Win64 GCC does not ensure).
using simd::LoadHeld;
using simd::LoadQuad;
using simd::Quad;

struct Lanes {
  Quad low;   // lanes 0-3
  Quad high;  // lanes 4-7
};

KESTIN_VEX_WIDE_INLINE Lanes Zero() {
  return {simd::Zero4(), simd::Zero4()};
}

// F: the FMA build, whose taps add in with one rounding each (the same lanes and order).
template <bool F>
KESTIN_VEX_WIDE_INLINE void Add(Quad& acc, Quad k, Quad h) {
  if constexpr (F)
    acc = simd::FusedMulAdd(k, h, acc);
  else
    acc = acc + k * h;
}

template <bool F>
KESTIN_VEX_WIDE_INLINE void Accumulate(Lanes& a, const double* k, Quad h0, Quad h1) {
  Add<F>(a.low, LoadQuad(k), h0);
  Add<F>(a.high, LoadQuad(k + 4), h1);
}

// The taps from `from` on (fewer than eight) into lanes 0 and 1, then the lanes' sum.
KESTIN_VEX_WIDE_INLINE double Finish(const Lanes& a, const double* k, const double* h, int from,
                                     int count) {
  Pair a0 = simd::LowPair(a.low);
  const Pair a1 = simd::HighPair(a.low);
  const Pair a2 = simd::LowPair(a.high);
  const Pair a3 = simd::HighPair(a.high);
  for (int i = from; i < count; i += 2) a0 = a0 + LoadAligned(k + i) * LoadAligned(h + i);
  return simd::SumLanes((a0 + a2) + (a1 + a3));
}

// The loops below each load every kernel and history vector once per pass.

// Two kernels over two windows: out = {kx . ha, ky . ha, kx . hb, ky . hb}.
template <bool F>
KESTIN_VEX_WIDE_INLINE void TwoByTwo(const double* kx, const double* ky, const double* ha,
                                     const double* hb, int count, double out[4]) {
  Lanes xa = Zero(), ya = Zero(), xb = Zero(), yb = Zero();
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    {
      const Quad a = LoadHeld(ha + i), b = LoadHeld(hb + i), x = LoadHeld(kx + i),
                 y = LoadHeld(ky + i);
      Add<F>(xa.low, x, a);
      Add<F>(ya.low, y, a);
      Add<F>(xb.low, x, b);
      Add<F>(yb.low, y, b);
    }
    const Quad a = LoadHeld(ha + i + 4), b = LoadHeld(hb + i + 4);
    const Quad x = LoadHeld(kx + i + 4), y = LoadHeld(ky + i + 4);
    Add<F>(xa.high, x, a);
    Add<F>(ya.high, y, a);
    Add<F>(xb.high, x, b);
    Add<F>(yb.high, y, b);
  }
  out[0] = Finish(xa, kx, ha, body, count);
  out[1] = Finish(ya, ky, ha, body, count);
  out[2] = Finish(xb, kx, hb, body, count);
  out[3] = Finish(yb, ky, hb, body, count);
}

// One kernel over four windows: out[w] = k . h[w].
template <bool F>
KESTIN_VEX_WIDE_INLINE void OneByFour(const double* k, const double* const h[4], int count,
                                      double out[4]) {
  const double* h0 = h[0];
  const double* h1 = h[1];
  const double* h2 = h[2];
  const double* h3 = h[3];
  Lanes a0 = Zero(), a1 = Zero(), a2 = Zero(), a3 = Zero();
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    const Quad c0 = LoadHeld(k + i);
    Add<F>(a0.low, c0, LoadQuad(h0 + i));
    Add<F>(a1.low, c0, LoadQuad(h1 + i));
    Add<F>(a2.low, c0, LoadQuad(h2 + i));
    Add<F>(a3.low, c0, LoadQuad(h3 + i));
    const Quad c1 = LoadHeld(k + i + 4);
    Add<F>(a0.high, c1, LoadQuad(h0 + i + 4));
    Add<F>(a1.high, c1, LoadQuad(h1 + i + 4));
    Add<F>(a2.high, c1, LoadQuad(h2 + i + 4));
    Add<F>(a3.high, c1, LoadQuad(h3 + i + 4));
  }
  out[0] = Finish(a0, k, h0, body, count);
  out[1] = Finish(a1, k, h1, body, count);
  out[2] = Finish(a2, k, h2, body, count);
  out[3] = Finish(a3, k, h3, body, count);
}

// One kernel over two windows: ya = k . ha, yb = k . hb.
template <bool F>
KESTIN_VEX_WIDE_INLINE void OneByTwo(const double* k, const double* ha, const double* hb, int count,
                                     double& ya, double& yb) {
  Lanes a = Zero(), b = Zero();
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    const Quad c0 = LoadHeld(k + i), c1 = LoadHeld(k + i + 4);
    Add<F>(a.low, c0, LoadQuad(ha + i));
    Add<F>(a.high, c1, LoadQuad(ha + i + 4));
    Add<F>(b.low, c0, LoadQuad(hb + i));
    Add<F>(b.high, c1, LoadQuad(hb + i + 4));
  }
  ya = Finish(a, k, ha, body, count);
  yb = Finish(b, k, hb, body, count);
}

// Two kernels each over its own window: ya = ka . ha, yb = kb . hb.
template <bool F>
KESTIN_VEX_WIDE_INLINE void TwoByOne(const double* ka, const double* ha, const double* kb,
                                     const double* hb, int count, double& ya, double& yb) {
  Lanes a = Zero(), b = Zero();
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    Accumulate<F>(a, ka + i, LoadQuad(ha + i), LoadQuad(ha + i + 4));
    Accumulate<F>(b, kb + i, LoadQuad(hb + i), LoadQuad(hb + i + 4));
  }
  ya = Finish(a, ka, ha, body, count);
  yb = Finish(b, kb, hb, body, count);
}

// The full matrix for one frame: {k0 . hl, k1 . hr, k2 . hl, k3 . hr}.
template <bool F>
KESTIN_VEX_WIDE_INLINE void MatrixFrame(const KernelSlot& slot, const double* hl, const double* hr,
                                        int count, double out[4]) {
  const double* k0 = slot.kernels[0];
  const double* k1 = slot.kernels[1];
  const double* k2 = slot.kernels[2];
  const double* k3 = slot.kernels[3];
  Lanes ll = Zero(), lr = Zero(), rl = Zero(), rr = Zero();
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    {
      const Quad l = LoadHeld(hl + i), r = LoadHeld(hr + i);
      Add<F>(ll.low, LoadQuad(k0 + i), l);
      Add<F>(lr.low, LoadQuad(k1 + i), r);
      Add<F>(rl.low, LoadQuad(k2 + i), l);
      Add<F>(rr.low, LoadQuad(k3 + i), r);
    }
    const Quad l = LoadHeld(hl + i + 4), r = LoadHeld(hr + i + 4);
    Add<F>(ll.high, LoadQuad(k0 + i + 4), l);
    Add<F>(lr.high, LoadQuad(k1 + i + 4), r);
    Add<F>(rl.high, LoadQuad(k2 + i + 4), l);
    Add<F>(rr.high, LoadQuad(k3 + i + 4), r);
  }
  out[0] = Finish(ll, k0, hl, body, count);
  out[1] = Finish(lr, k1, hr, body, count);
  out[2] = Finish(rl, k2, hl, body, count);
  out[3] = Finish(rr, k3, hr, body, count);
}

template <bool F>
KESTIN_VEX_WIDE_INLINE void MidSideFrame(const KernelSlot& slot, int count, const double* hl,
                                         const double* hr, double& yl, double& yr) {
  double d[4];  // mid of L, side of L, mid of R, side of R
  TwoByTwo<F>(slot.kernels[0], slot.kernels[1], hl, hr, count, d);
  yl = d[0] + d[2];
  yr = d[1] - d[3];
  EncodeMidSide(yl, yr);
}

template <bool F>
KESTIN_VEX_WIDE_INLINE void ConvolveWide(const KernelSlot& slot, int32_t mode, int count,
                                         const double* hl, const double* hr, double& yl,
                                         double& yr) {
  switch (mode) {
    case kKernelLeftRight:
      TwoByOne<F>(slot.kernels[0], hl, slot.kernels[1], hr, count, yl, yr);
      break;
    case kKernelMidSide:
      MidSideFrame<F>(slot, count, hl, hr, yl, yr);
      break;
    case kKernelMatrix: {
      double d[4];
      MatrixFrame<F>(slot, hl, hr, count, d);
      yl = d[0] + d[1];
      yr = d[2] + d[3];
      break;
    }
    default:
      OneByTwo<F>(slot.kernels[0], hl, hr, count, yl, yr);
      break;
  }
}

// Two frames, a (older) and b, with the same slot: each kernel vector is loaded once for both.
template <bool F>
KESTIN_VEX_WIDE_INLINE void ConvolvePairWide(const KernelSlot& slot, int32_t mode, int count,
                                             const double* const h[4], double y[4]) {
  switch (mode) {
    case kKernelLeftRight:
      OneByTwo<F>(slot.kernels[0], h[0], h[2], count, y[0], y[2]);
      OneByTwo<F>(slot.kernels[1], h[1], h[3], count, y[1], y[3]);
      break;
    case kKernelMidSide:
      MidSideFrame<F>(slot, count, h[0], h[1], y[0], y[1]);
      MidSideFrame<F>(slot, count, h[2], h[3], y[2], y[3]);
      break;
    case kKernelMatrix: {
      // Left windows with kernels 0 and 2, then right windows with 1 and 3.
      double dl[4], dr[4];
      TwoByTwo<F>(slot.kernels[0], slot.kernels[2], h[0], h[2], count, dl);
      TwoByTwo<F>(slot.kernels[1], slot.kernels[3], h[1], h[3], count, dr);
      y[0] = dl[0] + dr[0];
      y[1] = dl[1] + dr[1];
      y[2] = dl[2] + dr[2];
      y[3] = dl[3] + dr[3];
      break;
    }
    default:
      OneByFour<F>(slot.kernels[0], h, count, y);
      break;
  }
}
KESTIN_VEX_WIDE_TARGET void ConvolveVex(const KernelSlot& slot, int32_t mode, int count,
                                        const double* hl, const double* hr, double& yl,
                                        double& yr) {
  ConvolveWide<false>(slot, mode, count, hl, hr, yl, yr);
}

KESTIN_VEX_WIDE_TARGET void ConvolvePairVex(const KernelSlot& slot, int32_t mode, int count,
                                            const double* const h[4], double y[4]) {
  ConvolvePairWide<false>(slot, mode, count, h, y);
}

KESTIN_FMA_WIDE_TARGET void ConvolveFma(const KernelSlot& slot, int32_t mode, int count,
                                        const double* hl, const double* hr, double& yl,
                                        double& yr) {
  ConvolveWide<true>(slot, mode, count, hl, hr, yl, yr);
}

KESTIN_FMA_WIDE_TARGET void ConvolvePairFma(const KernelSlot& slot, int32_t mode, int count,
                                            const double* const h[4], double y[4]) {
  ConvolvePairWide<true>(slot, mode, count, h, y);
}

// 512-bit vectors in the FMA build: one vector holds lanes 0-7 of a dot product, each lane
// fusing the same taps in the same order as the AVX2 + FMA build does, and the lanes are then
// summed by that build's own Finish, so both give the same bits. Four lanes per vector left
// two dot products' worth of chains per vector; with eight, the loops below run all of a pass's
// dot products side by side so that the fused additions' latency stays hidden.
#define KESTIN_AVX512_TARGET __attribute__((target("avx512f,avx2,fma")))
#define KESTIN_AVX512_INLINE [[gnu::always_inline]] inline KESTIN_AVX512_TARGET

KESTIN_AVX512_INLINE __m512d Load8(const double* p) {
  return _mm512_loadu_pd(p);
}

// A loaded vector kept in its register (see LoadHeld).
KESTIN_AVX512_INLINE __m512d Held8(const double* p) {
  __m512d v = _mm512_loadu_pd(p);
  __asm__("" : "+v"(v));
  return v;
}

KESTIN_AVX512_INLINE void Fuse8(__m512d& acc, __m512d k, __m512d h) {
  acc = _mm512_fmadd_pd(k, h, acc);
}

KESTIN_AVX512_INLINE double Finish8(__m512d acc, const double* k, const double* h, int from,
                                    int count) {
  // Zero-masked extracts: GCC 12's plain ones (and the cast) warn of an undefined operand.
  const Lanes lanes = {{_mm512_maskz_extractf64x4_pd(0xF, acc, 0)},
                       {_mm512_maskz_extractf64x4_pd(0xF, acc, 1)}};
  return Finish(lanes, k, h, from, count);
}

// Finish8 of four dot products at once, in the very same operations per lane: pair m of every
// accumulator gathered into vector m (a transpose of 128-bit blocks), the tails' products added
// to pair 0, then ((0 + 2) + (1 + 3)) and the two halves of each block.
KESTIN_AVX512_INLINE void Finish8x4(__m512d a, __m512d b, __m512d c, __m512d d,
                                    const double* const k[4], const double* const h[4], int from,
                                    int count, double out[4]) {
  const __m512d ab01 = __builtin_shufflevector(a, b, 0, 1, 8, 9, 2, 3, 10, 11);
  const __m512d ab23 = __builtin_shufflevector(a, b, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m512d cd01 = __builtin_shufflevector(c, d, 0, 1, 8, 9, 2, 3, 10, 11);
  const __m512d cd23 = __builtin_shufflevector(c, d, 4, 5, 12, 13, 6, 7, 14, 15);
  __m512d p0 = __builtin_shufflevector(ab01, cd01, 0, 1, 2, 3, 8, 9, 10, 11);
  const __m512d p1 = __builtin_shufflevector(ab01, cd01, 4, 5, 6, 7, 12, 13, 14, 15);
  const __m512d p2 = __builtin_shufflevector(ab23, cd23, 0, 1, 2, 3, 8, 9, 10, 11);
  const __m512d p3 = __builtin_shufflevector(ab23, cd23, 4, 5, 6, 7, 12, 13, 14, 15);
  for (int i = from; i < count; i += 2) {
    const __m128d k0 = _mm_load_pd(k[0] + i), k1 = _mm_load_pd(k[1] + i);
    const __m128d k2 = _mm_load_pd(k[2] + i), k3 = _mm_load_pd(k[3] + i);
    const __m128d h0 = _mm_load_pd(h[0] + i), h1 = _mm_load_pd(h[1] + i);
    const __m128d h2 = _mm_load_pd(h[2] + i), h3 = _mm_load_pd(h[3] + i);
    const __m512d kk = __builtin_shufflevector(__builtin_shufflevector(k0, k1, 0, 1, 2, 3),
                                               __builtin_shufflevector(k2, k3, 0, 1, 2, 3), 0, 1, 2,
                                               3, 4, 5, 6, 7);
    const __m512d hh = __builtin_shufflevector(__builtin_shufflevector(h0, h1, 0, 1, 2, 3),
                                               __builtin_shufflevector(h2, h3, 0, 1, 2, 3), 0, 1, 2,
                                               3, 4, 5, 6, 7);
    p0 = _mm512_add_pd(p0, _mm512_mul_pd(kk, hh));
  }
  const __m512d sum = _mm512_add_pd(_mm512_add_pd(p0, p2), _mm512_add_pd(p1, p3));
  const __m512d halves =
      _mm512_add_pd(sum, __builtin_shufflevector(sum, sum, 1, 0, 3, 2, 5, 4, 7, 6));
  _mm256_storeu_pd(out, __builtin_shufflevector(halves, halves, 0, 2, 4, 6));
}

// n kernels over n windows, kernel j on window j: out[j] = k[j] . h[j]; a kernel appearing
// in several places is loaded once per use, which the loads have room for.
template <int n>
KESTIN_AVX512_INLINE void Dots8(const double* const k[n], const double* const h[n], int count,
                                double out[n]) {
  __m512d acc[n];
  for (int j = 0; j < n; ++j) acc[j] = _mm512_setzero_pd();
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8)
    for (int j = 0; j < n; ++j) Fuse8(acc[j], Load8(k[j] + i), Load8(h[j] + i));
  for (int j = 0; j < n; ++j) out[j] = Finish8(acc[j], k[j], h[j], body, count);
}

// One kernel over four windows, the kernel loaded once: out[w] = k . h[w].
KESTIN_AVX512_INLINE void OneByFour8(const double* k, const double* const h[4], int count,
                                     double out[4]) {
  __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    const __m512d c = Held8(k + i);
    Fuse8(a0, c, Load8(h[0] + i));
    Fuse8(a1, c, Load8(h[1] + i));
    Fuse8(a2, c, Load8(h[2] + i));
    Fuse8(a3, c, Load8(h[3] + i));
  }
  const double* const kk[4] = {k, k, k, k};
  Finish8x4(a0, a1, a2, a3, kk, h, body, count, out);
}

// Two kernels over four windows, each vector loaded once:
// out = {x . h0, y . h0, x . h1, y . h1, x . h2, y . h2, x . h3, y . h3}.
KESTIN_AVX512_INLINE void TwoByFour8(const double* kx, const double* ky, const double* const h[4],
                                     int count, double out[8]) {
  const double* h0 = h[0];
  const double* h1 = h[1];
  const double* h2 = h[2];
  const double* h3 = h[3];
  __m512d x0 = _mm512_setzero_pd(), y0 = x0, x1 = x0, y1 = x0, x2 = x0, y2 = x0, x3 = x0, y3 = x0;
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    const __m512d x = Held8(kx + i), y = Held8(ky + i);
    const __m512d a = Held8(h0 + i), b = Held8(h1 + i), c = Held8(h2 + i), d = Held8(h3 + i);
    Fuse8(x0, x, a);
    Fuse8(y0, y, a);
    Fuse8(x1, x, b);
    Fuse8(y1, y, b);
    Fuse8(x2, x, c);
    Fuse8(y2, y, c);
    Fuse8(x3, x, d);
    Fuse8(y3, y, d);
  }
  out[0] = Finish8(x0, kx, h0, body, count);
  out[1] = Finish8(y0, ky, h0, body, count);
  out[2] = Finish8(x1, kx, h1, body, count);
  out[3] = Finish8(y1, ky, h1, body, count);
  out[4] = Finish8(x2, kx, h2, body, count);
  out[5] = Finish8(y2, ky, h2, body, count);
  out[6] = Finish8(x3, kx, h3, body, count);
  out[7] = Finish8(y3, ky, h3, body, count);
}

// The full matrix for two frames, h = {left a, right a, left b, right b}:
// out = {k0 . la, k1 . ra, k2 . la, k3 . ra, k0 . lb, k1 . rb, k2 . lb, k3 . rb}.
KESTIN_AVX512_INLINE void MatrixPair8(const KernelSlot& slot, const double* const h[4], int count,
                                      double out[8]) {
  const double* k0 = slot.kernels[0];
  const double* k1 = slot.kernels[1];
  const double* k2 = slot.kernels[2];
  const double* k3 = slot.kernels[3];
  const double* la = h[0];
  const double* ra = h[1];
  const double* lb = h[2];
  const double* rb = h[3];
  __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    const __m512d c0 = Held8(k0 + i), c1 = Held8(k1 + i), c2 = Held8(k2 + i), c3 = Held8(k3 + i);
    const __m512d l = Held8(la + i), r = Held8(ra + i), m = Held8(lb + i), s = Held8(rb + i);
    Fuse8(a0, c0, l);
    Fuse8(a1, c1, r);
    Fuse8(a2, c2, l);
    Fuse8(a3, c3, r);
    Fuse8(b0, c0, m);
    Fuse8(b1, c1, s);
    Fuse8(b2, c2, m);
    Fuse8(b3, c3, s);
  }
  out[0] = Finish8(a0, k0, la, body, count);
  out[1] = Finish8(a1, k1, ra, body, count);
  out[2] = Finish8(a2, k2, la, body, count);
  out[3] = Finish8(a3, k3, ra, body, count);
  out[4] = Finish8(b0, k0, lb, body, count);
  out[5] = Finish8(b1, k1, rb, body, count);
  out[6] = Finish8(b2, k2, lb, body, count);
  out[7] = Finish8(b3, k3, rb, body, count);
}

// Lanes shift .. 7 of line, then lanes 0 .. shift - 1 of next (one valignq; zero-masked, as
// GCC 12's plain intrinsic warns of an undefined operand).
template <int shift>
KESTIN_AVX512_INLINE __m512d Shift8(__m512d line, __m512d next) {
  return _mm512_castsi512_pd(
      _mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(next), _mm512_castpd_si512(line), shift));
}

// A window read as whole 64-byte lines of its history row, shift doubles into the first one:
// each line is loaded once and two neighbours are shifted together, so no load crosses a
// line. The vectors hold the very values unaligned loads of the window would.
template <int shift>
struct LineReader {
  const double* line;
  __m512d current;
  KESTIN_AVX512_INLINE explicit LineReader(const double* window)
      : line(window - shift), current(Held8(window - shift)) {}
  // Taps i .. i + 7 (i the previous call's plus 8, from 0).
  KESTIN_AVX512_INLINE __m512d Next(int i) {
    const __m512d next = Held8(line + i + 8);
    const __m512d v = shift == 0 ? current : Shift8<shift>(current, next);
    current = next;
    return v;
  }
};

// Two frames of the matrix or mid/side set through line readers, sa and sb the shifts of the
// frames' windows; the same sums as MatrixPair8 and TwoByFour8.
template <int sa, int sb>
KESTIN_AVX512_INLINE void PairLines8(const KernelSlot& slot, int32_t mode, const double* const h[4],
                                     int count, double out[8]) {
  LineReader<sa> la(h[0]), ra(h[1]);
  LineReader<sb> lb(h[2]), rb(h[3]);
  __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  const int body = count & ~7;
  const double* k0 = slot.kernels[0];
  const double* k1 = slot.kernels[1];
  if (mode == kKernelMatrix) {
    const double* k2 = slot.kernels[2];
    const double* k3 = slot.kernels[3];
    for (int i = 0; i < body; i += 8) {
      const __m512d c0 = Held8(k0 + i), c1 = Held8(k1 + i), c2 = Held8(k2 + i), c3 = Held8(k3 + i);
      const __m512d l = la.Next(i), r = ra.Next(i), m = lb.Next(i), s = rb.Next(i);
      Fuse8(a0, c0, l);
      Fuse8(a1, c1, r);
      Fuse8(a2, c2, l);
      Fuse8(a3, c3, r);
      Fuse8(b0, c0, m);
      Fuse8(b1, c1, s);
      Fuse8(b2, c2, m);
      Fuse8(b3, c3, s);
    }
    const double* const ks[4] = {k0, k1, k2, k3};
    const double* const ha[4] = {h[0], h[1], h[0], h[1]};
    const double* const hb[4] = {h[2], h[3], h[2], h[3]};
    Finish8x4(a0, a1, a2, a3, ks, ha, body, count, out);
    Finish8x4(b0, b1, b2, b3, ks, hb, body, count, out + 4);
    return;
  }
  for (int i = 0; i < body; i += 8) {
    const __m512d x = Held8(k0 + i), y = Held8(k1 + i);
    const __m512d l = la.Next(i), r = ra.Next(i), m = lb.Next(i), s = rb.Next(i);
    Fuse8(a0, x, l);
    Fuse8(a1, y, l);
    Fuse8(a2, x, r);
    Fuse8(a3, y, r);
    Fuse8(b0, x, m);
    Fuse8(b1, y, m);
    Fuse8(b2, x, s);
    Fuse8(b3, y, s);
  }
  const double* const ks[4] = {k0, k1, k0, k1};
  const double* const ha[4] = {h[0], h[0], h[1], h[1]};
  const double* const hb[4] = {h[2], h[2], h[3], h[3]};
  Finish8x4(a0, a1, a2, a3, ks, ha, body, count, out);
  Finish8x4(b0, b1, b2, b3, ks, hb, body, count, out + 4);
}

// Doubles from the last 64-byte line boundary at or before p.
inline int LineOffset(const double* p) {
  return static_cast<int>((reinterpret_cast<std::uintptr_t>(p) & 63) / sizeof(double));
}

template <int sa>
KESTIN_AVX512_INLINE void PairLinesFor(const KernelSlot& slot, int32_t mode,
                                       const double* const h[4], int count, double out[8], int sb) {
  switch (sb) {
    case 0:
      return PairLines8<sa, 0>(slot, mode, h, count, out);
    case 2:
      return PairLines8<sa, 2>(slot, mode, h, count, out);
    case 4:
      return PairLines8<sa, 4>(slot, mode, h, count, out);
    default:
      return PairLines8<sa, 6>(slot, mode, h, count, out);
  }
}

// The matrix or mid/side pair: through line readers where both channels' windows of each frame
// share their place in the line (the stage's history rows are whole lines), else directly.
KESTIN_AVX512_INLINE void PairAny8(const KernelSlot& slot, int32_t mode, const double* const h[4],
                                   int count, double out[8]) {
  const int sa = LineOffset(h[0]), sb = LineOffset(h[2]);
  if (sa != LineOffset(h[1]) || sb != LineOffset(h[3]) || ((sa | sb) & 1) != 0) {
    if (mode == kKernelMatrix)
      MatrixPair8(slot, h, count, out);
    else
      TwoByFour8(slot.kernels[0], slot.kernels[1], h, count, out);
    return;
  }
  switch (sa) {
    case 0:
      return PairLinesFor<0>(slot, mode, h, count, out, sb);
    case 2:
      return PairLinesFor<2>(slot, mode, h, count, out, sb);
    case 4:
      return PairLinesFor<4>(slot, mode, h, count, out, sb);
    default:
      return PairLinesFor<6>(slot, mode, h, count, out, sb);
  }
}

KESTIN_AVX512_INLINE void ConvolveFrame8(const KernelSlot& slot, int32_t mode, int count,
                                         const double* hl, const double* hr, double& yl,
                                         double& yr) {
  const double* k[4] = {slot.kernels[0], slot.kernels[1], slot.kernels[2], slot.kernels[3]};
  switch (mode) {
    case kKernelLeftRight: {
      const double* h[2] = {hl, hr};
      double d[2];
      Dots8<2>(k, h, count, d);
      yl = d[0];
      yr = d[1];
      break;
    }
    case kKernelMidSide: {
      // mid of L, side of L, mid of R, side of R
      const double* kk[4] = {k[0], k[1], k[0], k[1]};
      const double* h[4] = {hl, hl, hr, hr};
      double d[4];
      Dots8<4>(kk, h, count, d);
      yl = d[0] + d[2];
      yr = d[1] - d[3];
      EncodeMidSide(yl, yr);
      break;
    }
    case kKernelMatrix: {
      const double* h[4] = {hl, hr, hl, hr};
      double d[4];
      Dots8<4>(k, h, count, d);
      yl = d[0] + d[1];
      yr = d[2] + d[3];
      break;
    }
    default: {
      const double* kk[2] = {k[0], k[0]};
      const double* h[2] = {hl, hr};
      double d[2];
      Dots8<2>(kk, h, count, d);
      yl = d[0];
      yr = d[1];
      break;
    }
  }
}

KESTIN_AVX512_INLINE void ConvolvePair8(const KernelSlot& slot, int32_t mode, int count,
                                        const double* const h[4], double y[4]) {
  const double* k0 = slot.kernels[0];
  const double* k1 = slot.kernels[1];
  switch (mode) {
    case kKernelLeftRight: {
      const double* kk[4] = {k0, k1, k0, k1};
      Dots8<4>(kk, h, count, y);
      break;
    }
    case kKernelMidSide: {
      double d[8];  // per frame: mid of L, side of L, mid of R, side of R
      PairAny8(slot, kKernelMidSide, h, count, d);
      for (int f = 0; f < 2; ++f) {
        double yl = d[4 * f] + d[4 * f + 2];
        double yr = d[4 * f + 1] - d[4 * f + 3];
        EncodeMidSide(yl, yr);
        y[2 * f] = yl;
        y[2 * f + 1] = yr;
      }
      break;
    }
    case kKernelMatrix: {
      double d[8];  // per frame: k0 . L, k1 . R, k2 . L, k3 . R
      PairAny8(slot, kKernelMatrix, h, count, d);
      for (int f = 0; f < 2; ++f) {
        y[2 * f] = d[4 * f] + d[4 * f + 1];
        y[2 * f + 1] = d[4 * f + 2] + d[4 * f + 3];
      }
      break;
    }
    default:
      OneByFour8(k0, h, count, y);
      break;
  }
}

// Four frames of the one- or two-kernel set: eight dot products side by side, where a pair of
// frames has only four to hide the fused additions' latency behind. Kernel j of windows
// {left, right} of each frame: kl on the left windows, kr on the right ones.
KESTIN_AVX512_INLINE void QuadOneKernelEach8(const double* kl, const double* kr,
                                             const double* const h[8], int count, double out[8]) {
  const double* h0 = h[0];
  const double* h1 = h[1];
  const double* h2 = h[2];
  const double* h3 = h[3];
  const double* h4 = h[4];
  const double* h5 = h[5];
  const double* h6 = h[6];
  const double* h7 = h[7];
  __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    const __m512d l = Held8(kl + i), r = Held8(kr + i);
    Fuse8(a0, l, Load8(h0 + i));
    Fuse8(a1, r, Load8(h1 + i));
    Fuse8(a2, l, Load8(h2 + i));
    Fuse8(a3, r, Load8(h3 + i));
    Fuse8(a4, l, Load8(h4 + i));
    Fuse8(a5, r, Load8(h5 + i));
    Fuse8(a6, l, Load8(h6 + i));
    Fuse8(a7, r, Load8(h7 + i));
  }
  const double* const ks[4] = {kl, kr, kl, kr};
  Finish8x4(a0, a1, a2, a3, ks, h, body, count, out);
  Finish8x4(a4, a5, a6, a7, ks, h + 4, body, count, out + 4);
}

// Taps i .. i + 7 of a window starting shift doubles into line 0 of three neighbours.
template <int shift>
KESTIN_AVX512_INLINE __m512d FromLines(__m512d line0, __m512d line1, __m512d line2) {
  if constexpr (shift == 0)
    return line0;
  else if constexpr (shift == 8)
    return line1;
  else if constexpr (shift > 8)
    return Shift8<shift - 8>(line1, line2);
  else
    return Shift8<shift>(line0, line1);
}

// QuadOneKernelEach8 where the four frames' windows lie one after another in the rows (whole
// 64-byte lines): the newest starts offset doubles into its line, frame f's offset + 3 - f.
// Each line is loaded once and shifted for all four frames; the same values in the same lanes.
template <int offset>
KESTIN_AVX512_INLINE void QuadLines8(const double* kl, const double* kr, const double* rowL,
                                     const double* rowR, const double* const h[8], int count,
                                     double out[8]) {
  __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
  __m512d l0 = Held8(rowL), l1 = Held8(rowL + 8), r0 = Held8(rowR), r1 = Held8(rowR + 8);
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    const __m512d l2 = Held8(rowL + i + 16), r2 = Held8(rowR + i + 16);
    const __m512d cl = Held8(kl + i), cr = Held8(kr + i);
    Fuse8(a0, cl, FromLines<offset + 3>(l0, l1, l2));
    Fuse8(a1, cr, FromLines<offset + 3>(r0, r1, r2));
    Fuse8(a2, cl, FromLines<offset + 2>(l0, l1, l2));
    Fuse8(a3, cr, FromLines<offset + 2>(r0, r1, r2));
    Fuse8(a4, cl, FromLines<offset + 1>(l0, l1, l2));
    Fuse8(a5, cr, FromLines<offset + 1>(r0, r1, r2));
    Fuse8(a6, cl, FromLines<offset>(l0, l1, l2));
    Fuse8(a7, cr, FromLines<offset>(r0, r1, r2));
    l0 = l1;
    l1 = l2;
    r0 = r1;
    r1 = r2;
  }
  const double* const ks[4] = {kl, kr, kl, kr};
  Finish8x4(a0, a1, a2, a3, ks, h, body, count, out);
  Finish8x4(a4, a5, a6, a7, ks, h + 4, body, count, out + 4);
}

// Four frames of the full matrix from lines, as QuadLines8 reads them: sixteen dot products,
// each kernel vector loaded once for the four frames; out[4f ..] = k0 . L, k1 . R, k2 . L,
// k3 . R of frame f. Named accumulators, so that all sixteen stay in registers.
template <int offset>
KESTIN_AVX512_INLINE void QuadMatrixLines8(const KernelSlot& slot, const double* rowL,
                                           const double* rowR, const double* const h[8], int count,
                                           double out[16]) {
  const double* k0 = slot.kernels[0];
  const double* k1 = slot.kernels[1];
  const double* k2 = slot.kernels[2];
  const double* k3 = slot.kernels[3];
  __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0,
          c0 = a0, c1 = a0, c2 = a0, c3 = a0, d0 = a0, d1 = a0, d2 = a0, d3 = a0;
  __m512d l0 = Held8(rowL), l1 = Held8(rowL + 8), r0 = Held8(rowR), r1 = Held8(rowR + 8);
  const int body = count & ~7;
  for (int i = 0; i < body; i += 8) {
    const __m512d l2 = Held8(rowL + i + 16), r2 = Held8(rowR + i + 16);
    const __m512d x0 = Held8(k0 + i), x1 = Held8(k1 + i), x2 = Held8(k2 + i), x3 = Held8(k3 + i);
    {
      const __m512d l = FromLines<offset + 3>(l0, l1, l2), r = FromLines<offset + 3>(r0, r1, r2);
      Fuse8(a0, x0, l);
      Fuse8(a1, x1, r);
      Fuse8(a2, x2, l);
      Fuse8(a3, x3, r);
    }
    {
      const __m512d l = FromLines<offset + 2>(l0, l1, l2), r = FromLines<offset + 2>(r0, r1, r2);
      Fuse8(b0, x0, l);
      Fuse8(b1, x1, r);
      Fuse8(b2, x2, l);
      Fuse8(b3, x3, r);
    }
    {
      const __m512d l = FromLines<offset + 1>(l0, l1, l2), r = FromLines<offset + 1>(r0, r1, r2);
      Fuse8(c0, x0, l);
      Fuse8(c1, x1, r);
      Fuse8(c2, x2, l);
      Fuse8(c3, x3, r);
    }
    {
      const __m512d l = FromLines<offset>(l0, l1, l2), r = FromLines<offset>(r0, r1, r2);
      Fuse8(d0, x0, l);
      Fuse8(d1, x1, r);
      Fuse8(d2, x2, l);
      Fuse8(d3, x3, r);
    }
    l0 = l1;
    l1 = l2;
    r0 = r1;
    r1 = r2;
  }
  const double* const ks[4] = {k0, k1, k2, k3};
  const double* const ha[4] = {h[0], h[1], h[0], h[1]};
  const double* const hb[4] = {h[2], h[3], h[2], h[3]};
  const double* const hc[4] = {h[4], h[5], h[4], h[5]};
  const double* const hd[4] = {h[6], h[7], h[6], h[7]};
  Finish8x4(a0, a1, a2, a3, ks, ha, body, count, out);
  Finish8x4(b0, b1, b2, b3, ks, hb, body, count, out + 4);
  Finish8x4(c0, c1, c2, c3, ks, hc, body, count, out + 8);
  Finish8x4(d0, d1, d2, d3, ks, hd, body, count, out + 12);
}

KESTIN_AVX512_INLINE void QuadMatrix8(const KernelSlot& slot, const double* const h[8],
                                      const double* const rows[2], int newest, int count,
                                      double out[16]) {
  const int line = newest & ~7;
  const double* l = rows[0] + line;
  const double* r = rows[1] + line;
  switch (newest & 7) {
    case 0:
      return QuadMatrixLines8<0>(slot, l, r, h, count, out);
    case 1:
      return QuadMatrixLines8<1>(slot, l, r, h, count, out);
    case 2:
      return QuadMatrixLines8<2>(slot, l, r, h, count, out);
    case 3:
      return QuadMatrixLines8<3>(slot, l, r, h, count, out);
    case 4:
      return QuadMatrixLines8<4>(slot, l, r, h, count, out);
    case 5:
      return QuadMatrixLines8<5>(slot, l, r, h, count, out);
    case 6:
      return QuadMatrixLines8<6>(slot, l, r, h, count, out);
    default:
      return QuadMatrixLines8<7>(slot, l, r, h, count, out);
  }
}

KESTIN_AVX512_INLINE void QuadKernels8(const double* kl, const double* kr, const double* const h[8],
                                       const double* const rows[2], int newest, int count,
                                       double out[8]) {
  if (newest < 0) {
    QuadOneKernelEach8(kl, kr, h, count, out);
    return;
  }
  const int line = newest & ~7;
  const double* l = rows[0] + line;
  const double* r = rows[1] + line;
  switch (newest & 7) {
    case 0:
      return QuadLines8<0>(kl, kr, l, r, h, count, out);
    case 1:
      return QuadLines8<1>(kl, kr, l, r, h, count, out);
    case 2:
      return QuadLines8<2>(kl, kr, l, r, h, count, out);
    case 3:
      return QuadLines8<3>(kl, kr, l, r, h, count, out);
    case 4:
      return QuadLines8<4>(kl, kr, l, r, h, count, out);
    case 5:
      return QuadLines8<5>(kl, kr, l, r, h, count, out);
    case 6:
      return QuadLines8<6>(kl, kr, l, r, h, count, out);
    default:
      return QuadLines8<7>(kl, kr, l, r, h, count, out);
  }
}

KESTIN_AVX512_TARGET void ConvolveQuadAvx512(const KernelSlot& slot, int32_t mode, int count,
                                             const double* const h[8], const double* const rows[2],
                                             int newest, double y[8]) {
  if (mode == kKernelLeftRight) {
    QuadKernels8(slot.kernels[0], slot.kernels[1], h, rows, newest, count, y);
  } else if (mode == kKernelStereo) {
    QuadKernels8(slot.kernels[0], slot.kernels[0], h, rows, newest, count, y);
  } else if (mode == kKernelMatrix && newest >= 0) {
    double d[16];
    QuadMatrix8(slot, h, rows, newest, count, d);
    for (int f = 0; f < 4; ++f) {
      y[2 * f] = d[4 * f] + d[4 * f + 1];
      y[2 * f + 1] = d[4 * f + 2] + d[4 * f + 3];
    }
  } else {
    ConvolvePair8(slot, mode, count, h, y);
    ConvolvePair8(slot, mode, count, h + 4, y + 4);
  }
}

KESTIN_AVX512_TARGET void ConvolveAvx512(const KernelSlot& slot, int32_t mode, int count,
                                         const double* hl, const double* hr, double& yl,
                                         double& yr) {
  ConvolveFrame8(slot, mode, count, hl, hr, yl, yr);
}

KESTIN_AVX512_TARGET void ConvolvePairAvx512(const KernelSlot& slot, int32_t mode, int count,
                                             const double* const h[4], double y[4]) {
  ConvolvePair8(slot, mode, count, h, y);
}
#endif

}  // namespace

void ConvolveNaturalPhase(const KernelSlot& slot, int32_t mode, int count, const double* hl,
                          const double* hr, ConvolutionBuild build, double& yl, double& yr) {
  const KernelIsa isa = build.isa;
#ifdef KESTIN_SIMD_VEX
  if (isa == KernelIsa::kAvx2Fma && build.avx512) {
    ConvolveAvx512(slot, mode, count, hl, hr, yl, yr);
    return;
  }
  if (isa == KernelIsa::kAvx2Fma) {
    ConvolveFma(slot, mode, count, hl, hr, yl, yr);
    return;
  }
  if (isa == KernelIsa::kAvx) {
    ConvolveVex(slot, mode, count, hl, hr, yl, yr);
    return;
  }
#else
  (void)isa;
#endif
  ConvolveBaseline(slot, mode, count, hl, hr, yl, yr);
}

void ConvolveNaturalPhasePair(const KernelSlot& slot, int32_t mode, int count,
                              const double* const h[4], ConvolutionBuild build, double y[4]) {
  const KernelIsa isa = build.isa;
#ifdef KESTIN_SIMD_VEX
  if (isa == KernelIsa::kAvx2Fma && build.avx512) {
    ConvolvePairAvx512(slot, mode, count, h, y);
    return;
  }
  if (isa == KernelIsa::kAvx2Fma) {
    ConvolvePairFma(slot, mode, count, h, y);
    return;
  }
  if (isa == KernelIsa::kAvx) {
    ConvolvePairVex(slot, mode, count, h, y);
    return;
  }
#else
  (void)isa;
#endif
  ConvolveBaseline(slot, mode, count, h[0], h[1], y[0], y[1]);
  ConvolveBaseline(slot, mode, count, h[2], h[3], y[2], y[3]);
}

void ConvolveNaturalPhaseQuad(const KernelSlot& slot, int32_t mode, int count,
                              const double* const h[8], const double* const rows[2], int newest,
                              ConvolutionBuild build, double y[8]) {
#ifdef KESTIN_SIMD_VEX
  if (build.isa == KernelIsa::kAvx2Fma && build.avx512) {
    ConvolveQuadAvx512(slot, mode, count, h, rows, newest, y);
    return;
  }
#endif
  ConvolveNaturalPhasePair(slot, mode, count, h, build, y);
  ConvolveNaturalPhasePair(slot, mode, count, h + 4, build, y + 4);
}

}  // namespace kestin
