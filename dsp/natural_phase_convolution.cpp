#include "dsp/natural_phase_convolution.h"

#include "dsp/mid_side.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTIN_FIR_SSE2 1
#endif

#if defined(KESTIN_FIR_SSE2) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX__)
#include <immintrin.h>
#define KESTIN_FIR_VEX 1
#endif

namespace kestin {
namespace {

// Every build sums tap i of a dot product into lane i mod 8 (taps past the last multiple of
// eight into lanes 0 and 1), then adds the lanes as ((0,1) + (4,5)) + ((2,3) + (6,7)) and
// finally the two halves of that pair. No reassociation that could change with the compiler.
#ifdef KESTIN_FIR_SSE2
inline double HorizontalSum(__m128d a, __m128d b, __m128d c, __m128d d) {
  const __m128d s = _mm_add_pd(_mm_add_pd(a, c), _mm_add_pd(b, d));
  return _mm_cvtsd_f64(_mm_add_sd(s, _mm_unpackhi_pd(s, s)));
}

// Two dot products over 16-byte aligned data, in pairs of doubles.
inline void DotPair(const double* ka, const double* ha, const double* kb, const double* hb,
                    int count, double& ya, double& yb) {
  __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
  __m128d b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_load_pd(ka + i), _mm_load_pd(ha + i)));
    a1 = _mm_add_pd(a1, _mm_mul_pd(_mm_load_pd(ka + i + 2), _mm_load_pd(ha + i + 2)));
    a2 = _mm_add_pd(a2, _mm_mul_pd(_mm_load_pd(ka + i + 4), _mm_load_pd(ha + i + 4)));
    a3 = _mm_add_pd(a3, _mm_mul_pd(_mm_load_pd(ka + i + 6), _mm_load_pd(ha + i + 6)));
    b0 = _mm_add_pd(b0, _mm_mul_pd(_mm_load_pd(kb + i), _mm_load_pd(hb + i)));
    b1 = _mm_add_pd(b1, _mm_mul_pd(_mm_load_pd(kb + i + 2), _mm_load_pd(hb + i + 2)));
    b2 = _mm_add_pd(b2, _mm_mul_pd(_mm_load_pd(kb + i + 4), _mm_load_pd(hb + i + 4)));
    b3 = _mm_add_pd(b3, _mm_mul_pd(_mm_load_pd(kb + i + 6), _mm_load_pd(hb + i + 6)));
  }
  for (; i < count; i += 2) {
    a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_load_pd(ka + i), _mm_load_pd(ha + i)));
    b0 = _mm_add_pd(b0, _mm_mul_pd(_mm_load_pd(kb + i), _mm_load_pd(hb + i)));
  }
  ya = HorizontalSum(a0, a1, a2, a3);
  yb = HorizontalSum(b0, b1, b2, b3);
}

// The same with one kernel for both histories: each kernel pair is loaded once.
inline void DotShared(const double* k, const double* ha, const double* hb, int count, double& ya,
                      double& yb) {
  __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
  __m128d b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128d k0 = _mm_load_pd(k + i), k1 = _mm_load_pd(k + i + 2);
    const __m128d k2 = _mm_load_pd(k + i + 4), k3 = _mm_load_pd(k + i + 6);
    a0 = _mm_add_pd(a0, _mm_mul_pd(k0, _mm_load_pd(ha + i)));
    a1 = _mm_add_pd(a1, _mm_mul_pd(k1, _mm_load_pd(ha + i + 2)));
    a2 = _mm_add_pd(a2, _mm_mul_pd(k2, _mm_load_pd(ha + i + 4)));
    a3 = _mm_add_pd(a3, _mm_mul_pd(k3, _mm_load_pd(ha + i + 6)));
    b0 = _mm_add_pd(b0, _mm_mul_pd(k0, _mm_load_pd(hb + i)));
    b1 = _mm_add_pd(b1, _mm_mul_pd(k1, _mm_load_pd(hb + i + 2)));
    b2 = _mm_add_pd(b2, _mm_mul_pd(k2, _mm_load_pd(hb + i + 4)));
    b3 = _mm_add_pd(b3, _mm_mul_pd(k3, _mm_load_pd(hb + i + 6)));
  }
  for (; i < count; i += 2) {
    const __m128d k0 = _mm_load_pd(k + i);
    a0 = _mm_add_pd(a0, _mm_mul_pd(k0, _mm_load_pd(ha + i)));
    b0 = _mm_add_pd(b0, _mm_mul_pd(k0, _mm_load_pd(hb + i)));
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

#ifdef KESTIN_FIR_VEX
// 256-bit vectors: one vector holds lanes 0-3 of a dot product, a second lanes 4-7, so each
// lane sums the same taps in the same order as in the SSE2 build. All kernels of a slot run in
// one pass over the taps, so each history vector is loaded once per frame. Only registers hold
// the wide vectors (no stack slots, whose 32-byte alignment Win64 GCC does not ensure).
#define KESTIN_FIR_VEX_TARGET __attribute__((target("avx")))
#define KESTIN_FIR_VEX_INLINE [[gnu::always_inline]] inline __attribute__((target("avx")))

struct Lanes {
  __m256d low;   // lanes 0-3
  __m256d high;  // lanes 4-7
};

KESTIN_FIR_VEX_INLINE Lanes Zero() {
  return {_mm256_setzero_pd(), _mm256_setzero_pd()};
}

KESTIN_FIR_VEX_INLINE void Accumulate(Lanes& a, const double* k, __m256d h0, __m256d h1) {
  a.low = _mm256_add_pd(a.low, _mm256_mul_pd(_mm256_loadu_pd(k), h0));
  a.high = _mm256_add_pd(a.high, _mm256_mul_pd(_mm256_loadu_pd(k + 4), h1));
}

// The taps from `from` on (fewer than eight) into lanes 0 and 1, then the lanes' sum.
KESTIN_FIR_VEX_INLINE double Finish(const Lanes& a, const double* k, const double* h, int from,
                                    int count) {
  __m128d a0 = _mm256_castpd256_pd128(a.low);
  const __m128d a1 = _mm256_extractf128_pd(a.low, 1);
  const __m128d a2 = _mm256_castpd256_pd128(a.high);
  const __m128d a3 = _mm256_extractf128_pd(a.high, 1);
  for (int i = from; i < count; i += 2)
    a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_load_pd(k + i), _mm_load_pd(h + i)));
  const __m128d s = _mm_add_pd(_mm_add_pd(a0, a2), _mm_add_pd(a1, a3));
  return _mm_cvtsd_f64(_mm_add_sd(s, _mm_unpackhi_pd(s, s)));
}

