// The analyzer's real transform against references that share none of its arithmetic: a direct
// DFT in long double at sampled bins (every platform) and FFTW over whole spectra (Linux), on
// random data at every size the analyzer uses.
#include "ui/analyzer/analyzer_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>
#if KESTIN_HAVE_FFTW
#include <fftw3.h>
#endif

namespace kestin::ui {
namespace {

// Runs seeded random input through the transform once and keeps input and spectrum together, so
// each reference can be computed from the same samples. TransformRandom prepares the transform,
// fills aligned buffers and copies the result out; Bin then hides the packed layout from the
// comparisons. Errors are judged against the spectrum's rms, since a bin that happens to be small
// still carries rounding error from the whole input.
struct Transformed {
  std::vector<double> input;
  std::vector<double> out;  // ordered: DC, Nyquist, then re/im of bins 1 .. n/2 - 1
  double rms = 0.0;         // of the spectrum's magnitudes
};

Transformed TransformRandom(int n, unsigned seed) {
  Transformed t;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  t.input.resize(static_cast<std::size_t>(n));
  for (double& v : t.input) v = u(rng);
  AnalyzerFft fft;
  fft.Prepare(n);
  AlignedDoubles in = MakeAlignedDoubles(n), out = MakeAlignedDoubles(n),
                 work = MakeAlignedDoubles(n);
  std::copy(t.input.begin(), t.input.end(), in.get());
  fft.Forward(in.get(), out.get(), work.get());
  t.out.assign(out.get(), out.get() + n);
  double sum = 0.0;
  for (double v : t.out) sum += v * v;
  // The n packed values make up about n / 2 complex bins, hence the divisor. For 8192 samples the
  // rms is near sqrt(8192 / 3) = 52, so 1e-12 of it allows an error of about 5e-11.
  t.rms = std::sqrt(sum / (n / 2));
  return t;
}

// Takes k from 0 to n / 2. DC and Nyquist are purely real for real input and share the first two
// slots, so both must be handled before the general pairs, which start with bin 1 at out[2] and
// out[3].
std::complex<double> Bin(const Transformed& t, int k) {
  const int n = static_cast<int>(t.out.size());
  if (k == 0) return t.out[0];
  if (k == n / 2) return t.out[1];
  return {t.out[2 * k], t.out[2 * k + 1]};
}

TEST(AnalyzerFft, DirectDftAtSampledBins) {
  for (int n : {8192, 16384, 32768}) {
    const Transformed t = TransformRandom(n, 11u + n);
    for (int k : {0, 1, 2, 3, 171, n / 8 + 5, n / 4, n / 2 - 1, n / 2}) {
      long double re = 0, im = 0;
      for (int j = 0; j < n; ++j) {
        // Reducing k x j modulo n in integers is exact and keeps the angle within one turn: for n
        // = 8192, k = 171 and j = 100, 17100 becomes 716. The sums carry no 1 / n factor, so
        // Forward must be unscaled too.
        const long double a = -2.0L * std::numbers::pi_v<long double> *
                              static_cast<long double>((static_cast<int64_t>(k) * j) % n) / n;
        re += t.input[j] * std::cos(a);
        im += t.input[j] * std::sin(a);
      }
      const std::complex<double> got = Bin(t, k);
      EXPECT_NEAR(got.real(), static_cast<double>(re), 1e-12 * t.rms) << n << " bin " << k;
      EXPECT_NEAR(got.imag(), static_cast<double>(im), 1e-12 * t.rms) << n << " bin " << k;
    }
  }
}

TEST(AnalyzerFft, RefusesSizesThatAreNoPowerOfTwo) {
  AnalyzerFft fft;
  // 2 is refused although it is a power of two, so a size must also be large enough.
  for (int n : {0, 2, 3, 1000, 8191}) {
    fft.Prepare(n);
    EXPECT_FALSE(fft.Prepared()) << n;
  }
  fft.Prepare(8192);
  EXPECT_EQ(fft.Size(), 8192);
}

#if KESTIN_HAVE_FFTW
TEST(AnalyzerFft, MatchesFftwEverywhere) {
  for (int n : {8192, 16384, 32768}) {
    const Transformed t = TransformRandom(n, 5u + n);
    std::vector<double> in(t.input);
    std::vector<fftw_complex> ref(static_cast<std::size_t>(n / 2 + 1));
    // FFTW_ESTIMATE plans without touching the arrays; a measuring flag would overwrite the input
    // filled above.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), ref.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    double worst = 0.0;
    for (int k = 0; k <= n / 2; ++k) {
      const std::complex<double> d = Bin(t, k) - std::complex<double>(ref[k][0], ref[k][1]);
      worst = std::max(worst, std::abs(d));
    }
    EXPECT_LT(worst, 1e-12 * t.rms) << n;
  }
}
#endif

}  // namespace
}  // namespace kestin::ui
