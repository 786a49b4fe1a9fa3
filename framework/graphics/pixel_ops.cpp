/*
 * Runs along rows of pixels and coverage bytes: finding where a run of coverage ends, blending a
 * colour or an image over pixels, and multiplying masks. Pixels are 32-bit with alpha in the top
 * byte and the source colours already multiplied by it. Most operations exist in scalar, SSE2 and
 * AVX2 form; a vector loop takes whole blocks and passes the remainder to the next narrower form,
 * ending in the scalar one. The public functions at the end choose the form from one shared
 * setting, filled from the processor at start-up. All forms must give identical results, so a
 * change to one has to be made in the others.
 */
#include "framework/graphics/pixel_ops.h"

#include <atomic>
#include <cstring>

#include "framework/graphics/color.h"

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
// Defined when the build's baseline already includes SSE2, which is why DetectBest needs no
// run-time test for it.
#define KESTIN_PIXEL_SSE2 1
#endif
#if defined(KESTIN_PIXEL_SSE2) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KESTIN_PIXEL_AVX2 1
// Lets single functions use AVX2 while the rest of the file stays at the baseline. Such functions
// may run only after the processor has been found to support it.
#define KESTIN_AVX2_TARGET __attribute__((target("avx2")))
#endif

namespace kestin::graphics {
namespace {

// ---- scalar (the reference every vector build equals) ----

int ScanWhileScalar(const uint8_t* p, int i, int n, uint8_t v) {
  // Repeats v in all eight bytes: 0xAB becomes 0xABABABABABABABAB.
  const uint64_t pattern = 0x0101010101010101ull * v;
  while (i + 8 <= n) {
    // Copied with memcpy because p + i need not be aligned.
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    const uint64_t diff = w ^ pattern;
    if (diff != 0) {
      // The lowest differing byte is the first in memory on a little-endian processor.
      for (int k = 0; k < 8; ++k) {
        // Bytes are tested in memory order, and since the words differ one of them is sure to
        // return.
        if (p[i + k] != v) return i + k;
      }
    }
    i += 8;
  }
  while (i < n && p[i] == v) ++i;
  // The result is n when the run reaches the end, and i unchanged when the range is empty.
  return i;
}

int ScanPartialScalar(const uint8_t* p, int i, int n) {
  while (i < n && p[i] != 0 && p[i] != 255) ++i;
  // Stops at the first byte that is fully clear or fully covered, so the run passed over is the
  // one needing per-pixel coverage.
  return i;
}

int ScanHalfScalar(const uint8_t* p, int i, int n, bool half) {
  while (i < n && (p[i] >= 128) == half) ++i;
  return i;
}

void BlendColourScalar(uint32_t colour, uint32_t* dst, int n) {
  // The share of the destination that shows through, the same for the whole run because the colour
  // is constant.
  const uint32_t keep = 255u - (colour >> 24);
  for (int i = 0; i < n; ++i) dst[i] = colour + MulPixel(dst[i], keep);
}

void BlendColourCoverageScalar(uint32_t colour, const uint8_t* cov, uint32_t* dst, int n) {
  // Coverage scales the colour's alpha along with its channels, so the destination is then
  // weakened by the scaled alpha and not by the original one.
  for (int i = 0; i < n; ++i) dst[i] = Over(MulPixel(colour, cov[i]), dst[i]);
}

void BlendImageScalar(const uint32_t* src, uint32_t* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = Over(src[i], dst[i]);
}

void MulBytesScalar(const uint8_t* a, const uint8_t* b, uint8_t* out, int n) {
  // Each element is read before its place is written, so out may be the same array as a or b; the
  // vector forms load both inputs before storing and keep this.
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(Mul255(a[i], b[i]));
}

#ifdef KESTIN_PIXEL_SSE2
// ---- SSE2: four pixels a step, channels widened to 16 bits ----

// x * y / 255 rounded, per 16-bit lane (x, y at most 255): the formula of Mul255.
inline __m128i Div255x(__m128i product) {
  // The largest product, 65025, becomes 65153 and then 65407 after the second addition, so it
  // still fits 16 unsigned bits. The shifts must be logical, as such values would be negative if
  // signed. For 200 * 100: 20128, plus 78, shifted by 8 gives 78.
  const __m128i t = _mm_add_epi16(product, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
inline __m128i AlphaLanes(__m128i p16) {
  // Lane 3 of each pixel holds the alpha, being the top byte in little-endian order; the two
  // shuffles copy it over the four lanes of the low and the high pixel.
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, _MM_SHUFFLE(3, 3, 3, 3)),
                             _MM_SHUFFLE(3, 3, 3, 3));
}
// Each pixel's destination times (255 - the source alpha), both 16-bit widened.
inline __m128i KeepOf(__m128i dst16, __m128i src16) {
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), AlphaLanes(src16));
  // The low half of the product is enough, since 255 * 255 fits in 16 bits.
  return Div255x(_mm_mullo_epi16(dst16, inv));
}

