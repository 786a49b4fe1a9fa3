// Natural Phase processing: the delay, the correction towards the analog prototypes measured
// with sines through the bands' digital filters and the stage, the kernel modes, and the
// timeline of a parameter change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/natural_phase.h"
#include "tests/dsp/natural_phase_test_chain.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/band_factory.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

using test::Complex;

// Filters both channels in place over frames [first, last), in blocks of at most 256. The default
// last is clamped to l.size(), so r must be at least as long as l. State stays in the stage, so
// calls over adjoining ranges continue one stream, and frames past last still hold the raw input.
void RunStage(NaturalPhaseFir& stage, const BandParams* bands, std::vector<double>& l,
              std::vector<double>& r, size_t first = 0, size_t last = SIZE_MAX) {
  last = std::min(last, l.size());
  for (size_t p = first; p < last; p += 256) {
    const int n = static_cast<int>(std::min<size_t>(256, last - p));
    ProcessNaturalPhase(stage, bands, l.data() + p, r.data() + p, n);
  }
}

std::vector<double> Noise(size_t frames, unsigned seed) {
  return kestin::test::LcgNoise(static_cast<std::size_t>(frames), seed, 1.0);
}

using test::Band;

TEST(NaturalPhaseProcess, WithoutBandsTheOutputIsTheInputDelayedByExactlyN) {
  for (double fs : {44100.0, 96000.0, 192000.0}) {
    auto stage = std::make_unique<NaturalPhaseFir>();
    PrepareNaturalPhase(*stage, fs);
    BandParams bands[kNumBands];
    bands[5].gainDb = 9.0;  // inactive: does not count
    // Different seeds per channel, so a stage that swapped or mixed left and right would fail the
    // comparison.
    const std::vector<double> inL = Noise(3000, 1), inR = Noise(3000, 2);
    std::vector<double> l = inL, r = inR;
    RunStage(*stage, bands, l, r);
    const size_t n = static_cast<size_t>(stage->halfLength);
    EXPECT_EQ(stage->slotMode[stage->currentSlot], kKernelStereo);
    for (size_t i = 0; i < l.size(); ++i) {
      // Exact equality is intended: with no active band the stage has to act as a pure delay, and
      // any rounding from a convolution would show. The first n frames are zero because a freshly
      // prepared stage has no history.
      ASSERT_EQ(l[i], i < n ? 0.0 : inL[i - n]) << "fs " << fs << " frame " << i;
      ASSERT_EQ(r[i], i < n ? 0.0 : inR[i - n]) << "fs " << fs << " frame " << i;
    }
  }
}

TEST(NaturalPhaseProcess, BandsAtZeroDecibelsGiveTheUnitTapAtN) {
  auto stage = std::make_unique<NaturalPhaseFir>();
  PrepareNaturalPhase(*stage, 48000.0);
  BandParams bands[kNumBands];
  bands[0] = Band(kTypeBell, 800.0, 0.0, 3.0);
  bands[1] = Band(kTypeLowShelf, 120.0, 0.0, 0.7, 24);
  bands[2] = Band(kTypeHighShelf, 9000.0, 0.0, 0.7, 6);
  bands[3] = Band(kTypeTilt, 1500.0, 0.0, 1.0, 12);
  // One frame is enough: the test relies on the first call building its kernel at once, without
  // the gradual construction that a later change goes through.
  std::vector<double> l(1, 0.0), r(1, 0.0);
  RunStage(*stage, bands, l, r);
  // All four bands count despite their 0 dB gain, so the unit tap below comes out of the kernel
  // computation and not from the case without bands. That is why the taps get a tolerance here.
  ASSERT_EQ(stage->snapshotCount, 4);
  const double* k = stage->kernelSlots[stage->currentSlot].kernels[0];
  for (int i = 0; i < kKernelLength; ++i)
    EXPECT_NEAR(k[i], i == stage->halfLength ? 1.0 : 0.0, 1e-12) << "tap " << i;
}