KESTIN_FIR_VEX_TARGET void ConvolveVex(const KernelSlot& slot, int32_t mode, int count,
                                       const double* hl, const double* hr, double& yl,
                                       double& yr) {
  const double* k0 = slot.kernels[0];
  const double* k1 = slot.kernels[1];
  const double* k2 = slot.kernels[2];
  const double* k3 = slot.kernels[3];
  const int body = count & ~7;
  switch (mode) {
    case kKernelLeftRight: {
      Lanes l = Zero(), r = Zero();
      for (int i = 0; i < body; i += 8) {
        Accumulate(l, k0 + i, _mm256_loadu_pd(hl + i), _mm256_loadu_pd(hl + i + 4));
        Accumulate(r, k1 + i, _mm256_loadu_pd(hr + i), _mm256_loadu_pd(hr + i + 4));
      }
      yl = Finish(l, k0, hl, body, count);
      yr = Finish(r, k1, hr, body, count);
      break;
    }
    case kKernelMidSide: {
      Lanes ml = Zero(), mr = Zero(), sl = Zero(), sr = Zero();
      for (int i = 0; i < body; i += 8) {
        const __m256d l0 = _mm256_loadu_pd(hl + i), l1 = _mm256_loadu_pd(hl + i + 4);
        const __m256d r0 = _mm256_loadu_pd(hr + i), r1 = _mm256_loadu_pd(hr + i + 4);
        Accumulate(ml, k0 + i, l0, l1);
        Accumulate(mr, k0 + i, r0, r1);
        Accumulate(sl, k1 + i, l0, l1);
        Accumulate(sr, k1 + i, r0, r1);
      }
      yl = Finish(ml, k0, hl, body, count) + Finish(mr, k0, hr, body, count);
      yr = Finish(sl, k1, hl, body, count) - Finish(sr, k1, hr, body, count);
      EncodeMidSide(yl, yr);
      break;
    }
    case kKernelMatrix: {
      Lanes ll = Zero(), lr = Zero(), rl = Zero(), rr = Zero();
      for (int i = 0; i < body; i += 8) {
        const __m256d l0 = _mm256_loadu_pd(hl + i), l1 = _mm256_loadu_pd(hl + i + 4);
        const __m256d r0 = _mm256_loadu_pd(hr + i), r1 = _mm256_loadu_pd(hr + i + 4);
        Accumulate(ll, k0 + i, l0, l1);
        Accumulate(lr, k1 + i, r0, r1);
        Accumulate(rl, k2 + i, l0, l1);
        Accumulate(rr, k3 + i, r0, r1);
      }
      yl = Finish(ll, k0, hl, body, count) + Finish(lr, k1, hr, body, count);
      yr = Finish(rl, k2, hl, body, count) + Finish(rr, k3, hr, body, count);
      break;
    }
    default: {
      Lanes l = Zero(), r = Zero();
      for (int i = 0; i < body; i += 8) {
        const __m256d c0 = _mm256_loadu_pd(k0 + i), c1 = _mm256_loadu_pd(k0 + i + 4);
        l.low = _mm256_add_pd(l.low, _mm256_mul_pd(c0, _mm256_loadu_pd(hl + i)));
        l.high = _mm256_add_pd(l.high, _mm256_mul_pd(c1, _mm256_loadu_pd(hl + i + 4)));
        r.low = _mm256_add_pd(r.low, _mm256_mul_pd(c0, _mm256_loadu_pd(hr + i)));
        r.high = _mm256_add_pd(r.high, _mm256_mul_pd(c1, _mm256_loadu_pd(hr + i + 4)));
      }
      yl = Finish(l, k0, hl, body, count);
      yr = Finish(r, k0, hr, body, count);
      break;
    }
  }
}
#endif

}  // namespace

void ConvolveNaturalPhase(const KernelSlot& slot, int32_t mode, int count, const double* hl,
                          const double* hr, bool vex, double& yl, double& yr) {
#ifdef KESTIN_FIR_VEX
  if (vex) {
    ConvolveVex(slot, mode, count, hl, hr, yl, yr);
    return;
  }
#else
  (void)vex;
#endif
  ConvolveBaseline(slot, mode, count, hl, hr, yl, yr);
}

}  // namespace kestin
