// Natural Phase: a second band change that arrives while the first one is still being built or
// crossfaded is picked up afterwards, and the stage ends exactly where a stage that ran the final
// settings from the start is.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "dsp/natural_phase.h"
#include "tests/support/band_factory.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

std::vector<double> Noise(size_t frames, unsigned seed) {
  return kestin::test::LcgNoise(static_cast<std::size_t>(frames), seed, 1.0);
}

using test::Band;

struct LateCase {
  const char* name;
  int delay;  // frames from the first change to the second
  std::function<void(BandParams*)> second;
  bool waits;  // the second set is finished while the first crossfade still runs
};

TEST(NaturalPhaseLateChange, ASecondChangeIsPickedUpAndEndsAsAFreshStage) {
  const double fs = 48000.0;
  const LateCase cases[] = {
      // Fewer bands: the second build takes fewer steps, finishes before the first crossfade
      // has ended and waits for it.
      {"band off during the build", 100, [](BandParams* b) { b[7].active = 0; }, true},
      {"gain during the build", 100, [](BandParams* b) { b[2].gainDb = 9.0; }, false},
      {"placement during the build", 300, [](BandParams* b) { b[7].placement = kPlaceMid; }, false},
      {"band on during the crossfade", 700,
       [](BandParams* b) { b[11] = Band(kTypeBell, 700, 5, 2); }, false},
      {"frequency during the crossfade", 900, [](BandParams* b) { b[2].frequencyHz = 5000; },
       false},
  };
  const std::vector<double> input = Noise(9000, 5);
  for (const LateCase& c : cases) {
    SCOPED_TRACE(c.name);
    BandParams start[kNumBands], first[kNumBands], last[kNumBands];
    start[2] = Band(kTypeBell, 3000, 6, 1);
    start[7] = Band(kTypeHighShelf, 9000, -4, 0.7);
    std::copy(start, start + kNumBands, first);
    first[2].gainDb = -3.0;
    std::copy(first, first + kNumBands, last);
    c.second(last);

    auto stage = std::make_unique<NaturalPhaseFir>();
    PrepareNaturalPhase(*stage, fs);
    const int L = stage->crossfadeLength;
    std::vector<double> l = input, r = input;
    const size_t change = 1024;  // past the first check's countdown
    ProcessNaturalPhase(*stage, start, l.data(), r.data(), static_cast<int>(change));
    const size_t second = change + static_cast<size_t>(c.delay);
    bool sawBuildAtSecond = false, sawCrossfadeAtSecond = false, waited = false;
    int rotations = 0;
    int32_t slot = stage->currentSlot;
    for (size_t i = change; i < input.size(); ++i) {
      const BandParams* now = i < second ? first : last;
      if (i == second) {
        sawBuildAtSecond = stage->building;
        sawCrossfadeAtSecond = stage->crossfadeRemaining > 0;
      }
      ProcessNaturalPhase(*stage, now, l.data() + i, r.data() + i, 1);
      if (stage->building && stage->buildStep == stage->buildSteps && stage->crossfadeRemaining > 0)
        waited = true;
      if (stage->currentSlot != slot) {
        slot = stage->currentSlot;
        ++rotations;
        // A set only takes over once the previous crossfade has run out.
        ASSERT_EQ(stage->crossfadeRemaining, L - 1) << i;
      }
    }
    EXPECT_TRUE(sawBuildAtSecond || sawCrossfadeAtSecond);
    if (c.delay < L / 2) {
      EXPECT_TRUE(sawBuildAtSecond);
    }
    EXPECT_EQ(waited, c.waits);
    EXPECT_EQ(rotations, 2);
    EXPECT_FALSE(stage->building);
    EXPECT_EQ(stage->crossfadeRemaining, 0);

    auto fresh = std::make_unique<NaturalPhaseFir>();
    PrepareNaturalPhase(*fresh, fs);
    std::vector<double> fl = input, fr = input;
    ProcessNaturalPhase(*fresh, last, fl.data(), fr.data(), 256);
    for (size_t p = 256; p < input.size(); p += 256) {
      ProcessNaturalPhase(*fresh, last, fl.data() + p, fr.data() + p,
                          static_cast<int>(std::min<size_t>(256, input.size() - p)));
    }
    EXPECT_EQ(stage->slotMode[stage->currentSlot], fresh->slotMode[fresh->currentSlot]);
    const size_t settled = change + 5 * static_cast<size_t>(L);
    for (size_t i = settled; i < input.size(); ++i) {
      ASSERT_NEAR(l[i], fl[i], 1e-15) << i;
      ASSERT_NEAR(r[i], fr[i], 1e-15) << i;
    }
  }
}

}  // namespace
}  // namespace kestin