// A sine through the digital bands and then the stage must come out as through the analog
// prototypes, delayed by N. Returns the worst gain error (dB) and phase error (degrees).
struct Accuracy {
  double gainDb = 0.0, phaseDeg = 0.0;
  double uncorrectedGainDb = 0.0, uncorrectedPhaseDeg = 0.0;  // the digital bands alone
};

// Runs one sine per frequency through a fresh digital chain and a fresh stage, fits the output's
// complex amplitude and divides it by the analog response. The same bands also go through the
// closed-form digital response, which gives the error that the stage has to remove. The set must
// not hold more than kNumBands entries.
Accuracy MeasureStereo(const std::vector<BandParams>& set, double fs, double fLow, double fHigh) {
  BandParams bands[kNumBands];
  for (size_t i = 0; i < set.size(); ++i) bands[i] = set[i];
  Accuracy worst;
  const int points = 16;
  for (int j = 0; j < points; ++j) {
    // Logarithmic spacing that includes both ends: from 20 to 20000 Hz, j = 0 gives 20, j = 5
    // gives 200, j = 10 gives 2000 and j = 15 gives 20000.
    const double f = fLow * std::pow(fHigh / fLow, j / (points - 1.0));
    test::DigitalChain chain;
    Complex analog = 1.0, digital = 1.0;
    for (const BandParams& b : set) {
      chain.Add(b, fs);
      analog *= test::AnalogOf(b, f, fs);
      FilterDesign d;
      // The arguments match those in DigitalChain::Add, so the response evaluated here belongs to
      // the same sections that filter the sine below.
      ChooseBandDesign(d, b, fs, nullptr, true);
      digital *= EvaluateDigitalResponse(d, f, fs);
    }
    const Complex raw = digital / analog;
    worst.uncorrectedGainDb =
        std::max(worst.uncorrectedGainDb, std::fabs(20.0 * std::log10(std::abs(raw))));
    worst.uncorrectedPhaseDeg =
        std::max(worst.uncorrectedPhaseDeg, std::fabs(std::arg(raw)) * 180.0 / std::numbers::pi);
    auto stage = std::make_unique<NaturalPhaseFir>();
    PrepareNaturalPhase(*stage, fs);
    // One second of signal. The fit starts at its middle, which leaves half a second for the
    // filters and the kernel to settle; a transient inside the fitted range would count as gain or
    // phase error.
    const size_t frames = static_cast<size_t>(fs);
    std::vector<double> l = test::Sine(frames, f, fs), r = l;
    for (size_t n = 0; n < frames; ++n) chain.Run(l[n], r[n]);
    RunStage(*stage, bands, l, r);
    // The stage delays by halfLength samples. Without this factor the phase error would contain
    // the delay's own rotation of 360 f N / fs degrees.
    const Complex expected = analog * test::Delay(f, fs, stage->halfLength);
    // FitSine takes its phase from the absolute frame index, as Sine does, so starting the fit at
    // frames / 2 adds no phase offset. The input amplitude is 1, so the fit is directly the
    // response.
    const Complex ratio = test::FitSine(l, frames / 2, f, fs) / expected;
    worst.gainDb = std::max(worst.gainDb, std::fabs(20.0 * std::log10(std::abs(ratio))));
    worst.phaseDeg =
        std::max(worst.phaseDeg, std::fabs(std::arg(ratio)) * 180.0 / std::numbers::pi);
    // Both channels got the same sine, so their fits must agree. This lets the errors above be
    // taken from the left channel alone.
    const Complex right = test::FitSine(r, frames / 2, f, fs);
    EXPECT_NEAR(std::abs(right - test::FitSine(l, frames / 2, f, fs)), 0.0, 1e-9);
  }
  return worst;
}

struct AccuracyCase {
  const char* name;
  double fs;
  std::vector<BandParams> bands;
  // Sweep limits in Hz, both measured. The cases with cut filters keep them inside the passband:
  // the 14 kHz high cut is swept up to 12 kHz, the 40 Hz low cut from 60 Hz.
  double fLow, fHigh;
  double gainTolDb, phaseTolDeg;
};