int ScanWhileSse2(const uint8_t* p, int i, int n, uint8_t v) {
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(v));
  while (i + 16 <= n) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(x, pattern));
    // One mask bit stands for one byte, the lowest for the first. If five bytes match and the
    // sixth differs, the inverted mask has five trailing zeros, giving i + 5. The inversion also
    // sets the bits above 16, which the AND clears.
    if (same != 0xFFFF) return i + __builtin_ctz(~same & 0xFFFF);
    i += 16;
  }
  return ScanWhileScalar(p, i, n, v);
}

int ScanPartialSse2(const uint8_t* p, int i, int n) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(static_cast<char>(-1));
  while (i + 16 <= n) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int ends =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, zero), _mm_cmpeq_epi8(x, full)));
    // Nonzero here, as the count of trailing zeros is undefined for zero.
    if (ends != 0) return i + __builtin_ctz(ends);
    i += 16;
  }
  return ScanPartialScalar(p, i, n);
}

int ScanHalfSse2(const uint8_t* p, int i, int n, bool half) {
  // The top bit of each byte is whether it reaches 128.
  const int same = half ? 0xFFFF : 0;
  while (i + 16 <= n) {
    const int top = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    // The exclusive or leaves a one at every byte on the other side of 128, whichever side the run
    // is on.
    if (top != same) return i + __builtin_ctz(static_cast<unsigned>(top ^ same));
    i += 16;
  }
  return ScanHalfScalar(p, i, n, half);
}

void BlendColourSse2(uint32_t colour, uint32_t* dst, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
  // All lanes share one factor, so the alpha need not be spread per pixel as in KeepOf.
  const __m128i keep = _mm_set1_epi16(static_cast<short>(255u - (colour >> 24)));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = Div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep));
    const __m128i hi = Div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep));
    // A plain 32-bit addition does not carry between channels as long as no colour channel exceeds
    // its alpha. Colour 0x80400000 over 0xFFFFFFFF keeps 127 of 255: 0x7F7F7F7F is added and gives
    // 0xFFBF7F7F.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_add_epi32(c, _mm_packus_epi16(lo, hi)));
  }
  BlendColourScalar(colour, dst + i, n - i);
}

void BlendColourCoverageSse2(uint32_t colour, const uint8_t* cov, uint32_t* dst, int n) {
  const __m128i zero = _mm_setzero_si128();
  // Two widened copies of the colour, which serve both the low and the high pair of pixels.
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    int32_t k;
    // Reads exactly four coverage bytes, so nothing past the end of the row is touched.
    std::memcpy(&k, cov + i, 4);
    // Coverage of each pixel in all four of its 16-bit lanes.
    const __m128i k16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(k), zero);
    // Coverages k0 to k3 become k0 k0 k1 k1 k2 k2 k3 k3; the 32-bit unpacks below double them
    // again, to four of k0 and four of k1, then the same for k2 and k3.
    const __m128i k32 = _mm_unpacklo_epi16(k16, k16);
    const __m128i s0 = Div255x(_mm_mullo_epi16(c16, _mm_unpacklo_epi32(k32, k32)));
    const __m128i s1 = Div255x(_mm_mullo_epi16(c16, _mm_unpackhi_epi32(k32, k32)));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Takes the alpha from s0, the colour after coverage, matching the order of the scalar form.
    const __m128i d0 = KeepOf(_mm_unpacklo_epi8(d, zero), s0);
    const __m128i d1 = KeepOf(_mm_unpackhi_epi8(d, zero), s1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_add_epi32(_mm_packus_epi16(s0, s1), _mm_packus_epi16(d0, d1)));
  }
  BlendColourCoverageScalar(colour, cov + i, dst + i, n - i);
}

void BlendImageSse2(const uint32_t* src, uint32_t* dst, int n) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // The source is widened just to read its alpha; its channels are added below unscaled, so they
    // must already be multiplied by alpha.
    const __m128i d0 = KeepOf(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i d1 = KeepOf(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_add_epi32(s, _mm_packus_epi16(d0, d1)));
  }
  BlendImageScalar(src + i, dst + i, n - i);
}

