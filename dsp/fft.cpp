/*
 * Offers two forward Fourier transforms: a plain radix-2 one that works in place on complex data,
 * and RealFft, which takes real input and uses tables computed beforehand. The stages of RealFft
 * are compiled once per instruction set, each time in a namespace of their own, against a lane
 * type that supplies the vector arithmetic. Prepare fills the tables and has to succeed first.
 * Forward then picks a build on each call and only reads the tables, so the caller brings the
 * output and work buffers.
 */
#include "dsp/fft.h"

#include <cstddef>
#include <numbers>
#include <utility>

#include "dsp/kernel_isa.h"
#include "dsp/simd.h"

namespace kestin {

namespace {

using Complex = std::complex<double>;

// The plain product: the library's operator* spends most of its time on an infinity recovery
// that the finite values here never need.
inline Complex Mul(Complex a, Complex b) {
  return Complex(a.real() * b.real() - a.imag() * b.imag(),
                 a.real() * b.imag() + a.imag() * b.real());
}

}  // namespace

// Holds the first half of the n-th roots of unity with a negative angle, which makes the transform
// a forward one. For n = 8, entry 2 is -i up to rounding.
void FillTwiddles(Complex* twiddles, int n) {
  for (int k = 0; k < n / 2; ++k)
    twiddles[k] = std::polar(1.0, static_cast<double>(k) * (-2.0 * std::numbers::pi) / n);
}

// n must be a power of two and the twiddles must come from FillTwiddles with the same n. The
// result is not scaled: n ones give n in x[0] and about 0 elsewhere.
void TransformInPlace(Complex* x, int n, const Complex* twiddles) {
  // Puts the input in bit-reversed order. j is counted up with the carry running from the top bit
  // down, so for n = 8 it goes 4, 2, 6, 1, 5, 3, 7 as i goes from 1 to 7.
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // The test swaps each pair once; without it the second visit would undo the first.
    if (i < j) std::swap(x[i], x[j]);
  }
  for (int b = 2; b <= n; b <<= 1) {
    const int half = b / 2;
    // One table serves every length, because the b-th roots are every stride-th entry: with n = 8
    // and b = 4, entries 0 and 2 are used.
    const int stride = n / b;
    for (int start = 0; start < n; start += b) {
      for (int k = 0; k < half; ++k) {
        const Complex e = Mul(x[start + k + half], twiddles[k * stride]);
        // The difference has to be written first, while x[start + k] still holds its old value.
        x[start + k + half] = x[start + k] - e;
        x[start + k] = x[start + k] + e;
      }
    }
  }
}

// ---- RealFft -------------------------------------------------------------------------------

namespace {

// One complex value per vector (SSE2, or plain doubles elsewhere): the baseline build.
#ifdef KESTIN_SIMD_SSE2
struct OneComplex {
  using T = __m128d;
  static constexpr int kWidth = 1;
  static T Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, T x) { _mm_storeu_pd(p, x); }
  static T Splat(double a) { return _mm_set1_pd(a); }
  static T Add(T a, T b) { return _mm_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm_mul_pd(a, b); }
  static T Swap(T x) { return _mm_shuffle_pd(x, x, 1); }
  static T DupRe(T x) { return _mm_unpacklo_pd(x, x); }
  static T DupIm(T x) { return _mm_unpackhi_pd(x, x); }
  // _mm_set_pd takes the high lane first, so the sign bit falls on the imaginary part here and on
  // the real part in NegRe.
  static T Conj(T x) { return _mm_xor_pd(x, _mm_set_pd(-0.0, 0.0)); }
  static T NegRe(T x) { return _mm_xor_pd(x, _mm_set_pd(0.0, -0.0)); }
  // Reverses the order of the complex values in a vector, not of their parts, so with one value
  // there is nothing to do.
  static T Reverse(T x) { return x; }
  static void StoreInterleaved(double* p, T a, T b, T c, T d) {
    Store(p, a);
    Store(p + 2, b);
    Store(p + 4, c);
    Store(p + 6, d);
  }
  // i (a + bi) = -b + ai: the parts change places and the new real part changes sign, with no
  // multiplication.
  static T TimesI(T x) { return NegRe(Swap(x)); }
  // x w, for w as its real and imaginary parts each in both lanes.
  static T MulComplex(T x, T wr, T wi) { return Add(Mul(x, wr), NegRe(Mul(Swap(x), wi))); }
};
#else
// The same interface in plain doubles, with the same operations in the same order as the SSE2
// type.
struct OneComplex {
  struct T {
    double re, im;
  };
  static constexpr int kWidth = 1;
  static T Load(const double* p) { return {p[0], p[1]}; }
  static void Store(double* p, T x) {
    p[0] = x.re;
    p[1] = x.im;
  }
  static T Splat(double a) { return {a, a}; }
  static T Add(T a, T b) { return {a.re + b.re, a.im + b.im}; }
  static T Sub(T a, T b) { return {a.re - b.re, a.im - b.im}; }
  static T Mul(T a, T b) { return {a.re * b.re, a.im * b.im}; }
  static T Swap(T x) { return {x.im, x.re}; }
  static T DupRe(T x) { return {x.re, x.re}; }
  static T DupIm(T x) { return {x.im, x.im}; }
  static T Conj(T x) { return {x.re, -x.im}; }
  static T NegRe(T x) { return {-x.re, x.im}; }
  static T Reverse(T x) { return x; }
  static void StoreInterleaved(double* p, T a, T b, T c, T d) {
    Store(p, a);
    Store(p + 2, b);
    Store(p + 4, c);
    Store(p + 6, d);
  }
  static T TimesI(T x) { return NegRe(Swap(x)); }
  // For x = 1 + 2i and w = 3 + 4i: x wr is (3, 6), the swapped x times wi is (8, 4), and negating
  // its real part and adding gives (-5, 10).
  static T MulComplex(T x, T wr, T wi) { return Add(Mul(x, wr), NegRe(Mul(Swap(x), wi))); }
};
#endif

