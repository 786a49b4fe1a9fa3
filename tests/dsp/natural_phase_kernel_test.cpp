// The Natural Phase stage's building blocks against exact references: the FFT against a direct
// DFT, kernels from spectra whose inverse transform is known, the placement algebra, the sizes
// per sample rate and the storage rules of prepare and reset.
#include "dsp/natural_phase_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/design/response.h"
#include "dsp/fft.h"
#include "dsp/natural_phase.h"
#include "tests/support/alloc_counter.h"

namespace kestin {
namespace {

using Complex = std::complex<double>;

std::vector<Complex> Twiddles(int n) {
  std::vector<Complex> w(static_cast<size_t>(n / 2));
  for (int k = 0; k < n / 2; ++k)
    w[static_cast<size_t>(k)] = std::polar(1.0, -2.0 * std::numbers::pi * k / n);
  return w;
}

TEST(NaturalPhaseKernel, TransformMatchesDirectDft) {
  for (int n : {2, 8, 64, 512, 2048}) {
    std::vector<Complex> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      x[static_cast<size_t>(i)] = Complex(std::sin(0.37 * i + 0.1), std::cos(1.3 * ((i * i) % 17)));
    // Direct DFT with exactly reduced angles: e^(-2 pi i (k i mod n) / n).
    std::vector<Complex> unit(static_cast<size_t>(n));
    for (int m = 0; m < n; ++m)
      unit[static_cast<size_t>(m)] = Complex(std::cos(2.0 * std::numbers::pi * m / n),
                                             -std::sin(2.0 * std::numbers::pi * m / n));
    std::vector<Complex> expected(static_cast<size_t>(n));
    double scale = 0.0;
    for (int k = 0; k < n; ++k) {
      Complex sum = 0.0;
      for (int i = 0; i < n; ++i)
        sum += x[static_cast<size_t>(i)] *
               unit[static_cast<size_t>((static_cast<long long>(k) * i) % n)];
      expected[static_cast<size_t>(k)] = sum;
      scale = std::max(scale, std::abs(sum));
    }
    const std::vector<Complex> w = Twiddles(n);
    TransformInPlace(x.data(), n, w.data());
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(std::abs(x[static_cast<size_t>(k)] - expected[static_cast<size_t>(k)]), 0.0,
                  1e-12 * scale)
          << "n " << n << " bin " << k;
  }
}

struct SizeCase {
  double fs;
  int halfLength, taps, fftSize, crossfade;
};

class NaturalPhaseSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(NaturalPhaseSizes, FollowTheSampleRate) {
  const SizeCase c = GetParam();
  auto stage = std::make_unique<NaturalPhaseFir>();
  PrepareNaturalPhase(*stage, c.fs);
  EXPECT_EQ(stage->halfLength, c.halfLength);
  EXPECT_EQ(stage->taps, c.taps);
  EXPECT_EQ(stage->fftSize, c.fftSize);
  EXPECT_EQ(stage->crossfadeLength, c.crossfade);
  EXPECT_EQ(stage->digitalBins.size(), static_cast<size_t>(c.fftSize / 2 + 1));
  EXPECT_EQ(stage->twiddles.size(), static_cast<size_t>(c.fftSize / 2));
  BandParams bands[kNumBands];
  bands[3].active = 1;
  bands[3].gainDb = 4.0;
  TakeBandSnapshot(*stage, bands);
  const int units = (c.fftSize / 2 + 128) / 128;
  EXPECT_EQ(stage->unitsPerPass, units);
  EXPECT_EQ(stage->buildSteps, units * 3 + 1 + 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, NaturalPhaseSizes,
                         ::testing::Values(SizeCase{44100, 32, 65, 512, 441},
                                           SizeCase{48000, 32, 65, 512, 480},
                                           SizeCase{96000, 64, 129, 1024, 960},
                                           SizeCase{192000, 128, 257, 2048, 1920}));

TEST(NaturalPhaseKernel, KernelOfAKnownSpectrumIsItsWindowedImpulseResponse) {
  auto stage = std::make_unique<NaturalPhaseFir>();
  PrepareNaturalPhase(*stage, 48000.0);
  const int n = stage->fftSize, N = stage->halfLength, taps = stage->taps;
  // C(w) = 1 + 0.5 e^(-jw) - 0.25 e^(+2jw): taps 1 at N, 0.5 at N + 1, -0.25 at N - 2.
  std::vector<Complex> spectrum(static_cast<size_t>(n / 2 + 1));
  for (int k = 0; k <= n / 2; ++k) {
    const double w = 2.0 * std::numbers::pi * k / n;
    spectrum[static_cast<size_t>(k)] =
        1.0 + 0.5 * std::polar(1.0, -w) - 0.25 * std::polar(1.0, 2.0 * w);
  }
  double kernel[kKernelLength];
  KernelFromSpectrum(*stage, spectrum.data(), kernel);
  auto window = [&](int i) {
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 1) / (taps + 1));
  };
  for (int i = 0; i < kKernelLength; ++i) {
    double expected = 0.0;
    if (i == N) expected = 1.0;
    if (i == N + 1) expected = 0.5 * window(i);
    if (i == N - 2) expected = -0.25 * window(i);
    EXPECT_NEAR(kernel[i], expected, 1e-14) << "tap " << i;
  }
  EXPECT_NEAR(window(N), 1.0, 1e-15);
  EXPECT_GT(window(0), 0.0);
  EXPECT_DOUBLE_EQ(kernel[taps], 0.0);
}

// Mid and Side placements must act on (L + R) / 2 and (L - R) / 2 and leave the other alone;
// Left and Right one channel each; unknown codes nothing.
TEST(NaturalPhaseKernel, PlacementsActOnTheirSignalsOnly) {
  const Complex h(0.3, -1.7);
  struct Case {
    int32_t placement;
    Complex in[2];
    Complex out[2];
  };
  const Complex one(1.0, 0.0), zero(0.0, 0.0);
  const Case cases[] = {
      {kPlaceStereo, {one, zero}, {h, zero}}, {kPlaceLeft, {one, one}, {h, one}},
      {kPlaceRight, {one, one}, {one, h}},    {kPlaceMid, {one, one}, {h, h}},
      {kPlaceMid, {one, -one}, {one, -one}},  {kPlaceSide, {one, -one}, {h, -h}},
      {kPlaceSide, {one, one}, {one, one}},   {9, {one, one}, {one, one}},
  };
  for (const Case& c : cases) {
    ChannelMatrix t;
    ApplyBandToMatrix(t, h, c.placement);
    // The matrix applied to the input vector.
    const Complex l = t.t00 * c.in[0] + t.t01 * c.in[1];
    const Complex r = t.t10 * c.in[0] + t.t11 * c.in[1];
    EXPECT_NEAR(std::abs(l - c.out[0]), 0.0, 1e-15) << "placement " << c.placement;
    EXPECT_NEAR(std::abs(r - c.out[1]), 0.0, 1e-15) << "placement " << c.placement;
  }
}

TEST(NaturalPhaseKernel, CorrectionIsLimitedToMagnitudeFourWithItsPhaseKept) {
  auto stage = std::make_unique<NaturalPhaseFir>();
  PrepareNaturalPhase(*stage, 48000.0);
  BandParams bands[kNumBands];
  bands[0].active = 1;
  bands[0].gainDb = 6.0;
  TakeBandSnapshot(*stage, bands);
  ASSERT_EQ(stage->snapshotCount, 1);
  // A hand-made design whose analog response is 10 j f / 1 kHz and whose digital one is 1, so
  // the correction is that ramp: above 400 Hz it exceeds 4.
  FilterDesign ramp;
  ramp.referenceHz = 1000.0;
  ramp.sectionCount = 1;
  ramp.analog[0] = AnalogSection{0.0, 10.0, 0.0, 1.0, 0.0, 0.0};
  stage->snapshotDesigns[0] = ramp;
  while (BuildKernelStep(*stage)) {
  }
  const double fs = stage->sampleRate;
  int limited = 0;
  for (int k = 1; k < stage->fftSize / 2; ++k) {
    const double f = k * fs / stage->fftSize;
    const Complex c = stage->correction[0][static_cast<size_t>(k)];
    const Complex a = EvaluateAnalogResponse(ramp, f);
    if (std::abs(a) > 4.0) {
      ++limited;
      EXPECT_NEAR(std::abs(c), 4.0, 1e-12) << f;
    } else {
      EXPECT_NEAR(std::abs(c), std::abs(a), 1e-6) << f;
    }
    EXPECT_NEAR(std::arg(c), std::numbers::pi / 2, 1e-6) << f;
  }
  EXPECT_GT(limited, 200);
}

// The construction's bins hold the bands' combined responses as the response evaluation gives
// them: a Left band and a Mid band, checked against the closed-form placement products.
TEST(NaturalPhaseKernel, BinsHoldTheCombinedResponses) {
  auto stage = std::make_unique<NaturalPhaseFir>();
  PrepareNaturalPhase(*stage, 96000.0);
  BandParams bands[kNumBands];
  bands[1].active = 1;
  bands[1].type = kTypeHighCut;
  bands[1].frequencyHz = 9000.0;
  bands[1].slopeDbPerOct = 48;
  bands[1].placement = kPlaceLeft;
  bands[4].active = 1;
  bands[4].gainDb = -7.0;
  bands[4].frequencyHz = 3000.0;
  bands[4].placement = kPlaceMid;
  TakeBandSnapshot(*stage, bands);
  ASSERT_EQ(stage->snapshotCount, 2);
  // Steps up to the correction: identity, two bands, regularisation.
  const int bandSteps = stage->unitsPerPass * 3;
  for (int s = 0; s < bandSteps; ++s) BuildKernelStep(*stage);
  const double fs = stage->sampleRate;
  double worst = 0.0;
  for (int k = 0; k <= stage->fftSize / 2; k += 7) {
    const double f = k * fs / stage->fftSize;
    for (int digital = 0; digital < 2; ++digital) {
      const Complex hl = digital ? EvaluateDigitalResponse(stage->snapshotDesigns[0], f, fs)
                                 : EvaluateAnalogResponse(stage->snapshotDesigns[0], f);
      const Complex hm = digital ? EvaluateDigitalResponse(stage->snapshotDesigns[1], f, fs)
                                 : EvaluateAnalogResponse(stage->snapshotDesigns[1], f);
      // Left band then Mid band: column (1, 0) -> (hl, 0) -> mid hl / 2, side hl / 2.
      const Complex l0 = hm * hl / 2.0 + hl / 2.0, r0 = hm * hl / 2.0 - hl / 2.0;
      const Complex l1 = hm / 2.0 - 0.5, r1 = hm / 2.0 + 0.5;
      const ChannelMatrix& t = digital ? stage->digitalBins[static_cast<size_t>(k)]
                                       : stage->analogBins[static_cast<size_t>(k)];
      const double scale = 1.0 + std::abs(hl) + std::abs(hm);
      worst = std::max({worst, std::abs(t.t00 - l0) / scale, std::abs(t.t10 - r0) / scale,
                        std::abs(t.t01 - l1) / scale, std::abs(t.t11 - r1) / scale});
    }
  }
  EXPECT_LT(worst, 1e-13);
}

TEST(NaturalPhaseKernel, PrepareAtTheSameRateAndResetDoNotAllocate) {
  auto stage = std::make_unique<NaturalPhaseFir>();
  PrepareNaturalPhase(*stage, 192000.0);
  PrepareNaturalPhase(*stage, 48000.0);  // smaller sizes reuse the larger storage
  {
    test::AllocationScope scope;
    PrepareNaturalPhase(*stage, 48000.0);
    PrepareNaturalPhase(*stage, 44100.0);
    ResetNaturalPhase(*stage);
    EXPECT_EQ(scope.Take(), 0u);
  }
  PrepareNaturalPhase(*stage, 96000.0);
  test::AllocationScope scope;
  PrepareNaturalPhase(*stage, 96000.0);
  ResetNaturalPhase(*stage);
  EXPECT_EQ(scope.Take(), 0u);
}

}  // namespace
}  // namespace kestin
