// Band bank timing: a structural change that arrives during a running slot crossfade, and the
// round-robin spread of dynamic-gain redesigns. The bank is driven directly, one parameter check
// per 32-frame call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "dsp/band_bank.h"
#include "dsp/float_control.h"
#include "tests/support/band_factory.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

std::vector<double> Noise(size_t n, unsigned seed) {
  return kestin::test::UniformNoise(static_cast<std::size_t>(n), seed, 0.5);
}

BandParams Bell(double f, double gainDb, double q) {
  return test::Band(kTypeBell, f, gainDb, q);
}

void RunChecks(BandBank& bank, const BandParams* bands, std::vector<double>& l,
               std::vector<double>& r, size_t from, size_t to) {
  for (size_t p = from; p < to; p += kSubBlockFrames) {
    const int n = static_cast<int>(std::min<size_t>(kSubBlockFrames, to - p));
    ProcessBandBank(bank, bands, l.data() + p, r.data() + p, n, nullptr, nullptr, nullptr);
  }
}

struct LateChange {
  const char* name;
  std::function<void(BandParams&)> apply;
};

// A band switched on at frame 64 starts a crossfade; a second structural change 64 frames later
// is held back until that crossfade has ended, then gets its own full crossfade. References: A,
// the first change alone (its band runs as the old slot throughout), and B, a bank rebuilt with
// the final settings at the first check after the first crossfade.
TEST(BandBankSchedule, AStructuralChangeDuringACrossfadeWaitsThenCrossfadesAgain) {
  ScopedAudioFloatControl floatControl;
  const LateChange changes[] = {
      {"type", [](BandParams& b) { b.type = kTypeLowShelf; }},
      {"placement", [](BandParams& b) { b.placement = kPlaceMid; }},
      {"off", [](BandParams& b) { b.active = 0; }},
  };
  for (const double fs : {44100.0, 48000.0}) {
    for (const LateChange& change : changes) {
      SCOPED_TRACE(::testing::Message() << change.name << " at " << fs);
      BandParams bands[kNumBands], first[kNumBands], last[kNumBands];
      for (BandParams& b : bands) b.active = 0;
      auto bank = std::make_unique<BandBank>();
      auto a = std::make_unique<BandBank>();
      auto b = std::make_unique<BandBank>();
      for (BandBank* x : {bank.get(), a.get(), b.get()}) PrepareBandBank(*x, fs);
      const int cf = bank->crossfadeLength;
      const size_t second = 64 + static_cast<size_t>((cf + 31) / 32 * 32);
      const size_t total = second + static_cast<size_t>(cf) + 256;
      std::vector<double> l = Noise(total, 11), r = Noise(total, 12);
      const std::vector<double> dryL = l, dryR = r;
      std::vector<double> al = l, ar = r, bl = l, br = r;

      RunChecks(*bank, bands, l, r, size_t{0}, 64);
      RunChecks(*a, bands, al, ar, size_t{0}, 64);
      std::copy(bands, bands + kNumBands, first);
      first[5] = Bell(1500.0, 9.0, 0.8);
      std::copy(first, first + kNumBands, last);
      change.apply(last[5]);
      bank->bandsSettled = 0;  // as the glue does when it copies new parameters
      a->bandsSettled = 0;
      RunChecks(*bank, first, l, r, size_t{64}, 128);
      ASSERT_EQ(bank->bands[5].crossfadeLeft, cf - 64);
      bank->bandsSettled = 0;
      RunChecks(*a, first, al, ar, size_t{64}, total);

      // The second change arrives mid-crossfade and is not taken until it ends.
      for (size_t p = 128; p < second; p += kSubBlockFrames) {
        RunChecks(*bank, last, l, r, p, p + kSubBlockFrames);
        ASSERT_EQ(bank->bands[5].type, kTypeBell) << p;
        ASSERT_EQ(bank->bands[5].placement, kPlaceStereo) << p;
        ASSERT_EQ(bank->bands[5].active, 1) << p;
      }
      ResetBandBank(*b);
      RunChecks(*b, last, bl, br, second, total);
      RunChecks(*bank, last, l, r, second, second + kSubBlockFrames);
      EXPECT_EQ(bank->bands[5].crossfadeLeft, cf - kSubBlockFrames);
      RunChecks(*bank, last, l, r, second + kSubBlockFrames, total);
      EXPECT_EQ(bank->bands[5].crossfadeLeft, 0);

      for (size_t i = 64; i < second; ++i) {
        ASSERT_NEAR(l[i], al[i], 1e-12) << i;
        ASSERT_NEAR(r[i], ar[i], 1e-12) << i;
      }
      for (size_t i = second; i < total; ++i) {
        const double w = std::min(1.0, static_cast<double>(i - second + 1) / cf);
        ASSERT_NEAR(l[i], al[i] + (bl[i] - al[i]) * w, 1e-10) << i;
        ASSERT_NEAR(r[i], ar[i] + (br[i] - ar[i]) * w, 1e-10) << i;
      }
      if (!last[5].active) {
        for (size_t i = second + static_cast<size_t>(cf); i < total; ++i) ASSERT_EQ(l[i], dryL[i]);
      }
    }
  }
}