TEST(NaturalPhaseProcess, SinesComeOutWithTheAnalogGainAndPhase) {
  const AccuracyCase cases[] = {
      {"bell 1 kHz +6 dB Q 1 @48k", 48000, {Band(kTypeBell, 1000, 6, 1)}, 20, 20000, 0.04, 0.2},
      {"bell 100 Hz +9 dB Q 2 @48k", 48000, {Band(kTypeBell, 100, 9, 2)}, 20, 20000, 0.04, 0.2},
      {"bell 10 kHz -9 dB Q 2 @48k", 48000, {Band(kTypeBell, 10000, -9, 2)}, 20, 20000, 0.04, 0.2},
      {"bell 15 kHz +12 dB Q 0.7 @48k",
       48000,
       {Band(kTypeBell, 15000, 12, 0.7)},
       20,
       20000,
       0.04,
       0.2},
      {"bell 19 kHz +6 dB Q 4 @44.1k", 44100, {Band(kTypeBell, 19000, 6, 4)}, 20, 20000, 0.04, 0.2},
      {"low shelf 200 Hz +6 dB 12/oct @48k",
       48000,
       {Band(kTypeLowShelf, 200, 6, 0.7, 12)},
       20,
       20000,
       0.04,
       0.2},
      {"high shelf 8 kHz +6 dB 24/oct @48k",
       48000,
       {Band(kTypeHighShelf, 8000, 6, 0.7, 24)},
       20,
       20000,
       0.04,
       0.2},
      {"tilt 1 kHz +6 dB @48k", 48000, {Band(kTypeTilt, 1000, 6, 1, 12)}, 20, 20000, 0.04, 0.2},
      {"bell 12 kHz +8 dB Q 1 @96k", 96000, {Band(kTypeBell, 12000, 8, 1)}, 20, 40000, 0.04, 0.2},
      {"bell 30 kHz +6 dB Q 1 @192k", 192000, {Band(kTypeBell, 30000, 6, 1)}, 20, 80000, 0.04, 0.2},
      {"bell 5 kHz -6 dB + high cut 14 kHz 24/oct @48k",
       48000,
       {Band(kTypeBell, 5000, -6, 1.5), Band(kTypeHighCut, 14000, 0, 0.7, 24)},
       20,
       12000,
       0.04,
       0.2},
      {"low cut 40 Hz 24/oct @48k",
       48000,
       {Band(kTypeLowCut, 40, 0, 0.7, 24)},
       60,
       20000,
       0.04,
       0.2},
  };
  for (const AccuracyCase& c : cases) {
    const Accuracy a = MeasureStereo(c.bands, c.fs, c.fLow, c.fHigh);
    std::printf(
        "[accuracy] %-48s worst gain %.4f dB, phase %.3f deg (digital alone %.3f dB, %.2f deg)\n",
        c.name, a.gainDb, a.phaseDeg, a.uncorrectedGainDb, a.uncorrectedPhaseDeg);
    EXPECT_LE(a.gainDb, c.gainTolDb) << c.name;
    EXPECT_LE(a.phaseDeg, c.phaseTolDeg) << c.name;
  }
}

// The analog reference of a chain for a stereo input given as complex amplitudes.
void AnalogChain(const std::vector<BandParams>& set, double f, double fs, Complex& l, Complex& r) {
  // Band order matters, since a left or right gain does not commute with a mid or side gain. The
  // order and the placement rules mirror DigitalChain::Run.
  for (const BandParams& b : set) {
    const Complex h = test::AnalogOf(b, f, fs);
    // Taken before the switch, because the mid and side cases overwrite l before they compute r.
    // With l = 1, r = 0 and h = 2 on mid, m = s = 0.5, giving l = 1.5 and r = 0.5: the band also
    // brings signal into the silent channel.
    const Complex m = 0.5 * (l + r), s = 0.5 * (l - r);
    switch (b.placement) {
      case kPlaceLeft:
        l *= h;
        break;
      case kPlaceRight:
        r *= h;
        break;
      case kPlaceMid:
        l = h * m + s;
        r = h * m - s;
        break;
      case kPlaceSide:
        l = m + h * s;
        r = m - h * s;
        break;
      default:
        l *= h;
        r *= h;
        break;
    }
  }
}

