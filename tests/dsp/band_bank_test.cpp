/*
 * These tests check the band filters in two ways: through a whole engine, and by calling
 * ProcessBandBank on a bare bank whose state can then be read. Each output is held against
 * something computed independently: the design's digital response, an identity between input and
 * output channels, a second bank reset at the right moment, or a closed formula for the glide. A
 * bank is prepared first and filters its buffers in place, so tests that need the dry signal copy
 * it beforehand. Tests that edit the band array between direct calls clear bandsSettled
 * themselves, because no engine does it for them.
 */
#include "dsp/band_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/design/response.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "tests/support/band_factory.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

// Left and right get different seeds in these tests, so a mix-up between the channels changes the
// numbers.
std::vector<double> Noise(size_t n, unsigned seed, double level = 0.5) {
  return kestin::test::UniformNoise(n, seed, level);
}

using test::Band;

// The engine is prepared for the sample rate before it gets its parameters. Each call builds a
// fresh one, so no filter state carries over from an earlier case.
std::unique_ptr<DspEngine> MakeEngine(double fs, const Params& params) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, fs);
  SetEngineParams(*engine, params);
  return engine;
}

// Feeds the signal in host-sized blocks and sizes the outputs itself. The length comes from inL,
// so inR and both side-chain channels, if given, must hold at least as many frames. The side-chain
// pointers advance together with the input, which keeps both aligned at any block size.
void Render(DspEngine& engine, const std::vector<double>& inL, const std::vector<double>& inR,
            std::vector<double>& outL, std::vector<double>& outR, int block,
            const double* const* sidechain = nullptr) {
  outL.assign(inL.size(), 0.0);
  outR.assign(inR.size(), 0.0);
  for (size_t p = 0; p < inL.size(); p += static_cast<size_t>(block)) {
    // The last block may be shorter: 20000 frames in blocks of 600 make 33 full blocks and one of
    // 200.
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), inL.size() - p));
    const double* in[2] = {inL.data() + p, inR.data() + p};
    double* out[2] = {outL.data() + p, outR.data() + p};
    const double* sc[2] = {nullptr, nullptr};
    if (sidechain) {
      sc[0] = sidechain[0] + p;
      sc[1] = sidechain[1] + p;
    }
    ProcessEngineBlock(engine, in, out, n, sidechain ? sc : nullptr);
  }
}

// Correlates y with a complex exponential at w radians per sample, from frame "from" to the end.
// The sum isn't normalised, so only the ratio of two sums over the same frames has a meaning:
// there the length cancels and the complex gain, magnitude and phase, remains.
std::complex<double> Tone(const std::vector<double>& y, double w, size_t from) {
  std::complex<double> acc;
  for (size_t i = from; i < y.size(); ++i)
    acc += y[i] * std::polar(1.0, -w * static_cast<double>(i));
  return acc;
}

struct SteadyCase {
  int type;
  int slope;
  int placement;
  double fs;
  double frequency;
  double gainDb;
  double q;
};