// With the dynamic gain moving all the time, band k redesigns exactly on the checks c with
// (k + c) mod rampBlocks == 0 (counting checks from the preparing one) and bridges each redesign
// with a ramp of rampBlocks x 32 samples, so ramps end where the band's next turn begins.
TEST(BandBankSchedule, DynamicRedesignsAreSpreadRoundRobinWithMatchingRamps) {
  ScopedAudioFloatControl floatControl;
  for (const double fs : {48000.0, 96000.0, 192000.0}) {
    SCOPED_TRACE(fs);
    auto bank = std::make_unique<BandBank>();
    PrepareBandBank(*bank, fs);
    const int ramp = bank->rampBlocks;
    ASSERT_GT(ramp, 1);
    BandParams bands[kNumBands];
    for (int k = 0; k < kNumBands; ++k) {
      bands[k] = Bell(200.0 * (k + 1), 0.0, 0.5);
      bands[k].dynamics = 1;
      bands[k].thresholdDb = -60.0;
      bands[k].rangeDb = -24.0;
      bands[k].ratio = 4.0;
      bands[k].attackMs = 200.0;  // slow, so the gain keeps moving throughout
    }
    const int checks = 12 * ramp;
    const size_t total = static_cast<size_t>(checks) * kSubBlockFrames;
    std::vector<double> l = Noise(total, 21), r = Noise(total, 22);
    RunChecks(*bank, bands, l, r, size_t{0}, kSubBlockFrames);  // check 0 builds every band
    std::vector<int> redesigns(kNumBands, 0);
    for (int c = 1; c < checks; ++c) {
      double before[kNumBands];
      for (int k = 0; k < kNumBands; ++k) before[k] = bank->bands[k].dynamics.designGainDb;
      const size_t p = static_cast<size_t>(c) * kSubBlockFrames;
      RunChecks(*bank, bands, l, r, p, p + kSubBlockFrames);
      for (int k = 0; k < kNumBands; ++k) {
        const BandProcessor& s = bank->bands[k];
        const bool turn = (k + c) % ramp == 0;
        const bool redesigned = s.dynamics.designGainDb != before[k];
        ASSERT_EQ(redesigned, turn) << "band " << k << " check " << c;
        // The ramp runs from one turn to the next, counting down 32 per check.
        const int expectLeft = (ramp - 1 - ((c + k) % ramp)) * kSubBlockFrames;
        if (c > ramp) {
          ASSERT_EQ(s.slots[s.activeSlot].rampLeft, expectLeft) << k << " " << c;
        }
        if (redesigned) ++redesigns[k];
      }
    }
    for (int k = 0; k < kNumBands; ++k) EXPECT_GE(redesigns[k], 10) << k;
  }
}

}  // namespace
}  // namespace kestin