struct ModeCase {
  const char* name;
  std::vector<BandParams> bands;
  int32_t mode;
  int kernels;
  double inLeft, inRight;  // input amplitudes of the sine on each channel
};

TEST(NaturalPhaseProcess, KernelModesCorrectEachPathOnItsOwn) {
  const double fs = 48000.0;
  const BandParams bell = Band(kTypeBell, 4000, 9, 1.2);
  const BandParams cut = Band(kTypeBell, 6000, -8, 0.9);
  auto at = [](BandParams b, int32_t placement) {
    b.placement = placement;
    return b;
  };
  // Stereo bands need one kernel, left or right placements two, mid or side placements two, and a
  // mix of both kinds the full matrix of four. Inputs with one silent channel or opposite signs
  // expose a correction applied to the wrong path.
  const ModeCase cases[] = {
      {"stereo, L = R", {bell}, kKernelStereo, 1, 1.0, 1.0},
      {"left, L = R", {at(bell, kPlaceLeft)}, kKernelLeftRight, 2, 1.0, 1.0},
      {"right, left silent", {at(bell, kPlaceRight)}, kKernelLeftRight, 2, 0.0, 1.0},
      {"mid, pure mid", {at(bell, kPlaceMid)}, kKernelMidSide, 2, 1.0, 1.0},
      {"mid, pure side", {at(bell, kPlaceMid)}, kKernelMidSide, 2, 1.0, -1.0},
      {"side, pure side", {at(bell, kPlaceSide)}, kKernelMidSide, 2, 1.0, -1.0},
      {"mid + right, right silent",
       {at(bell, kPlaceMid), at(cut, kPlaceRight)},
       kKernelMatrix,
       4,
       1.0,
       0.0},
      {"mid + right, left silent",
       {at(bell, kPlaceMid), at(cut, kPlaceRight)},
       kKernelMatrix,
       4,
       0.0,
       1.0},
      {"side + left, L = -R",
       {at(cut, kPlaceLeft), at(bell, kPlaceSide)},
       kKernelMatrix,
       4,
       1.0,
       -1.0},
  };
  for (const ModeCase& c : cases) {
    BandParams bands[kNumBands];
    for (size_t i = 0; i < c.bands.size(); ++i) bands[i] = c.bands[i];
    double worst = 0.0;
    for (double f : {1000.0, 3000.0, 5000.0, 8000.0}) {
      auto stage = std::make_unique<NaturalPhaseFir>();
      PrepareNaturalPhase(*stage, fs);
      test::DigitalChain chain;
      for (const BandParams& b : c.bands) chain.Add(b, fs);
      const size_t frames = 24000;
      const std::vector<double> x = test::Sine(frames, f, fs);
      std::vector<double> l(frames), r(frames);
      for (size_t n = 0; n < frames; ++n) {
        l[n] = c.inLeft * x[n];
        r[n] = c.inRight * x[n];
        chain.Run(l[n], r[n]);
      }
      RunStage(*stage, bands, l, r);
      EXPECT_EQ(stage->slotMode[stage->currentSlot], c.mode) << c.name;
      EXPECT_EQ(stage->kernelCount, c.kernels) << c.name;
      Complex el = c.inLeft, er = c.inRight;
      AnalogChain(c.bands, f, fs, el, er);
      const Complex delay = test::Delay(f, fs, stage->halfLength);
      // The error is an absolute difference and not a ratio, because an expected amplitude can be
      // 0, as on the left channel of the case with left silent. At unit amplitude the limit of
      // 2e-3 is about 0.017 dB.
      worst = std::max(worst, std::abs(test::FitSine(l, frames / 2, f, fs) - el * delay));
      worst = std::max(worst, std::abs(test::FitSine(r, frames / 2, f, fs) - er * delay));
    }
    std::printf("[modes] %-28s worst complex error %.2e\n", c.name, worst);
    EXPECT_LT(worst, 2e-3) << c.name;
  }
}

