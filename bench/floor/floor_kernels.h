#pragma once
// The hardware floor of a settled equalizer: a stereo cascade of direct-form I biquads in double
// precision, both channels in one vector, written four ways so that the engine's kernels can be
// read against what the machine allows. Benchmark code: any thread, allocates nothing.
//   Sse2Cascade       two lanes (L, R) of one 128-bit vector, G sections unrolled per pass
//   FmaCascade        the same with fused multiply-adds (AVX2 + FMA encoding, 128-bit)
//   SkewedCascade     four lanes: section k runs sample i - k at step i, so every section of a
//                     pass is independent within a step and two sections share one 256-bit
//                     vector (k at sample n beside k + 1 at n - 1); same arithmetic as Sse2
//   SkewedFmaCascade  the skewed form with fused multiply-adds
// Sse2Cascade and SkewedCascade give bit-identical results; the FMA forms round differently.
#include <immintrin.h>

#include <algorithm>

namespace kestin::floorbench {

struct Biquad {
  double b0, b1, b2, a1, a2;
};

// One section's history, channels side by side: x1, x2, y1, y2 as consecutive pairs.
struct alignas(16) History {
  double x1[2] = {0.0, 0.0};
  double x2[2] = {0.0, 0.0};
  double y1[2] = {0.0, 0.0};
  double y2[2] = {0.0, 0.0};
};

inline double* Fields(History& h) {
  return reinterpret_cast<double*>(&h);
}
static_assert(sizeof(History) == 8 * sizeof(double));

#define KESTIN_FLOOR_INLINE [[gnu::always_inline]] inline

// G sections per pass over n samples, in the engine's operation order.
template <int G>
KESTIN_FLOOR_INLINE void Sse2Group(const Biquad* c, History* h, double* l, double* r, int n) {
  __m128d b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G];
  for (int g = 0; g < G; ++g) {
    b0[g] = _mm_set1_pd(c[g].b0);
    b1[g] = _mm_set1_pd(c[g].b1);
    b2[g] = _mm_set1_pd(c[g].b2);
    a1[g] = _mm_set1_pd(c[g].a1);
    a2[g] = _mm_set1_pd(c[g].a2);
    x1[g] = _mm_load_pd(h[g].x1);
    x2[g] = _mm_load_pd(h[g].x2);
    y1[g] = _mm_load_pd(h[g].y1);
    y2[g] = _mm_load_pd(h[g].y2);
  }
  for (int i = 0; i < n; ++i) {
    __m128d x = _mm_loadh_pd(_mm_load_sd(l + i), r + i);
    for (int g = 0; g < G; ++g) {
      const __m128d acc =
          _mm_add_pd(_mm_sub_pd(_mm_add_pd(_mm_mul_pd(b1[g], x1[g]), _mm_mul_pd(b2[g], x2[g])),
                                _mm_mul_pd(a2[g], y2[g])),
                     _mm_mul_pd(b0[g], x));
      const __m128d y = _mm_sub_pd(acc, _mm_mul_pd(a1[g], y1[g]));
      x2[g] = x1[g];
      x1[g] = x;
      y2[g] = y1[g];
      y1[g] = y;
      x = y;
    }
    _mm_storel_pd(l + i, x);
    _mm_storeh_pd(r + i, x);
  }
  for (int g = 0; g < G; ++g) {
    _mm_store_pd(h[g].x1, x1[g]);
    _mm_store_pd(h[g].x2, x2[g]);
    _mm_store_pd(h[g].y1, y1[g]);
    _mm_store_pd(h[g].y2, y2[g]);
  }
}

// Near-equal groups of at most four, larger first (19 = 4 + 4 + 4 + 4 + 3): a group of one is
// bound by its own recursion.
template <typename Run>
KESTIN_FLOOR_INLINE void Grouped(int sections, Run run) {
  int s = 0, remaining = sections;
  while (remaining > 0) {
    const int groups = (remaining + 3) / 4;
    const int size = (remaining + groups - 1) / groups;
    run(s, size);
    s += size;
    remaining -= size;
  }
}

inline void Sse2Cascade(const Biquad* c, History* h, int sections, double* l, double* r, int n) {
  Grouped(sections, [&](int s, int size) {
    switch (size) {
      case 1:
        Sse2Group<1>(c + s, h + s, l, r, n);
        break;
      case 2:
        Sse2Group<2>(c + s, h + s, l, r, n);
        break;
      case 3:
        Sse2Group<3>(c + s, h + s, l, r, n);
        break;
      default:
        Sse2Group<4>(c + s, h + s, l, r, n);
        break;
    }
  });
}

