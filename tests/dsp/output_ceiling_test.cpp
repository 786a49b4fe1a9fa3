// Output a 32-bit host can represent: legal settings can stack bands far past the float range
// (16 Bells of +30 dB at Gain Scale 200 % and Output +30 dB reach +990 dB), and a host may send
// 1e300. A chunk holding a sample beyond the largest float is silenced like a non-finite one;
// anything a float can hold passes untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/engine.h"
#include "tests/support/alloc_counter.h"

namespace kestin {
namespace {

constexpr double kFs = 48000.0;
constexpr int kBlock = 512;
constexpr double kFloatMax = std::numeric_limits<float>::max();

struct Rendered {
  std::vector<double> left, right;
  bool metersFinite = true;
  float largestPeak = 0.0f;
  size_t allocations = 0;
};

// 2 s of a 0 dBFS 1 kHz sine through Bells of +30 dB at 1 kHz on the given bands, Gain Scale
// 200 %, Output +30 dB.
Rendered RenderStack(const std::vector<int>& bands) {
  Params params;
  params.gainScalePercent = 200.0;
  params.outputGainDb = 30.0;
  for (int b : bands) {
    params.bands[b].active = 1;
    params.bands[b].type = kTypeBell;
    params.bands[b].frequencyHz = 1000.0;
    params.bands[b].gainDb = 30.0;
  }
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, kFs);
  SetEngineParams(*engine, params);
  const size_t frames = static_cast<size_t>(2.0 * kFs);
  std::vector<double> in(frames);
  for (size_t i = 0; i < frames; ++i)
    in[i] = std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / kFs);
  Rendered out;
  out.left.assign(frames, 0.0);
  out.right.assign(frames, 0.0);
  test::AllocationScope scope;
  for (size_t p = 0; p < frames; p += kBlock) {
    const double* ins[2] = {in.data() + p, in.data() + p};
    double* outs[2] = {out.left.data() + p, out.right.data() + p};
    ProcessEngineBlock(*engine, ins, outs, static_cast<int>(std::min<size_t>(kBlock, frames - p)),
                       nullptr);
    for (auto& meter : engine->outputPeak) {
      const float peak = meter.exchange(0.0f);
      out.metersFinite = out.metersFinite && std::isfinite(peak);
      out.largestPeak = std::max(out.largestPeak, peak);
    }
    for (int b = 0; b < kNumBands; ++b) {
      out.metersFinite = out.metersFinite && std::isfinite(engine->bandGainDb[b].load()) &&
                         std::isfinite(engine->bandGainPeakDb[b].load());
    }
  }
  out.allocations = scope.Take();
  return out;
}

std::vector<int> FirstBands(int count) {
  std::vector<int> bands;
  for (int b = 0; b < count; ++b) bands.push_back(b);
  return bands;
}

// 12 stacked bands give +750 dB (3.2e37, a float can hold it), 13 give +810 dB (beyond it).
TEST(OutputCeiling, StackedBandsStayWithinTheFloatRange) {
  struct Case {
    const char* name;
    std::vector<int> bands;
    bool beyondFloat;  // the settings' steady output lies beyond the largest float
  };
  const Case cases[] = {
      {"bands 4, 8, 13, 16", {3, 7, 12, 15}, false},
      {"12 bands", FirstBands(12), false},
      {"13 bands", FirstBands(13), true},
      {"16 bands", FirstBands(16), true},
  };
  for (const Case& c : cases) {
    const Rendered r = RenderStack(c.bands);
    size_t beyond = 0, silentChunks = 0;
    for (size_t p = 0; p < r.left.size(); p += kChunkFrames) {
      bool silent = true;
      for (size_t i = p; i < p + kChunkFrames; ++i) {
        for (double x : {r.left[i], r.right[i]}) {
          if (!(std::fabs(x) <= kFloatMax)) ++beyond;
          if (!std::isfinite(static_cast<float>(x))) ++beyond;  // as a 32-bit host gets it
          silent = silent && x == 0.0;
        }
      }
      silentChunks += silent ? 1 : 0;
    }
    EXPECT_EQ(beyond, 0u) << c.name;
    EXPECT_TRUE(r.metersFinite) << c.name;
    EXPECT_LE(r.largestPeak, std::numeric_limits<float>::max()) << c.name;
    EXPECT_EQ(r.allocations, 0u) << c.name;
    if (c.beyondFloat) {
      EXPECT_GT(silentChunks, 0u) << c.name;
    } else {
      // Untouched: the last half second holds the sine at the stacked gain, no chunk silenced.
      EXPECT_EQ(silentChunks, 0u) << c.name;
      double peak = 0.0;
      for (size_t i = r.left.size() * 3 / 4; i < r.left.size(); ++i)
        peak = std::max(peak, std::fabs(r.left[i]));
      const double expectedDb = 60.0 * static_cast<double>(c.bands.size()) + 30.0;
      EXPECT_NEAR(20.0 * std::log10(peak), expectedDb, 0.5) << c.name;
    }
  }
}

// A host's 1e300 (finite in double, no float) silences its chunk; the chunks around it pass
// bit for bit, and the meters stay finite.
TEST(OutputCeiling, HugeInputSilencesOnlyItsChunk) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, kFs);
  SetEngineParams(*engine, Params());
  std::vector<double> in(3 * kChunkFrames);
  uint32_t seed = 7;
  for (double& x : in) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
  }
  in[kChunkFrames + 100] = 1e300;
  std::vector<double> l(in.size()), r(in.size());
  const double* ins[2] = {in.data(), in.data()};
  double* outs[2] = {l.data(), r.data()};
  ProcessEngineBlock(*engine, ins, outs, static_cast<int>(in.size()), nullptr);
  for (size_t i = 0; i < in.size(); ++i) {
    const bool inHugeChunk = i / kChunkFrames == 1;
    ASSERT_EQ(l[i], inHugeChunk ? 0.0 : in[i]) << i;
    ASSERT_EQ(r[i], inHugeChunk ? 0.0 : in[i]) << i;
  }
  const float peak = engine->outputPeak[0].exchange(0.0f);
  EXPECT_TRUE(std::isfinite(peak));
  EXPECT_LT(peak, 1.0f);
}

// Representable output is never touched, however close to the limit: the largest float itself
// passes through a default engine unchanged.
TEST(OutputCeiling, TheLargestFloatPasses) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, kFs);
  SetEngineParams(*engine, Params());
  std::vector<double> in(kChunkFrames, kFloatMax), l(kChunkFrames), r(kChunkFrames);
  in[5] = -kFloatMax;
  const double* ins[2] = {in.data(), in.data()};
  double* outs[2] = {l.data(), r.data()};
  ProcessEngineBlock(*engine, ins, outs, kChunkFrames, nullptr);
  EXPECT_EQ(l, in);
  EXPECT_EQ(r, in);
  EXPECT_EQ(engine->outputPeak[0].load(), std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace kestin