// Each test gets a newly prepared stage, two active bands and the same noise. The tests compare
// the stage's output frame by frame with stages that ran one set of bands throughout.
class NaturalPhaseTimeline : public ::testing::Test {
 protected:
  void SetUp() override {
    stage = std::make_unique<NaturalPhaseFir>();
    PrepareNaturalPhase(*stage, fs);
    bands[2] = Band(kTypeBell, 3000, 6, 1);
    bands[7] = Band(kTypeHighShelf, 9000, -4, 0.7, 12);
    bands[9].frequencyHz = 400.0;  // inactive
    input = Noise(8000, 7);
  }
  // A stage that ran the given bands from its first frame over the same input.
  std::vector<double> Reference(const BandParams* with, size_t from = 0) {
    auto ref = std::make_unique<NaturalPhaseFir>();
    PrepareNaturalPhase(*ref, fs);
    std::vector<double> l(input.begin() + static_cast<long>(from), input.end()), r = l;
    RunStage(*ref, with, l, r);
    return l;
  }
  const double fs = 48000.0;
  std::unique_ptr<NaturalPhaseFir> stage;
  BandParams bands[kNumBands];
  std::vector<double> input;
};

TEST_F(NaturalPhaseTimeline, AChangeIsBuiltOverTenMillisecondsThenCrossfadedOverTen) {
  const std::vector<double> before = Reference(bands);
  BandParams changed[kNumBands];
  std::copy(std::begin(bands), std::end(bands), std::begin(changed));
  changed[2].gainDb = -3.0;
  const std::vector<double> after = Reference(changed);

  std::vector<double> l = input, r = input;
  const size_t change = 1024;  // past the first check's countdown of 480 frames
  RunStage(*stage, bands, l, r, 0, change);
  const int L = stage->crossfadeLength;
  ASSERT_EQ(L, 480);
  int maxSteps = 0, buildEnd = -1;
  // One frame per call, so the stage's state can be read after every frame. The 3 L frames cover
  // the construction, the crossfade and a stretch on the new kernels alone.
  for (size_t i = change; i < change + 3 * L; ++i) {
    // Outside a construction buildStep may still hold an old count, so the steps of a starting one
    // are counted from 0.
    const int stepBefore = stage->building ? stage->buildStep : 0;
    ProcessNaturalPhase(*stage, changed, l.data() + i, r.data() + i, 1);
    if (i == change) {
      EXPECT_TRUE(stage->building);
    }
    // The second condition admits the frame that ends the construction: building is already false
    // there, but its steps belong to the pacing limit too.
    if (stage->building || stage->crossfadeRemaining == L) {
      maxSteps = std::max(maxSteps, stage->buildStep - stepBefore);
    }
    if (buildEnd < 0 && !stage->building) buildEnd = static_cast<int>(i - change);
  }
  // The construction paces buildSteps over L frames: it ends at the first frame k at which
  // ceil(steps (k + 1) / L) reaches steps, the crossfade starts on that frame.
  const int steps = stage->buildSteps;
  // Integer division gives that first k. With 100 steps and L = 480, 99 * 480 / 100 is 475: frame
  // 475 reaches ceil(99.17) = 100, while frame 474 only reaches ceil(98.96) = 99.
  EXPECT_EQ(buildEnd, (steps - 1) * L / steps);
  // Steps per frame rounded up: 100 steps allow 1 per frame, 1000 steps allow 3.
  EXPECT_LE(maxSteps, (steps + L - 1) / L);
  for (size_t i = change; i < change + 3 * L; ++i) {
    const int k = static_cast<int>(i - change);
    if (k < buildEnd) {
      ASSERT_EQ(l[i], before[i]) << k;  // the old kernels run while the new ones are built
    } else if (k < buildEnd + L) {
      // The weight runs from 0 to 479 / 480, so the crossfade's first frame still equals the old
      // output, and the new kernels stand alone from frame buildEnd + L on.
      const double w = static_cast<double>(k - buildEnd) / L;
      ASSERT_NEAR(l[i], before[i] + (after[i] - before[i]) * w, 1e-12) << k;
    } else {
      ASSERT_NEAR(l[i], after[i], 1e-15) << k;
    }
  }
}

