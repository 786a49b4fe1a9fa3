// The real transform in every build the processor has: against the transform the analyzer ran
// before (a radix-2 complex transform of half the length and an unpacking pass) to 1e-12 of
// the spectrum's size at every size the analyzer uses, against a direct DFT in long double,
// bit for bit between the SSE2 and AVX builds and between the AVX2 + FMA build and its 512-bit
// twin, and the same in place as out of place.
#include "dsp/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/kernel_isa.h"

namespace kestin {
namespace {

// One variant of the transform kernels to test. The 512-bit variant has no KernelIsa value of its
// own: it is kAvx2Fma with avx512 set, so isa and avx512 have to be chosen together through
// Select.
struct Build {
  KernelIsa isa;
  bool avx512;
  const char* name;
};

// The order matters: BuildsOfOneKindGiveTheSameBits pairs entries 0 with 1 and 2 with 3 by index.
constexpr Build kBuilds[] = {{KernelIsa::kSse2, false, "sse2"},
                             {KernelIsa::kAvx, false, "avx"},
                             {KernelIsa::kAvx2Fma, false, "avx2+fma"},
                             {KernelIsa::kAvx2Fma, true, "avx512"}};

// The kernel choice outlives the test that makes it, so each test that calls Select holds one of
// these. The destructor puts the defaults back even when an ASSERT returns early.
struct BuildScope {
  ~BuildScope() {
    SelectKernelIsa(DefaultKernelIsa());
    AllowAvx512Kernels(true);
  }
};

// Selects the build; false when the processor lacks it.
bool Select(const Build& b) {
  // Both switches are set before the results are combined. A short-circuit on the first would
  // leave the 512-bit switch as the previous build had it.
  const bool isa = SelectKernelIsa(b.isa) == b.isa;
  const bool wide = AllowAvx512Kernels(b.avx512) == b.avx512;
  return isa && wide;
}

std::vector<double> Noise(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = u(rng);
  return x;
}

// Uses a fresh RealFft and separate output and work buffers of n doubles each. The result is
// packed: [0] holds bin 0, [1] holds bin n/2, and [2k], [2k+1] hold the real and imaginary parts
// of bin k.
std::vector<double> Transform(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  RealFft fft;
  EXPECT_TRUE(fft.Prepare(n));
  std::vector<double> out(x.size()), work(x.size());
  fft.Forward(x.data(), out.data(), work.data());
  return out;
}

// The analyzer's earlier transform, kept here as the reference of what it showed.
std::vector<double> EarlierTransform(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  const int half = n / 2;
  std::vector<std::complex<double>> z(static_cast<size_t>(half));
  std::vector<std::complex<double>> twiddles(static_cast<size_t>(std::max(1, half / 2)));
  FillTwiddles(twiddles.data(), half);
  // Even samples become real parts and odd samples imaginary parts, so a complex transform of n/2
  // points covers n real ones.
  for (int j = 0; j < half; ++j) z[j] = {x[2 * j], x[2 * j + 1]};
  TransformInPlace(z.data(), half, twiddles.data());
  std::vector<double> out(x.size());
  // z[0] holds the sum of the even samples and the sum of the odd ones. For x = {1, 2, 3, 4} it is
  // 4 + 6i, which gives bin 0 = 10 and bin 2 = -2.
  out[0] = z[0].real() + z[0].imag();
  out[1] = z[0].real() - z[0].imag();
  for (int k = 1; k < half; ++k) {
    // The conjugate mirror bin separates the two interleaved spectra. Here odd is i times the
    // spectrum of the odd samples, hence the swapped parts below: the bin is even - i * w * odd.
    // For x = {1, 2, 3, 4} and k = 1, even = -2, odd = -2i and w = -i, giving -2 + 2i.
    const std::complex<double> a = z[k], b = std::conj(z[half - k]);
    const std::complex<double> even = 0.5 * (a + b), odd = 0.5 * (a - b);
    const std::complex<double> w =
        std::polar(1.0, static_cast<double>(k) * (-2.0 * std::numbers::pi) / n);
    out[2 * k] = even.real() + (w.real() * odd.imag() + w.imag() * odd.real());
    out[2 * k + 1] = even.imag() - (w.real() * odd.real() - w.imag() * odd.imag());
  }
  return out;
}

// Divides by the n/2 complex slots, not the n doubles, so this is the rms magnitude of a bin.
double Rms(const std::vector<double>& spectrum) {
  double sum = 0.0;
  for (double v : spectrum) sum += v * v;
  return std::sqrt(sum / static_cast<double>(spectrum.size() / 2));
}

double WorstDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double worst = 0.0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
  return worst;
}

TEST(RealFft, WithinTheRuleOfTheEarlierTransformInEveryBuild) {
  BuildScope restore;
  for (const Build& b : kBuilds) {
    if (!Select(b)) continue;
    for (int n : {4, 8, 16, 32, 64, 128, 256, 2048, 8192, 16384, 32768}) {
      const std::vector<double> x = Noise(n, 7u + static_cast<unsigned>(n));
      const std::vector<double> got = Transform(x), want = EarlierTransform(x);
      const double worst = WorstDifference(got, want);
      // The bound scales with the spectrum because bins of noise grow as the square root of n.
      EXPECT_LT(worst, 1e-12 * Rms(want)) << b.name << " n " << n;
      if (n == 32768) std::printf("[%s] 32768: worst %.2e of rms\n", b.name, worst / Rms(want));
    }
  }
}

TEST(RealFft, DirectDftInLongDouble) {
  BuildScope restore;
  for (const Build& b : kBuilds) {
    if (!Select(b)) continue;
    for (int n : {4, 8, 32, 64, 512, 16384}) {
      const std::vector<double> x = Noise(n, 3u + static_cast<unsigned>(n));
      const std::vector<double> got = Transform(x);
      const double tolerance = 1e-12 * Rms(got);
      std::vector<int> bins;
      if (n <= 512) {
        for (int k = 0; k <= n / 2; ++k) bins.push_back(k);
      } else {
        // A direct sum costs n terms per bin, so the large size checks only both ends, the
        // neighbours of n/4 and a few bins between.
        bins = {0, 1, 2, 3, 5, 171, n / 8 + 5, n / 4 - 1, n / 4, n / 4 + 1, n / 2 - 1, n / 2};
      }
      for (int k : bins) {
        long double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
          // Reducing k * j modulo n in integers keeps the angle within one turn, where it loses no
          // precision. With n = 8, k = 3, j = 5, 15 becomes 7.
          const long double a = -2.0L * std::numbers::pi_v<long double> *
                                static_cast<long double>((static_cast<long long>(k) * j) % n) / n;
          re += x[j] * std::cos(a);
          im += x[j] * std::sin(a);
        }
        // Bin n/2 has to come from got[1], since got[2 * k] would lie past the end. Both end bins
        // are purely real for real input.
        const double gotRe = k == 0 ? got[0] : k == n / 2 ? got[1] : got[2 * k];
        const double gotIm = k == 0 || k == n / 2 ? 0.0 : got[2 * k + 1];
        EXPECT_NEAR(gotRe, static_cast<double>(re), tolerance) << b.name << " n " << n << " " << k;
        EXPECT_NEAR(gotIm, static_cast<double>(im), tolerance) << b.name << " n " << n << " " << k;
      }
    }
  }
}