// A sine through one settled band against the design's own digital response, per channel and
// with the placement's mixing written out: input L = x, R = x / 2, so M = 3x/4 and S = x/4.
TEST(BandBank, SettledBandMatchesItsDesignResponse) {
  ScopedAudioFloatControl floatControl;
  const SteadyCase cases[] = {
      {kTypeBell, 12, kPlaceStereo, 48000, 1000, 9.0, 1.0},
      {kTypeBell, 12, kPlaceLeft, 44100, 12000, -12.0, 3.0},
      {kTypeLowShelf, 6, kPlaceStereo, 96000, 250, 6.0, 0.7},
      {kTypeLowShelf, 12, kPlaceRight, 48000, 400, -8.0, 1.0},
      {kTypeHighShelf, 24, kPlaceMid, 192000, 3000, 5.0, 1.0},
      {kTypeHighShelf, 18, kPlaceSide, 44100, 6000, -4.0, 1.0},
      {kTypeTilt, 12, kPlaceStereo, 48000, 1500, 6.0, 1.0},
      {kTypeLowCut, 96, kPlaceStereo, 48000, 500, 0.0, 1.0},
      {kTypeLowCut, 30, kPlaceSide, 96000, 300, 0.0, 1.0},
      {kTypeHighCut, 18, kPlaceMid, 48000, 2000, 0.0, 1.0},
      {kTypeHighCut, 6, kPlaceLeft, 192000, 8000, 0.0, 1.0},
      {kTypeNotch, 12, kPlaceStereo, 48000, 1200, 0.0, 4.0},
      {kTypeBandPass, 12, kPlaceRight, 44100, 700, 0.0, 2.0},
  };
  for (const SteadyCase& c : cases) {
    Params params;
    params.bands[3] = Band(c.type, c.frequency, c.gainDb, c.q, c.slope, c.placement);
    FilterDesign design;
    // The reference design is made from the band after ApplyGainScale, while the engine is handed
    // the unscaled parameters.
    ChooseBandDesign(design, ApplyGainScale(params).bands[3], c.fs, nullptr, true);
    for (double probe : {c.frequency * 0.5, c.frequency, c.frequency * 1.9}) {
      // Rounding to 10 Hz gives every probe a whole number of periods in the tenth of a second
      // that is measured; otherwise the sine's negative-frequency half would leak into the sum.
      // For the 12000 Hz band at 44100 Hz, the top probe of 22800 is limited to 19845 and rounded
      // to 19850 Hz, which is 1985 periods and still below half the sample rate.
      const double f = std::round(std::min(probe, 0.45 * c.fs) / 10.0) * 10.0;
      // Half a second of warm-up lets the start-up transient die away before the measured window
      // begins.
      const size_t warm = static_cast<size_t>(c.fs / 2), window = static_cast<size_t>(c.fs / 10);
      const double w = 2.0 * std::numbers::pi * f / c.fs;
      std::vector<double> inL(warm + window), inR(warm + window), outL, outR;
      for (size_t i = 0; i < inL.size(); ++i) {
        inL[i] = 0.5 * std::sin(w * static_cast<double>(i));
        inR[i] = 0.5 * inL[i];
      }
      auto engine = MakeEngine(c.fs, params);
      Render(*engine, inL, inR, outL, outR, 256);
      // Both outputs are divided by the left input's tone, so an untouched right channel reads
      // 0.5, not 1.
      const std::complex<double> x = Tone(inL, w, warm);
      const std::complex<double> gotL = Tone(outL, w, warm) / x;
      const std::complex<double> gotR = Tone(outR, w, warm) / x;
      const std::complex<double> h = EvaluateDigitalResponse(design, f, c.fs);
      std::complex<double> wantL = h, wantR = 0.5 * h;
      if (c.placement == kPlaceLeft) wantR = 0.5;
      if (c.placement == kPlaceRight) wantL = 1.0;
      // From L = M + S and R = M - S with only M filtered. For h = 2 that gives L = 1.5 + 0.25 =
      // 1.75 and R = 1.5 - 0.25 = 1.25.
      if (c.placement == kPlaceMid) wantL = 0.75 * h + 0.25, wantR = 0.75 * h - 0.25;
      if (c.placement == kPlaceSide) wantL = 0.75 + 0.25 * h, wantR = 0.75 - 0.25 * h;
      // 0.01 dB is a relative error of 0.00115; responses below -80 dB are held to 1e-4 of the
      // input instead, where the 0.01 dB band drowns in rounding.
      const auto tolerance = [](std::complex<double> want) {
        // The floor is 1.15e-7 in units of the left input. It takes over once the wanted magnitude
        // drops below 1e-4; at magnitude 1 the tolerance is 0.00115.
        return std::max(0.00115 * std::abs(want), 1e-4 * 0.00115);
      };
      EXPECT_LE(std::abs(gotL - wantL), tolerance(wantL))
          << "type " << c.type << " fs " << c.fs << " f " << f << " |H| " << std::abs(h);
      EXPECT_LE(std::abs(gotR - wantR), tolerance(wantR))
          << "type " << c.type << " fs " << c.fs << " f " << f << " |H| " << std::abs(h);
    }
  }
}

