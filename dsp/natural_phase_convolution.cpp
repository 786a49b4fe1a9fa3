#include "dsp/natural_phase_convolution.h"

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
#endif

}  // namespace

void ConvolveNaturalPhase(const KernelSlot& slot, int32_t mode, int count, const double* hl,
                          const double* hr, KernelIsa isa, double& yl, double& yr) {
#ifdef KESTIN_SIMD_VEX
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
                              const double* const h[4], KernelIsa isa, double y[4]) {
#ifdef KESTIN_SIMD_VEX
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

}  // namespace kestin