namespace baseline {
// The stage code takes its function attributes from this macro, so each inclusion can name its own
// instruction set, and the namespace keeps the copies apart.
#define KESTIN_FFT_INLINE [[gnu::always_inline]] inline
#include "dsp/fft_stages.inc"
#undef KESTIN_FFT_INLINE
}  // namespace baseline

#ifdef KESTIN_SIMD_VEX
// Two complex values per vector (AVX), each operation one IEEE operation per lane.
#define KESTIN_FFT_AVX [[gnu::always_inline]] inline __attribute__((target("avx")))
struct TwoComplex {
  using T = __m256d;
  static constexpr int kWidth = 2;
  KESTIN_FFT_AVX static T Load(const double* p) { return _mm256_loadu_pd(p); }
  KESTIN_FFT_AVX static void Store(double* p, T x) { _mm256_storeu_pd(p, x); }
  KESTIN_FFT_AVX static T Splat(double a) { return _mm256_set1_pd(a); }
  KESTIN_FFT_AVX static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  KESTIN_FFT_AVX static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  KESTIN_FFT_AVX static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
  // Each selector bit picks the lower or upper double of its 128-bit half: 0x5 exchanges the two,
  // and 0xF in DupIm takes the upper one twice.
  KESTIN_FFT_AVX static T Swap(T x) { return _mm256_permute_pd(x, 0x5); }
  KESTIN_FFT_AVX static T DupRe(T x) { return _mm256_movedup_pd(x); }
  KESTIN_FFT_AVX static T DupIm(T x) { return _mm256_permute_pd(x, 0xF); }
  KESTIN_FFT_AVX static T Conj(T x) {
    return _mm256_xor_pd(x, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0));
  }
  KESTIN_FFT_AVX static T NegRe(T x) {
    return _mm256_xor_pd(x, _mm256_set_pd(0.0, -0.0, 0.0, -0.0));
  }
  KESTIN_FFT_AVX static T Reverse(T x) { return _mm256_permute2f128_pd(x, x, 0x01); }
  // a, b, c, d over p and p + 1: stored as a_p b_p c_p d_p a_p+1 b_p+1 c_p+1 d_p+1.
  KESTIN_FFT_AVX static void StoreInterleaved(double* p, T a, T b, T c, T d) {
    // Selector 0x20 joins the low halves of both operands and 0x31 the high halves, so the first
    // two stores hold the values of p and the last two those of p + 1.
    Store(p, _mm256_permute2f128_pd(a, b, 0x20));
    Store(p + 4, _mm256_permute2f128_pd(c, d, 0x20));
    Store(p + 8, _mm256_permute2f128_pd(a, b, 0x31));
    Store(p + 12, _mm256_permute2f128_pd(c, d, 0x31));
  }
  KESTIN_FFT_AVX static T TimesI(T x) { return NegRe(Swap(x)); }
  KESTIN_FFT_AVX static T MulComplex(T x, T wr, T wi) {
    return Add(Mul(x, wr), NegRe(Mul(Swap(x), wi)));
  }
};

// The same with the complex product's last step fused (one rounding per part).
#define KESTIN_FFT_FMA [[gnu::always_inline]] inline __attribute__((target("avx2,fma")))
struct TwoComplexFused : TwoComplex {
  KESTIN_FFT_FMA static T MulComplex(T x, T wr, T wi) {
    // fmaddsub subtracts in the even lanes and adds in the odd ones, which are the real and
    // imaginary parts, so no sign flip is needed. The last bits may differ from the builds that
    // are not fused.
    return _mm256_fmaddsub_pd(x, wr, Mul(Swap(x), wi));
  }
};