void MulBytesSse2(const uint8_t* a, const uint8_t* b, uint8_t* out, int n) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  // These are single bytes and not pixels, so a step covers sixteen values, widened in two halves
  // of eight.
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo =
        Div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)));
    const __m128i hi =
        Div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  MulBytesScalar(a + i, b + i, out + i, n - i);
}
#endif

#ifdef KESTIN_PIXEL_AVX2
// ---- AVX2: eight pixels a step; unpacks work within each 128-bit half, and the packs undo
// them in the same order. Plain leaf loops whose vectors stay in registers (Win64 GCC does not
// align 32-byte stack slots). ----

[[gnu::always_inline]] inline KESTIN_AVX2_TARGET __m256i Div255y(__m256i product) {
  // The same arithmetic as Div255x in sixteen lanes; the two must stay in step for the results to
  // agree.
  const __m256i t = _mm256_add_epi16(product, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
[[gnu::always_inline]] inline KESTIN_AVX2_TARGET __m256i KeepOfY(__m256i dst16, __m256i src16) {
  // The shuffles act within each 128-bit half, which suits the alpha copy because no pixel
  // straddles the halves.
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src16, _MM_SHUFFLE(3, 3, 3, 3)),
                                           _MM_SHUFFLE(3, 3, 3, 3));
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return Div255y(_mm256_mullo_epi16(dst16, inv));
}

KESTIN_AVX2_TARGET int ScanWhileAvx2(const uint8_t* p, int i, int n, uint8_t v) {
  const __m256i pattern = _mm256_set1_epi8(static_cast<char>(v));
  while (i + 32 <= n) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const uint32_t same =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, pattern)));
    // All 32 bits carry a byte here, so the inverted mask needs no trimming as it does in the SSE2
    // form.
    if (same != 0xFFFFFFFFu) return i + __builtin_ctz(~same);
    i += 32;
  }
  // At most 31 bytes remain; SSE2 takes one block of sixteen if it can and the scalar loop the
  // rest.
  return ScanWhileSse2(p, i, n, v);
}

KESTIN_AVX2_TARGET int ScanPartialAvx2(const uint8_t* p, int i, int n) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi8(static_cast<char>(-1));
  while (i + 32 <= n) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const uint32_t ends = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(x, zero), _mm256_cmpeq_epi8(x, full))));
    // The lowest set bit is the first byte equal to 0 or 255.
    if (ends != 0) return i + __builtin_ctz(ends);
    i += 32;
  }
  return ScanPartialSse2(p, i, n);
}

KESTIN_AVX2_TARGET void BlendColourAvx2(uint32_t colour, uint32_t* dst, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c = _mm256_set1_epi32(static_cast<int>(colour));
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(255u - (colour >> 24)));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    // The low unpack holds pixels 0, 1, 4 and 5, the high one 2, 3, 6 and 7; the pack below puts
    // them back as 0 to 7.
    const __m256i lo = Div255y(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep));
    const __m256i hi = Div255y(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_add_epi32(c, _mm256_packus_epi16(lo, hi)));
  }
  BlendColourSse2(colour, dst + i, n - i);
}

KESTIN_AVX2_TARGET void BlendColourCoverageAvx2(uint32_t colour, const uint8_t* cov, uint32_t* dst,
                                                int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // Pixels 0-3 in the low half, 4-7 in the high half; each coverage in both 16-bit halves.
    const __m256i k32 = _mm256_mullo_epi32(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cov + i))),
        _mm256_set1_epi32(0x00010001));
    // The multiplication has turned a coverage of 0x80 into 0x00800080, and the unpack doubles
    // that to four lanes. It yields coverages 0, 1, 4 and 5, the same pixels as the low unpack of
    // the destination, so colour and destination stay paired.
    const __m256i s0 = Div255y(_mm256_mullo_epi16(c16, _mm256_unpacklo_epi32(k32, k32)));
    const __m256i s1 = Div255y(_mm256_mullo_epi16(c16, _mm256_unpackhi_epi32(k32, k32)));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i d0 = KeepOfY(_mm256_unpacklo_epi8(d, zero), s0);
    const __m256i d1 = KeepOfY(_mm256_unpackhi_epi8(d, zero), s1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_add_epi32(_mm256_packus_epi16(s0, s1), _mm256_packus_epi16(d0, d1)));
  }
  BlendColourCoverageSse2(colour, cov + i, dst + i, n - i);
}

KESTIN_AVX2_TARGET void BlendImageAvx2(const uint32_t* src, uint32_t* dst, int n) {
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    // Source and destination go through the same unpack, so each pixel meets its own alpha.
    const __m256i d0 = KeepOfY(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero));
    const __m256i d1 = KeepOfY(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_add_epi32(s, _mm256_packus_epi16(d0, d1)));
  }
  BlendImageSse2(src + i, dst + i, n - i);
}