template <int G>
[[gnu::target("avx2,fma")]] inline void FmaGroup(const Biquad* c, History* h, double* l, double* r,
                                                 int n) {
  __m128d b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G];
  for (int g = 0; g < G; ++g) {
    b0[g] = _mm_set1_pd(c[g].b0);
    b1[g] = _mm_set1_pd(c[g].b1);
    b2[g] = _mm_set1_pd(c[g].b2);
    a1[g] = _mm_set1_pd(c[g].a1);
    a2[g] = _mm_set1_pd(c[g].a2);
    x1[g] = _mm_load_pd(h[g].x1);
    x2[g] = _mm_load_pd(h[g].x2);
    y1[g] = _mm_load_pd(h[g].y1);
    y2[g] = _mm_load_pd(h[g].y2);
  }
  for (int i = 0; i < n; ++i) {
    __m128d x = _mm_loadh_pd(_mm_load_sd(l + i), r + i);
    for (int g = 0; g < G; ++g) {
      __m128d acc = _mm_mul_pd(b1[g], x1[g]);
      acc = _mm_fmadd_pd(b2[g], x2[g], acc);
      acc = _mm_fnmadd_pd(a2[g], y2[g], acc);
      acc = _mm_fmadd_pd(b0[g], x, acc);
      const __m128d y = _mm_fnmadd_pd(a1[g], y1[g], acc);
      x2[g] = x1[g];
      x1[g] = x;
      y2[g] = y1[g];
      y1[g] = y;
      x = y;
    }
    _mm_storel_pd(l + i, x);
    _mm_storeh_pd(r + i, x);
  }
  for (int g = 0; g < G; ++g) {
    _mm_store_pd(h[g].x1, x1[g]);
    _mm_store_pd(h[g].x2, x2[g]);
    _mm_store_pd(h[g].y1, y1[g]);
    _mm_store_pd(h[g].y2, y2[g]);
  }
}

[[gnu::target("avx2,fma")]] inline void FmaCascade(const Biquad* c, History* h, int sections,
                                                   double* l, double* r, int n) {
  int s = 0, remaining = sections;
  while (remaining > 0) {
    const int groups = (remaining + 3) / 4;
    const int size = (remaining + groups - 1) / groups;
    switch (size) {
      case 1:
        FmaGroup<1>(c + s, h + s, l, r, n);
        break;
      case 2:
        FmaGroup<2>(c + s, h + s, l, r, n);
        break;
      case 3:
        FmaGroup<3>(c + s, h + s, l, r, n);
        break;
      default:
        FmaGroup<4>(c + s, h + s, l, r, n);
        break;
    }
    s += size;
    remaining -= size;
  }
}

#define KESTIN_SKEWED_NAME SkewedGroupAvx
#define KESTIN_SKEWED_TARGET [[gnu::target("avx")]]
#define KESTIN_SKEWED_FUSED 0
#include "bench/floor/skewed_group.inc"
#undef KESTIN_SKEWED_NAME
#undef KESTIN_SKEWED_TARGET
#undef KESTIN_SKEWED_FUSED
#define KESTIN_SKEWED_NAME SkewedGroupFma
#define KESTIN_SKEWED_TARGET [[gnu::target("avx2,fma")]]
#define KESTIN_SKEWED_FUSED 1
#include "bench/floor/skewed_group.inc"
#undef KESTIN_SKEWED_NAME
#undef KESTIN_SKEWED_TARGET
#undef KESTIN_SKEWED_FUSED

template <int P>
[[gnu::target("avx")]] inline void SkewedCascade(const Biquad* c, History* h, int sections,
                                                 double* l, double* r, int n) {
  for (int s = 0; s < sections; s += 2 * P)
    SkewedGroupAvx<P>(c + s, h + s, std::min(2 * P, sections - s), l, r, n);
}

template <int P>
[[gnu::target("avx2,fma")]] inline void SkewedFmaCascade(const Biquad* c, History* h, int sections,
                                                         double* l, double* r, int n) {
  for (int s = 0; s < sections; s += 2 * P)
    SkewedGroupFma<P>(c + s, h + s, std::min(2 * P, sections - s), l, r, n);
}

}  // namespace kestin::floorbench
