// The Natural Phase convolution's builds picked at run time: SSE2 and the VEX build (AVX) give
// bit-identical samples for every kernel set, through settled stretches (where frames are
// convolved in pairs), constructions and crossfades; the AVX2 + FMA build agrees to 1e-12, and
// its 512-bit twin (where the processor has AVX-512) gives the AVX2 + FMA build's very bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "dsp/kernel_isa.h"
#include "dsp/natural_phase.h"
#include "tests/support/band_factory.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

struct BuildScope {
  ~BuildScope() {
    SelectKernelIsa(DefaultKernelIsa());
    AllowAvx512Kernels(true);
  }
};

std::vector<double> Noise(size_t frames, unsigned seed) {
  return kestin::test::LcgNoise(static_cast<std::size_t>(frames), seed, 1.0);
}

// Runs the stage over noise in uneven calls; one band's gain changes part way, so that a
// construction and a crossfade run inside the stretch.
void RunStage(KernelIsa isa, double fs, const BandParams* start, std::vector<double>& l,
              std::vector<double>& r, bool avx512 = false) {
  SelectKernelIsa(isa);
  AllowAvx512Kernels(avx512);
  auto stage = std::make_unique<NaturalPhaseFir>();
  PrepareNaturalPhase(*stage, fs);
  BandParams bands[kNumBands];
  std::copy(start, start + kNumBands, bands);
  l = Noise(12000, 3);
  r = Noise(12000, 4);
  const size_t change = 1500;
  for (size_t o = 0, len = 1; o < l.size(); o += len, len = len * 7 % 301 + 1) {
    len = std::min(len, l.size() - o);
    if (o <= change && change < o + len) bands[0].gainDb += 3.0;
    ProcessNaturalPhase(*stage, bands, l.data() + o, r.data() + o, static_cast<int>(len));
  }
}

TEST(NaturalPhaseBuilds, BitIdenticalForEveryKernelSet) {
  BuildScope restore;
  if (SelectKernelIsa(KernelIsa::kAvx) != KernelIsa::kAvx)
    GTEST_SKIP() << "no AVX on this processor: one build only";
  const int32_t placements[4][2] = {{kPlaceStereo, kPlaceStereo},
                                    {kPlaceLeft, kPlaceRight},
                                    {kPlaceMid, kPlaceSide},
                                    {kPlaceRight, kPlaceMid}};
  for (double fs : {48000.0, 96000.0, 192000.0}) {
    for (const auto& place : placements) {
      BandParams bands[kNumBands];
      bands[0] = test::Band(kTypeBell, 3000, 6, 1.1, 12, place[0]);
      bands[1] = test::Band(kTypeHighShelf, 9000, -5, 0.8, 12, place[1]);
      bands[2] = test::Band(kTypeLowCut, 40, 0, 0.7, 24, kPlaceStereo);
      std::vector<double> l[2], r[2];
      for (int build = 0; build < 2; ++build)
        RunStage(build == 1 ? KernelIsa::kAvx : KernelIsa::kSse2, fs, bands, l[build], r[build]);
      ASSERT_EQ(l[0].size(), l[1].size());
      EXPECT_EQ(std::memcmp(l[0].data(), l[1].data(), l[0].size() * sizeof(double)), 0)
          << "fs " << fs << " placements " << place[0] << ", " << place[1];
      EXPECT_EQ(std::memcmp(r[0].data(), r[1].data(), r[0].size() * sizeof(double)), 0)
          << "fs " << fs << " placements " << place[0] << ", " << place[1];
    }
  }
}

// The FMA build sums the same taps in the same lanes, each product added with one rounding.
TEST(NaturalPhaseBuilds, FmaWithinTolerance) {
  BuildScope restore;
  if (SelectKernelIsa(KernelIsa::kAvx2Fma) != KernelIsa::kAvx2Fma)
    GTEST_SKIP() << "no AVX2 + FMA on this processor";
  for (double fs : {48000.0, 192000.0}) {
    for (int32_t second : {kPlaceStereo, kPlaceMid}) {
      BandParams bands[kNumBands];
      bands[0] = test::Band(kTypeBell, 3000, 6, 1.1, 12, kPlaceLeft);
      bands[1] = test::Band(kTypeHighShelf, 9000, -5, 0.8, 12, second);
      bands[2] = test::Band(kTypeLowCut, 40, 0, 0.7, 24, kPlaceStereo);
      std::vector<double> l[2], r[2];
      RunStage(KernelIsa::kSse2, fs, bands, l[0], r[0]);
      RunStage(KernelIsa::kAvx2Fma, fs, bands, l[1], r[1]);
      for (const auto* x : {&l, &r}) {
        double peak = 0.0;
        for (double v : (*x)[0]) peak = std::max(peak, std::fabs(v));
        for (size_t i = 0; i < (*x)[0].size(); ++i)
          ASSERT_NEAR((*x)[1][i], (*x)[0][i], 1e-12 * peak) << "fs " << fs << " frame " << i;
      }
    }
  }
}

// Eight lanes in one vector, summed in the same order: the same bits as the AVX2 + FMA build,
// for every kernel set and rate, with the single frames of crossfades and odd call lengths.
TEST(NaturalPhaseBuilds, Avx512SameBitsAsAvx2Fma) {
  BuildScope restore;
  if (SelectKernelIsa(KernelIsa::kAvx2Fma) != KernelIsa::kAvx2Fma || !AllowAvx512Kernels(true))
    GTEST_SKIP() << "no AVX-512 on this processor";
  const int32_t placements[4][2] = {{kPlaceStereo, kPlaceStereo},
                                    {kPlaceLeft, kPlaceRight},
                                    {kPlaceMid, kPlaceSide},
                                    {kPlaceRight, kPlaceMid}};
  for (double fs : {44100.0, 96000.0, 192000.0}) {
    for (const auto& place : placements) {
      BandParams bands[kNumBands];
      bands[0] = test::Band(kTypeBell, 2500, -7, 1.4, 12, place[0]);
      bands[1] = test::Band(kTypeLowShelf, 180, 4, 0.7, 12, place[1]);
      bands[2] = test::Band(kTypeHighCut, 15000, 0, 0.7, 48, kPlaceStereo);
      std::vector<double> l[2], r[2];
      RunStage(KernelIsa::kAvx2Fma, fs, bands, l[0], r[0], false);
      RunStage(KernelIsa::kAvx2Fma, fs, bands, l[1], r[1], true);
      ASSERT_EQ(l[0].size(), l[1].size());
      EXPECT_EQ(std::memcmp(l[0].data(), l[1].data(), l[0].size() * sizeof(double)), 0)
          << "fs " << fs << " placements " << place[0] << ", " << place[1];
      EXPECT_EQ(std::memcmp(r[0].data(), r[1].data(), r[0].size() * sizeof(double)), 0)
          << "fs " << fs << " placements " << place[0] << ", " << place[1];
    }
  }
}

// The 512-bit kernels never stand in for the builds without fused multiply-adds.
TEST(NaturalPhaseBuilds, Avx512OnlyWithTheFmaBuild) {
  BuildScope restore;
  AllowAvx512Kernels(true);
  SelectKernelIsa(KernelIsa::kAvx);
  EXPECT_FALSE(Avx512KernelsSelected());
  SelectKernelIsa(KernelIsa::kSse2);
  EXPECT_FALSE(Avx512KernelsSelected());
  AllowAvx512Kernels(false);
  SelectKernelIsa(KernelIsa::kAvx2Fma);
  EXPECT_FALSE(Avx512KernelsSelected());
}

}  // namespace
}  // namespace kestin