// Placements as identities, through switching on, a gain glide and a type crossfade.
TEST(BandBank, PlacementsKeepTheirIdentities) {
  ScopedAudioFloatControl floatControl;
  const std::vector<double> inL = Noise(12000, 1), inR = Noise(12000, 2);
  for (int placement : {kPlaceLeft, kPlaceRight, kPlaceMid, kPlaceSide}) {
    Params params;
    params.bands[5] = Band(kTypeBell, 900, 9.0, 2.0, 12, placement);
    params.bands[9] = Band(kTypeHighCut, 5000, 0.0, 1.0, 36, placement);
    auto engine = MakeEngine(48000, params);
    std::vector<double> outL(inL.size()), outR(inR.size());
    for (size_t p = 0; p < inL.size(); p += 256) {
      // The switch points must be multiples of the 256-frame block, or p would never equal them
      // and the change would silently not happen.
      if (p == 2048) params.bands[5].gainDb = -6.0;
      if (p == 6144) params.bands[5].type = kTypeLowShelf;
      if (p == 8192) params.bands[9].active = 0;
      SetEngineParams(*engine, params);
      const double* in[2] = {inL.data() + p, inR.data() + p};
      double* out[2] = {outL.data() + p, outR.data() + p};
      ProcessEngineBlock(*engine, in, out, static_cast<int>(std::min<size_t>(256, inL.size() - p)),
                         nullptr);
    }
    double changed = 0.0;
    for (size_t i = 0; i < inL.size(); ++i) {
      if (placement == kPlaceLeft) {
        // The other channel must pass bit for bit. Mid and side go through a sum and a difference,
        // so their identities below allow for rounding.
        ASSERT_EQ(outR[i], inR[i]) << i;
        changed += std::fabs(outL[i] - inL[i]);
      } else if (placement == kPlaceRight) {
        ASSERT_EQ(outL[i], inL[i]) << i;
        changed += std::fabs(outR[i] - inR[i]);
      } else if (placement == kPlaceMid) {
        // A mid band leaves L - R alone, so both channels must also change by the same amount; a
        // side band leaves L + R alone.
        ASSERT_NEAR(outL[i] - outR[i], inL[i] - inR[i], 1e-14) << i;
        ASSERT_NEAR(outL[i] - inL[i], outR[i] - inR[i], 1e-14) << i;
        changed += std::fabs(outL[i] - inL[i]);
      } else {
        ASSERT_NEAR(outL[i] + outR[i], inL[i] + inR[i], 1e-14) << i;
        changed += std::fabs(outL[i] - inL[i]);
      }
    }
    // A filter that did nothing would satisfy every identity above, so the processed channel must
    // also differ from its input.
    EXPECT_GT(changed, 10.0) << "placement " << placement << " filtered nothing";
  }
}

struct RateCase {
  double fs;
  int crossfade;
  int rampBlocks;
};
// Crossfades are 5 ms in samples: 220.5 becomes 221 at 44100 Hz. A ramp of rampBlocks x 32 samples
// is 64 at 48000 Hz and 256 at 192000 Hz, about 1.33 ms in both.
constexpr RateCase kRates[] = {{44100, 221, 2}, {48000, 240, 2}, {192000, 960, 8}};

TEST(BandBank, ConstantsFollowTheSampleRate) {
  for (const RateCase& rate : kRates) {
    auto bank = std::make_unique<BandBank>();
    PrepareBandBank(*bank, rate.fs);
    EXPECT_EQ(bank->crossfadeLength, rate.crossfade);
    EXPECT_EQ(bank->rampBlocks, rate.rampBlocks);
    // The share of the remaining distance covered by one 32-frame step: at 48000 Hz, 1 - exp(-32 /
    // 960), about 0.0328.
    EXPECT_DOUBLE_EQ(bank->smoothing, 1.0 - std::exp(-32.0 / (0.02 * rate.fs)));
  }
}