KESTIN_AVX2_TARGET void MulBytesAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, int n) {
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i lo =
        Div255y(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero)));
    const __m256i hi =
        Div255y(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  // Up to 31 bytes are left, handled by one SSE2 step at most and then singly.
  MulBytesSse2(a + i, b + i, out + i, n - i);
}
#endif

PixelIsa DetectBest() {
#ifdef KESTIN_PIXEL_AVX2
  // This runs during static initialisation, possibly before the compiler's own processor data is
  // filled, so it is filled here before the query.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return PixelIsa::kAvx2;
#endif
#ifdef KESTIN_PIXEL_SSE2
  return PixelIsa::kSse2;
#else
  return PixelIsa::kScalar;
#endif
}

// Must stay above gSelected, whose initial value is read from it; objects in one file are
// initialised in order of definition.
const PixelIsa gBest = DetectBest();
// Set during static initialisation; any call before that takes the scalar path.
std::atomic<int> gSelected{static_cast<int>(gBest)};

inline PixelIsa Isa() {
  // Relaxed order is enough: the value guards no other data, and a thread that still sees the
  // former choice computes the same pixels.
  return static_cast<PixelIsa>(gSelected.load(std::memory_order_relaxed));
}

}  // namespace

PixelIsa SelectedPixelIsa() {
  return Isa();
}

PixelIsa SelectPixelIsa(PixelIsa wanted) {
  // Caps the request at what the processor can run, relying on the enumeration growing from narrow
  // to wide. Asking for AVX2 where SSE2 is the best stores and returns SSE2.
  const PixelIsa chosen = static_cast<int>(wanted) < static_cast<int>(gBest) ? wanted : gBest;
  gSelected.store(static_cast<int>(chosen), std::memory_order_relaxed);
  return chosen;
}

int ScanHalf(const uint8_t* p, int i, int n, bool half) {
#ifdef KESTIN_PIXEL_SSE2
  // There is no AVX2 form of this scan, so an AVX2 selection uses the SSE2 one, which is why the
  // dispatch macro is not used here.
  if (Isa() != PixelIsa::kScalar) return ScanHalfSse2(p, i, n, half);
#endif
  return ScanHalfScalar(p, i, n, half);
}

#if defined(KESTIN_PIXEL_AVX2)
// Expands to the whole body of a function, returns included, so nothing may follow it. It pastes
// the suffix onto the name, so an operation needs all three forms; the void ones work too, since a
// void call may be returned from a void function.
#define KESTIN_PIXEL_DISPATCH(name, ...) \
  switch (Isa()) {                       \
    case PixelIsa::kAvx2:                \
      return name##Avx2(__VA_ARGS__);    \
    case PixelIsa::kSse2:                \
      return name##Sse2(__VA_ARGS__);    \
    default:                             \
      return name##Scalar(__VA_ARGS__);  \
  }
#elif defined(KESTIN_PIXEL_SSE2)
#define KESTIN_PIXEL_DISPATCH(name, ...)                          \
  if (Isa() != PixelIsa::kScalar) return name##Sse2(__VA_ARGS__); \
  return name##Scalar(__VA_ARGS__);
#else
#define KESTIN_PIXEL_DISPATCH(name, ...) return name##Scalar(__VA_ARGS__);
#endif

int ScanWhile(const uint8_t* p, int i, int n, uint8_t v) {
  // With bytes 0 0 0 7, i 0, n 4 and v 0 the result is 3.
  KESTIN_PIXEL_DISPATCH(ScanWhile, p, i, n, v)
}
int ScanPartial(const uint8_t* p, int i, int n) {
  // With bytes 40 90 255 from index 0 the result is 2.
  KESTIN_PIXEL_DISPATCH(ScanPartial, p, i, n)
}
void BlendColour(uint32_t colour, uint32_t* dst, int n) {
  KESTIN_PIXEL_DISPATCH(BlendColour, colour, dst, n)
}
void BlendColourCoverage(uint32_t colour, const uint8_t* cov, uint32_t* dst, int n) {
  // Takes one coverage byte per pixel: 0 leaves the pixel as it was, 255 equals BlendColour.
  KESTIN_PIXEL_DISPATCH(BlendColourCoverage, colour, cov, dst, n)
}
void BlendImage(const uint32_t* src, uint32_t* dst, int n) {
  KESTIN_PIXEL_DISPATCH(BlendImage, src, dst, n)
}
void MulBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, int n) {
  KESTIN_PIXEL_DISPATCH(MulBytes, a, b, out, n)
}

}  // namespace kestin::graphics