// Four complex values per vector (AVX-512 F), fused as TwoComplexFused, so the same bits. The
// shuffles are written as vector shuffles: GCC 12's intrinsics for them warn of an undefined
// operand.
#define KESTIN_FFT_512 [[gnu::always_inline]] inline __attribute__((target("avx512f,avx2,fma")))
struct FourComplexFused {
  using T = __m512d;
  static constexpr int kWidth = 4;
  KESTIN_FFT_512 static T Load(const double* p) { return _mm512_loadu_pd(p); }
  KESTIN_FFT_512 static void Store(double* p, T x) { _mm512_storeu_pd(p, x); }
  KESTIN_FFT_512 static T Splat(double a) { return _mm512_set1_pd(a); }
  KESTIN_FFT_512 static T Add(T a, T b) { return _mm512_add_pd(a, b); }
  KESTIN_FFT_512 static T Sub(T a, T b) { return _mm512_sub_pd(a, b); }
  KESTIN_FFT_512 static T Mul(T a, T b) { return _mm512_mul_pd(a, b); }
  KESTIN_FFT_512 static T Swap(T x) {
    return __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
  }
  KESTIN_FFT_512 static T DupRe(T x) {
    return __builtin_shufflevector(x, x, 0, 0, 2, 2, 4, 4, 6, 6);
  }
  KESTIN_FFT_512 static T DupIm(T x) {
    return __builtin_shufflevector(x, x, 1, 1, 3, 3, 5, 5, 7, 7);
  }
  // Goes through integers because the floating-point XOR on 512 bits belongs to AVX-512 DQ, and
  // only F is enabled here.
  KESTIN_FFT_512 static T Xor(T x, __m512i mask) {
    return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(x), mask));
  }
  KESTIN_FFT_512 static T Conj(T x) {
    return Xor(x, _mm512_set_epi64(kSign, 0, kSign, 0, kSign, 0, kSign, 0));
  }
  KESTIN_FFT_512 static T NegRe(T x) {
    return Xor(x, _mm512_set_epi64(0, kSign, 0, kSign, 0, kSign, 0, kSign));
  }
  KESTIN_FFT_512 static T Reverse(T x) {
    return __builtin_shufflevector(x, x, 6, 7, 4, 5, 2, 3, 0, 1);
  }
  // a, b, c, d over p .. p + 3: stored as a_p b_p c_p d_p a_p+1 ... d_p+3.
  KESTIN_FFT_512 static void StoreInterleaved(double* p, T a, T b, T c, T d) {
    // Indices 0 to 7 pick from the first operand and 8 to 15 from the second, so ab01 is a0 b0 a1
    // b1. The stores then join such halves into a0 b0 c0 d0 and so on.
    const T ab01 = __builtin_shufflevector(a, b, 0, 1, 8, 9, 2, 3, 10, 11);
    const T ab23 = __builtin_shufflevector(a, b, 4, 5, 12, 13, 6, 7, 14, 15);
    const T cd01 = __builtin_shufflevector(c, d, 0, 1, 8, 9, 2, 3, 10, 11);
    const T cd23 = __builtin_shufflevector(c, d, 4, 5, 12, 13, 6, 7, 14, 15);
    Store(p, __builtin_shufflevector(ab01, cd01, 0, 1, 2, 3, 8, 9, 10, 11));
    Store(p + 8, __builtin_shufflevector(ab01, cd01, 4, 5, 6, 7, 12, 13, 14, 15));
    Store(p + 16, __builtin_shufflevector(ab23, cd23, 0, 1, 2, 3, 8, 9, 10, 11));
    Store(p + 24, __builtin_shufflevector(ab23, cd23, 4, 5, 6, 7, 12, 13, 14, 15));
  }
  KESTIN_FFT_512 static T TimesI(T x) { return NegRe(Swap(x)); }
  KESTIN_FFT_512 static T MulComplex(T x, T wr, T wi) {
    return _mm512_fmaddsub_pd(x, wr, Mul(Swap(x), wi));
  }
  static constexpr long long kSign = static_cast<long long>(0x8000000000000000ull);
};

namespace vex {
#define KESTIN_FFT_INLINE KESTIN_FFT_AVX
#include "dsp/fft_stages.inc"
#undef KESTIN_FFT_INLINE
}  // namespace vex

namespace fused {
#define KESTIN_FFT_INLINE KESTIN_FFT_FMA
#include "dsp/fft_stages.inc"
#undef KESTIN_FFT_INLINE
}  // namespace fused

namespace wide {
#define KESTIN_FFT_INLINE KESTIN_FFT_512
#include "dsp/fft_stages.inc"
#undef KESTIN_FFT_INLINE
}  // namespace wide