// Switching a band on crossfades linearly over 5 ms from the dry signal to a filter started
// at the switch: the reference is a bank rebuilt by a reset at that moment (no crossfade).
TEST(BandBank, SwitchingOnCrossfadesOverFiveMilliseconds) {
  ScopedAudioFloatControl floatControl;
  for (const RateCase& rate : kRates) {
    BandParams bands[kNumBands];
    for (BandParams& b : bands) b.active = 0;
    auto bank = std::make_unique<BandBank>();
    auto reference = std::make_unique<BandBank>();
    PrepareBandBank(*bank, rate.fs);
    PrepareBandBank(*reference, rate.fs);
    const size_t total = 64 + static_cast<size_t>(rate.crossfade) + 256;
    std::vector<double> l = Noise(total, 3), r = Noise(total, 4);
    const std::vector<double> dryL = l, dryR = r;
    std::vector<double> wl = l, wr = r;
    ProcessBandBank(*bank, bands, l.data(), r.data(), 64, nullptr, nullptr, nullptr);
    bands[2] = Band(kTypeBell, 2000, 12.0, 0.7);
    bank->bandsSettled = 0;  // as the glue does when it copies new parameters
    // The reference processes its first samples at frame 64, so its filter starts from the same
    // moment and input as the new band in the other bank. The fade is then the only difference
    // between them.
    ResetBandBank(*reference);
    for (size_t p = 64; p < total; p += 32) {
      const int n = static_cast<int>(std::min<size_t>(32, total - p));
      ProcessBandBank(*bank, bands, l.data() + p, r.data() + p, n, nullptr, nullptr, nullptr);
      ProcessBandBank(*reference, bands, wl.data() + p, wr.data() + p, n, nullptr, nullptr,
                      nullptr);
    }
    for (size_t i = 0; i < 64; ++i) ASSERT_EQ(l[i], dryL[i]);
    for (size_t i = 64; i < total; ++i) {
      // The first faded sample already has weight 1 / crossfade. At 48000 Hz frame 64 gets 1/240
      // and frame 303 gets 1; the 256 frames after the fade must equal the reference alone.
      const double t = std::min(1.0, static_cast<double>(i - 63) / rate.crossfade);
      ASSERT_NEAR(l[i], dryL[i] + (wl[i] - dryL[i]) * t, 1e-12) << "fs " << rate.fs << " " << i;
      ASSERT_NEAR(r[i], dryR[i] + (wr[i] - dryR[i]) * t, 1e-12) << "fs " << rate.fs << " " << i;
    }
    EXPECT_EQ(bank->bands[2].crossfadeLeft, 0);
  }
}

