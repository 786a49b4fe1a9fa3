// A Natural Phase set built on the preparing thread before the first block: the engine's output
// is bit for bit what the reset's own first-frame build gives, whether the set is adopted or
// refused (other bands by then, another phase mode), and adoption removes the build from the
// first block.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/engine.h"
#include "tests/support/band_factory.h"

namespace kestin {
namespace {

Params MixedBands(int32_t phaseMode) {
  Params p;
  p.phaseMode = phaseMode;
  const int32_t types[4] = {kTypeBell, kTypeLowShelf, kTypeHighCut, kTypeBell};
  const int32_t placements[4] = {kPlaceStereo, kPlaceLeft, kPlaceStereo, kPlaceMid};
  for (int b = 0; b < 8; ++b)
    p.bands[b] = test::Band(types[b % 4], 60.0 * std::pow(2.0, b), b % 2 ? 4.0 : -5.0, 0.9,
                            b % 4 == 2 ? 24 : 12, placements[b % 4]);
  return p;
}

enum Step { kNone, kPrebuild, kPrebuildThenChange };

// Renders blocks of 256 frames after a reset; the reset requests `mode` as a host's set-up does.
std::vector<double> Render(double fs, int32_t mode, Step step, bool* adopted = nullptr) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, fs);
  Params params = MixedBands(mode);
  SetEngineParams(*engine, params);
  if (step != kNone) PrebuildNaturalPhase(*engine);
  // A marker no construction leaves: any snapshot taken in the first block restarts the count.
  if (adopted) engine->naturalPhase.buildStep = -7;
  if (step == kPrebuildThenChange) {
    params.bands[3].gainDb += 2.0;
    SetEngineParams(*engine, params);
  }
  engine->requestedPhaseMode.exchange(mode);
  const int block = 256, blocks = 12;
  std::vector<double> l(block), r(block), ol(block), orr(block), all;
  for (int k = 0; k < blocks; ++k) {
    for (int i = 0; i < block; ++i) {
      const double t = k * block + i;
      l[static_cast<size_t>(i)] = 0.5 * std::sin(0.031 * t) + 0.2 * std::sin(0.57 * t);
      r[static_cast<size_t>(i)] = 0.4 * std::sin(0.013 * t + 1.0);
    }
    const double* in[2] = {l.data(), r.data()};
    double* out[2] = {ol.data(), orr.data()};
    ProcessEngineBlock(*engine, in, out, block, nullptr);
    if (k == 0 && adopted) *adopted = engine->naturalPhase.buildStep == -7;
    all.insert(all.end(), ol.begin(), ol.end());
    all.insert(all.end(), orr.begin(), orr.end());
  }
  return all;
}

TEST(NaturalPhasePrebuild, OutputEqualsTheFirstFrameBuild) {
  for (double fs : {48000.0, 192000.0}) {
    const std::vector<double> plain = Render(fs, kNaturalPhase, kNone);
    EXPECT_EQ(Render(fs, kNaturalPhase, kPrebuild), plain) << fs;
  }
}

TEST(NaturalPhasePrebuild, RefusedForOtherBandsOrZeroLatency) {
  const double fs = 96000.0;
  // The bands changed after the prebuild: the first frame builds the new set as without it.
  Params changed = MixedBands(kNaturalPhase);
  changed.bands[3].gainDb += 2.0;
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, fs);
  SetEngineParams(*engine, changed);
  engine->requestedPhaseMode.exchange(kNaturalPhase);
  const std::vector<double> built = Render(fs, kNaturalPhase, kPrebuildThenChange);
  std::vector<double> expected;
  {
    const int block = 256;
    std::vector<double> l(block), r(block), ol(block), orr(block);
    for (int k = 0; k < 12; ++k) {
      for (int i = 0; i < block; ++i) {
        const double t = k * block + i;
        l[static_cast<size_t>(i)] = 0.5 * std::sin(0.031 * t) + 0.2 * std::sin(0.57 * t);
        r[static_cast<size_t>(i)] = 0.4 * std::sin(0.013 * t + 1.0);
      }
      const double* in[2] = {l.data(), r.data()};
      double* out[2] = {ol.data(), orr.data()};
      ProcessEngineBlock(*engine, in, out, block, nullptr);
      expected.insert(expected.end(), ol.begin(), ol.end());
      expected.insert(expected.end(), orr.begin(), orr.end());
    }
  }
  EXPECT_EQ(built, expected);
  // Zero Latency resumes as it always does.
  EXPECT_EQ(Render(fs, kZeroLatency, kPrebuild), Render(fs, kZeroLatency, kNone));
}

TEST(NaturalPhasePrebuild, AdoptionLeavesNoBuildToTheFirstBlock) {
  bool adopted = false, plainAdopted = true;
  Render(192000.0, kNaturalPhase, kPrebuild, &adopted);
  Render(192000.0, kNaturalPhase, kNone, &plainAdopted);
  EXPECT_TRUE(adopted);
  EXPECT_FALSE(plainAdopted);
}

}  // namespace
}  // namespace kestin