// Builds of one kind do the same operations on every element: the same bits.
TEST(RealFft, BuildsOfOneKindGiveTheSameBits) {
  BuildScope restore;
  const std::pair<Build, Build> pairs[] = {{kBuilds[0], kBuilds[1]}, {kBuilds[2], kBuilds[3]}};
  for (const auto& [a, b] : pairs) {
    for (int n : {64, 128, 1024, 8192, 16384, 32768}) {
      const std::vector<double> x = Noise(n, 11u + static_cast<unsigned>(n));
      if (!Select(a)) continue;
      const std::vector<double> first = Transform(x);
      if (!Select(b)) continue;
      const std::vector<double> second = Transform(x);
      // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
      EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(double)), 0)
          << a.name << " against " << b.name << " n " << n;
    }
  }
}

TEST(RealFft, InPlaceAsOutOfPlace) {
  BuildScope restore;
  for (const Build& b : kBuilds) {
    if (!Select(b)) continue;
    for (int n : {4, 8, 64, 128, 8192}) {
      const std::vector<double> x = Noise(n, 5u);
      RealFft fft;
      ASSERT_TRUE(fft.Prepare(n));
      // Only input and output share storage; work stays separate, and x is kept intact for the
      // second run.
      std::vector<double> buffer = x, work(x.size());
      fft.Forward(buffer.data(), buffer.data(), work.data());
      const std::vector<double> apart = Transform(x);
      EXPECT_EQ(std::memcmp(buffer.data(), apart.data(), apart.size() * sizeof(double)), 0)
          << b.name << " n " << n;
    }
  }
}

TEST(RealFft, RefusesSizesThatAreNoPowerOfTwo) {
  RealFft fft;
  // 1 and 2 are powers of two but are refused as well.
  for (int n : {-8, 0, 1, 2, 3, 6, 1000, 8191}) {
    EXPECT_FALSE(fft.Prepare(n)) << n;
    EXPECT_FALSE(fft.Prepared()) << n;
  }
  // The same object must still accept a valid size after the refusals.
  EXPECT_TRUE(fft.Prepare(8192));
  EXPECT_EQ(fft.Size(), 8192);
}

}  // namespace
}  // namespace kestin