TEST_F(NaturalPhaseTimeline, AChangeToAnInactiveBandTriggersNothing) {
  std::vector<double> l = input, r = input;
  RunStage(*stage, bands, l, r, 0, 1024);
  const int32_t slot = stage->currentSlot;
  bands[9].frequencyHz = 5000.0;
  bands[9].gainDb = 12.0;
  // 2976 single frames, several times the 480-frame check countdown, so a check that did react to
  // the inactive band would show up.
  for (size_t i = 1024; i < 4000; ++i) {
    ProcessNaturalPhase(*stage, bands, l.data() + i, r.data() + i, 1);
    ASSERT_FALSE(stage->building) << i;
    ASSERT_EQ(stage->crossfadeRemaining, 0) << i;
  }
  EXPECT_EQ(stage->currentSlot, slot);
}

TEST_F(NaturalPhaseTimeline, AResetMidCrossfadeSwitchesAtOnce) {
  BandParams changed[kNumBands];
  std::copy(std::begin(bands), std::end(bands), std::begin(changed));
  changed[7].frequencyHz = 6000.0;
  std::vector<double> l = input, r = input;
  RunStage(*stage, bands, l, r, 0, 1024);
  // The construction ends within 480 frames, so 200 frames more land inside the crossfade. The
  // assertion on crossfadeRemaining below confirms it, as the test would prove nothing otherwise.
  const size_t resetAt = 1024 + 480 + 200;
  RunStage(*stage, changed, l, r, 1024, resetAt);
  ASSERT_GT(stage->crossfadeRemaining, 0);
  ResetNaturalPhase(*stage);
  // From resetAt on, l and r still hold raw input, since the earlier calls stopped there.
  RunStage(*stage, changed, l, r, resetAt, l.size());
  EXPECT_EQ(stage->crossfadeRemaining, 0);
  // Exact equality with a stage started at resetAt shows two things: the new kernels apply from
  // the first frame, and no input from before the reset is left in the history.
  const std::vector<double> fresh = Reference(changed, resetAt);
  for (size_t i = resetAt; i < l.size(); ++i) {
    ASSERT_EQ(l[i], fresh[i - resetAt]) << i;
  }
}

TEST_F(NaturalPhaseTimeline, ProcessingAllocatesNothing) {
  std::vector<double> l = input, r = input;
  BandParams changed[kNumBands];
  std::copy(std::begin(bands), std::end(bands), std::begin(changed));
  // Mid plus left moves the stage from one stereo kernel to the matrix of four, so the change
  // below also covers a switch of kernel mode.
  changed[2].placement = kPlaceMid;
  changed[7].placement = kPlaceLeft;
  // Opened after the vectors and band copies exist, so that only the processing and the reset are
  // counted.
  test::AllocationScope scope;
  RunStage(*stage, bands, l, r, 0, 2000);
  RunStage(*stage, changed, l, r, 2000, 5000);
  ResetNaturalPhase(*stage);
  // Going back to the first bands right after the reset covers a rebuild from cleared state as
  // well.
  RunStage(*stage, bands, l, r, 5000, l.size());
  EXPECT_EQ(scope.Take(), 0u);
}

}  // namespace
}  // namespace kestin