// A frequency change glides with a 20 ms time constant, one step per 32 frames, lands exactly
// on the target, then settles back into the cached direct form.
TEST(BandBank, FrequencyGlidesThenSettles) {
  ScopedAudioFloatControl floatControl;
  for (const RateCase& rate : kRates) {
    BandParams bands[kNumBands];
    for (BandParams& b : bands) b.active = 0;
    bands[0] = Band(kTypeBell, 1000, 6.0, 1.0);
    auto bank = std::make_unique<BandBank>();
    PrepareBandBank(*bank, rate.fs);
    std::vector<double> l = Noise(32, 5), r = Noise(32, 6);
    for (int i = 0; i < 4; ++i)
      ProcessBandBank(*bank, bands, l.data(), r.data(), 32, nullptr, nullptr, nullptr);
    const BandProcessor& s = bank->bands[0];
    ASSERT_TRUE(s.paramsCached);
    ASSERT_TRUE(IsDirectForm(s.slots[s.activeSlot]));

    bands[0].frequencyHz = 2000;
    bank->bandsSettled = 0;
    const double from = std::log(1000.0), to = std::log(2000.0);
    const double perCheck = 32.0 / (0.02 * rate.fs);
    // The distance in log frequency shrinks by exp(-perCheck) per step and snaps to the target
    // below 1e-6. At 48000 Hz, ln(0.6931 / 1e-6) = 13.449, divided by 0.03333, is 403.5, so the
    // landing is expected on step 404.
    const int snapAt = static_cast<int>(std::ceil(std::log((to - from) / 1e-6) / perCheck));
    int landed = -1;
    // Two spare steps let a late landing show up as a wrong count; landed stays -1 if the target
    // is never reached.
    for (int k = 1; k <= snapAt + 2 && landed < 0; ++k) {
      // One frame runs the parameter check and a single sample, so the state can be read just
      // after the check. The 31 frames at the loop's end complete the sub-block, so the next
      // single frame falls on a check again.
      ProcessBandBank(*bank, bands, l.data(), r.data(), 1, nullptr, nullptr, nullptr);
      const FilterSlot& slot = s.slots[s.activeSlot];
      if (s.logFrequency == to) {
        landed = k;
      } else {
        // The glide is exponential in log frequency: at 48000 Hz, 30 steps make 20 ms and leave
        // 1/e of the distance.
        ASSERT_NEAR((to - s.logFrequency) / (to - from), std::exp(-perCheck * k), 1e-9);
        ASSERT_TRUE(slot.svfActive);
        ASSERT_EQ(slot.rampLeft, 31);  // a 32-sample ramp per step
      }
      ProcessBandBank(*bank, bands, l.data() + 1, r.data() + 1, 31, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(landed, snapAt) << "fs " << rate.fs;
    // The first still check redesigns for the settled state with a rampBlocks x 32 ramp.
    ProcessBandBank(*bank, bands, l.data(), r.data(), 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(s.slots[s.activeSlot].rampLeft, rate.rampBlocks * 32 - 1);
    ProcessBandBank(*bank, bands, l.data() + 1, r.data() + 1, 31, nullptr, nullptr, nullptr);
    for (int k = 0; k < rate.rampBlocks + 3; ++k)
      ProcessBandBank(*bank, bands, l.data(), r.data(), 32, nullptr, nullptr, nullptr);
    EXPECT_FALSE(s.slots[s.activeSlot].svfActive);
    EXPECT_TRUE(s.paramsCached);
    for (double v : l) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(BandBank, InactiveBandsTouchNoSampleAndSettledBanksSkipChecks) {
  BandParams bands[kNumBands];
  for (BandParams& b : bands) b.active = 0;
  auto bank = std::make_unique<BandBank>();
  PrepareBandBank(*bank, 48000);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN in must come back as NaN, so an inactive bank that wrote silence or other finite values
  // would be caught.
  std::vector<double> l(96, nan), r(96, nan);
  ProcessBandBank(*bank, bands, l.data(), r.data(), 96, nullptr, nullptr, nullptr);
  for (size_t i = 0; i < l.size(); ++i) EXPECT_TRUE(std::isnan(l[i]) && std::isnan(r[i]));
  EXPECT_EQ(bank->activeCount, 0);
  EXPECT_TRUE(bank->bandsSettled);

  bands[4] = Band(kTypeBell, 500, 3.0);
  bank->bandsSettled = 0;
  // Eight checks of 32 frames outlast the new band's 240-sample crossfade, which takes 7.5 of
  // them.
  std::vector<double> x = Noise(32 * 8, 7), y = Noise(32 * 8, 8);
  ProcessBandBank(*bank, bands, x.data(), y.data(), 32 * 8, nullptr, nullptr, nullptr);
  EXPECT_TRUE(bank->bandsSettled);
  EXPECT_TRUE(bank->bands[4].paramsCached);
  ASSERT_EQ(bank->activeCount, 1);
  EXPECT_EQ(bank->activeOrder[0], 4);
}

// Static settings: the result does not depend on how the host cuts the blocks.
TEST(BandBank, BlockSizeDoesNotChangeTheOutput) {
  ScopedAudioFloatControl floatControl;
  Params params;
  params.bands[0] = Band(kTypeBell, 300, 6.0, 1.5);
  params.bands[1] = Band(kTypeLowShelf, 120, -4.0, 1.0, 18, kPlaceLeft);
  params.bands[2] = Band(kTypeHighCut, 9000, 0.0, 1.0, 48, kPlaceMid);
  params.bands[3] = Band(kTypeBell, 2500, 0.0, 2.0, 12, kPlaceRight);
  // With a static gain of 0 dB, this band's gain comes from its dynamics, so the comparison also
  // covers the detector and the redesigns it causes.
  params.bands[3].dynamics = 1;
  params.bands[3].thresholdDb = -30;
  params.bands[4] = Band(kTypeTilt, 1000, 3.0, 1.0, 6, kPlaceSide);
  params.bands[6] = Band(kTypeNotch, 4000, 0.0, 6.0);
  params.bands[7] = Band(kTypeHighShelf, 6000, 4.0);
  const std::vector<double> inL = Noise(20000, 9), inR = Noise(20000, 10);
  std::vector<double> refL, refR;
  {
    auto engine = MakeEngine(48000, params);
    Render(*engine, inL, inR, refL, refR, 32);
  }
  // Blocks of 1 and 7 spread one 32-frame check over several calls; 600 is 18 checks and 24 frames
  // over, so calls also begin in the middle of a sub-block.
  for (int block : {1, 7, 600, 4096}) {
    auto engine = MakeEngine(48000, params);
    std::vector<double> outL, outR;
    Render(*engine, inL, inR, outL, outR, block);
    for (size_t i = 0; i < inL.size(); ++i) {
      ASSERT_NEAR(outL[i], refL[i], 1e-12) << "block " << block << " frame " << i;
      ASSERT_NEAR(outR[i], refR[i], 1e-12) << "block " << block << " frame " << i;
    }
  }
}

}  // namespace
}  // namespace kestin