// The wrappers carry the target attribute because always-inline code for a wider instruction set
// cannot be inlined into a function built for the baseline.
__attribute__((target("avx"))) void ForwardAvx(const RealFftTables& t, const double* in,
                                               double* out, double* work) {
  vex::Forward<TwoComplex>(t, in, out, work);
}

__attribute__((target("avx2,fma"))) void ForwardFma(const RealFftTables& t, const double* in,
                                                    double* out, double* work) {
  fused::Forward<TwoComplexFused>(t, in, out, work);
}

__attribute__((target("avx512f,avx2,fma"))) void ForwardAvx512(const RealFftTables& t,
                                                               const double* in, double* out,
                                                               double* work) {
  wide::Forward<FourComplexFused>(t, in, out, work);
}
#endif

// Vector builds need a first pass of at least four values per lane group.
constexpr int kVectorMinimum = 64;

// Reducing k first keeps the angle within one turn: k = 9 with n = 8 gives the same value as k =
// 1.
std::complex<double> Root(long long k, long long n) {
  return std::polar(
      1.0, static_cast<double>(k % n) * (-2.0 * std::numbers::pi) / static_cast<double>(n));
}

}  // namespace

// Accepts powers of two from 4 up. For any other n it returns false and leaves the object
// released, so Forward does nothing. It allocates, so it does not belong on the audio thread.
bool RealFft::Prepare(int n) {
  Release();
  if (n < 4 || (n & (n - 1)) != 0) return false;
  const int h = n / 2;
  // Sizes first, so that the table is allocated once and its pointers stay.
  const size_t first = h >= 4 ? static_cast<size_t>(2 * (h / 4)) : 0;
  size_t passes = 0;
  // Each pass has a quarter of the previous length and stores three complex twiddles, six doubles,
  // per butterfly. For n = 1024, h is 512 and the lengths 128, 32 and 8 take 192 + 48 + 12 = 252
  // doubles, after 256 for the first pass and before 514 for the unpacking.
  for (int len = h >= 4 ? h / 4 : h; len > 4; len /= 4)
    passes += static_cast<size_t>(6 * (len / 4));
  const size_t unpack = static_cast<size_t>(2 * (h / 2 + 1));
  table_.assign(first + passes + unpack, 0.0);
  double* t = table_.data();
  for (int p = 0; p < h / 4; ++p) {
    const std::complex<double> w = Root(p, h);
    t[2 * p] = w.real();
    t[2 * p + 1] = w.imag();
  }
  double* pass = t + first;
  // Must visit the same lengths as the size loop above, or the twiddles would run into the
  // unpacking table.
  for (int len = h >= 4 ? h / 4 : h; len > 4; len /= 4) {
    for (int p = 0; p < len / 4; ++p) {
      for (int r = 1; r <= 3; ++r) {
        const std::complex<double> w = Root(static_cast<long long>(p) * r, len);
        // The powers p, 2p and 3p lie side by side: p = 1, r = 2 goes to entries 8 and 9.
        pass[6 * p + 2 * (r - 1)] = w.real();
        pass[6 * p + 2 * (r - 1) + 1] = w.imag();
      }
    }
    pass += 6 * (len / 4);
  }
  double* u = t + first + passes;
  // The end is included because bin h / 2 is its own mirror image, hence the + 1 in the size of
  // this part.
  for (int k = 0; k <= h / 2; ++k) {
    // As the analyzer's transform always computed them.
    const std::complex<double> w =
        std::polar(1.0, static_cast<double>(k) * (-2.0 * std::numbers::pi) / n);
    u[2 * k] = w.real();
    u[2 * k + 1] = w.imag();
  }
  tables_.half = h;
  // These point into table_, so it must not be resized while they are in use; Release clears both
  // together.
  tables_.first = t;
  tables_.passes = t + first;
  tables_.unpack = u;
  n_ = n;
  return true;
}

void RealFft::Release() {
  n_ = 0;
  table_.clear();
  tables_ = RealFftTables{};
}

void RealFft::Forward(const double* in, double* out, double* work) const {
  // Without a successful Prepare the output is left as it was.
  if (n_ == 0) return;
#ifdef KESTIN_SIMD_VEX
  // Shorter transforms, and any instruction set without a case below, fall through to the baseline
  // build.
  if (n_ >= kVectorMinimum) {
    switch (SelectedKernelIsa()) {
      case KernelIsa::kAvx2Fma:
        // AVX-512 is a choice within the AVX2 and FMA case, and both fused builds give the same
        // bits.
        if (Avx512KernelsSelected())
          ForwardAvx512(tables_, in, out, work);
        else
          ForwardFma(tables_, in, out, work);
        return;
      case KernelIsa::kAvx:
        ForwardAvx(tables_, in, out, work);
        return;
      default:
        break;
    }
  }
#endif
  baseline::Forward<OneComplex>(tables_, in, out, work);
}

}  // namespace kestin
