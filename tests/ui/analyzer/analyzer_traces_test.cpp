// The analyzer's computation against closed forms: FFT sizes, the scaled power of a windowed
// sine, levels and tilt at named frequencies, a 1/f spectrum's slope, the ballistics on the
// stepped clock, freeze, visibility and recovery from hostile samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "tests/ui/analyzer/analyzer_test_support.h"

namespace kestin::ui {
namespace {

using test::AnalyzerRig;
using test::ColumnOf;
using test::Sine;
using Signal = std::function<AnalyzerFrame(uint64_t)>;

const double kDbPerNeper = 10.0 * std::log10(std::numbers::e);  // 4.343 dB per e-fold of power

TEST(AnalyzerSizes, FftSizeFollowsTheSampleRate) {
  const struct {
    double rate;
    int size;
  } cases[] = {{44100, 8192},   {48000, 8192},   {50000, 8192},   {50001, 16384},
               {88200, 16384},  {96000, 16384},  {100000, 16384}, {100001, 32768},
               {176400, 32768}, {192000, 32768}, {384000, 32768}};
  for (const auto& c : cases) {
    EXPECT_EQ(AnalyzerFftSize(c.rate), c.size) << c.rate;
    SpectrumAnalyzer a(nullptr, &test::LogAxis);
    AnalyzerChannel& ch = a.channels[0];
    a.PrepareAnalyzerChannel(ch, c.rate);
    EXPECT_EQ(ch.fftSize, c.size);
    EXPECT_EQ(ch.history.size(), 4u * c.size);
    EXPECT_EQ(ch.power.size(), c.size / 2u);
    EXPECT_EQ(ch.smoothedPrefix.size(), c.size / 2u + 1);
    EXPECT_EQ(ch.timeSinceInput, 0.5);
    // Periodic Hann: zero at the start, one at the middle.
    EXPECT_EQ(ch.window[0], 0.0);
    EXPECT_NEAR(ch.window[c.size / 2], 1.0, 1e-15);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ch.fftIn.get()) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ch.fftOut.get()) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ch.fftWork.get()) % 64, 0u);
  }
}

TEST(AnalyzerSizes, SmoothingWidthAndHalfWidths) {
  EXPECT_EQ(SmoothingWidth(500.0), 0.0);
  EXPECT_EQ(SmoothingWidth(1000.0), 0.0);
  EXPECT_NEAR(SmoothingWidth(10000.0), 1.0 / 48.0, 1e-15);
  EXPECT_NEAR(SmoothingWidth(20000.0), 1.0 / 48.0, 1e-15);
  SpectrumAnalyzer a(nullptr, &test::LogAxis);
  AnalyzerChannel& ch = a.channels[0];
  a.PrepareAnalyzerChannel(ch, 48000.0);
  // Bin 342 (2003.9 Hz): width log10(2.0039) / 48 octave spans 1.49 bins each side.
  EXPECT_EQ(ch.halfWidths[342], 3);
  EXPECT_EQ(ch.halfWidths[170], 0);    // below 1 kHz
  EXPECT_EQ(ch.halfWidths[1706], 26);  // 9996 Hz: (2^w - 1) x 1706 = 24.8, rounded up, + 1
}

// An on-bin sine of amplitude A under the periodic Hann window puts A^2 into its bin and A^2 / 4
// into each neighbour with the 16 / N^2 scaling, and nothing elsewhere.
TEST(AnalyzerPower, OnBinSineClosedForm) {
  for (double rate : {48000.0, 96000.0, 192000.0}) {
    SpectrumAnalyzer a(nullptr, &test::LogAxis);
    AnalyzerChannel& ch = a.channels[2];
    a.PrepareAnalyzerChannel(ch, rate);
    const int n = ch.fftSize, bin = n / 48;  // about 1 kHz at every rate
    const double amplitude = 0.5;
    std::vector<float> x(static_cast<std::size_t>(3 * n));
    for (std::size_t j = 0; j < x.size(); ++j)
      x[j] = static_cast<float>(amplitude * std::cos(2.0 * std::numbers::pi * bin * j / n));
    SpectrumAnalyzer::PushSamples(ch, x.data(), static_cast<int>(x.size()));
    SpectrumAnalyzer::AnalyzeChannelFrame(ch);
    const double a2 = static_cast<double>(static_cast<float>(amplitude)) * amplitude;
    EXPECT_NEAR(ch.power[bin], a2, 1e-6) << rate;
    EXPECT_NEAR(ch.power[bin - 1], a2 / 4, 1e-6);
    EXPECT_NEAR(ch.power[bin + 1], a2 / 4, 1e-6);
    double rest = 0.0;
    for (int i = 0; i < n / 2; ++i)
      if (std::abs(i - bin) > 1) rest = std::max(rest, ch.power[i]);
    EXPECT_LT(rest, 1e-12);  // single-precision samples: their rounding noise only
    EXPECT_EQ(ch.power[0], 0.0);
  }
}

TEST(AnalyzerPower, SilenceSkipsTheTransform) {
  SpectrumAnalyzer a(nullptr, &test::LogAxis);
  AnalyzerChannel& ch = a.channels[0];
  a.PrepareAnalyzerChannel(ch, 48000.0);
  ch.power.assign(ch.power.size(), 7.0);
  SpectrumAnalyzer::AnalyzeChannelFrame(ch);
  for (double p : ch.power) ASSERT_EQ(p, 0.0);
}

TEST(AnalyzerLevels, OneKilohertzAtFullScaleReadsAboutZeroDb) {
  AnalyzerRig rig(48000.0);
  rig.settings.speed = 3;  // Fast
  const Signal sine = [](uint64_t n) {
    const float s = static_cast<float>(Sine(1000.0, 48000.0, n));
    return AnalyzerFrame{s, s, 0.0f};
  };
  rig.Run(120, &sine);
  std::vector<float> levels;
  SpectrumAnalyzer::ComputeLevels(rig.analyzer.channels[2], rig.analyzer.binRanges, rig.settings,
                                  false, levels);
  const auto top = std::max_element(levels.begin(), levels.end());
  const int column = static_cast<int>(top - levels.begin());
  EXPECT_NEAR(column, ColumnOf(1000.0, rig.rect.width), 1);
  // Reference: the Hann window's closed-form response |sinc(d) / (1 - d^2)| at each bin's
  // distance d from the tone, averaged over the column's one-bin range as drawn. The tone lies
  // 2/3 of a bin from bin 171 and the columns 1.3 bins apart, so the best column reads -1.9 dB.
  const double tone = 1000.0 * 8192 / 48000.0;
  const auto hann = [tone](int k) {
    const double d = k - tone;
    const double sinc = std::sin(std::numbers::pi * d) / (std::numbers::pi * d);
    return std::pow(sinc / (1.0 - d * d), 2.0);
  };
  for (int c = column - 1; c <= column + 1; ++c) {
    const double lo = rig.analyzer.binRanges.lo[c], hi = rig.analyzer.binRanges.hi[c];
    double sum = 0.0;
    for (int k = 160; k < 180; ++k)
      sum += std::max(0.0, std::min(hi, k + 0.5) - std::max(lo, k - 0.5)) * hann(k);
    EXPECT_NEAR(levels[c], 10.0 * std::log10(sum / (hi - lo)), 0.02) << c;
  }
  EXPECT_GE(*top, -2.0f);
  // The drawn trace peaks there too, at the top edge's distance -level / 90 dB of the height.
  const std::vector<float>& y = rig.analyzer.traces[2].level;
  ASSERT_EQ(y.size(), 1000u);
  const auto high = std::min_element(y.begin(), y.end());
  EXPECT_NEAR(high - y.begin(), column, 1);
  EXPECT_NEAR(*high, rig.rect.top + (-*top / 90.0f) * rig.rect.height, 0.25f);
}

// A sine on bin 342 (2003.9 Hz at 48 kHz) fills the sliding maximum's plateau of +-3 bins, so
// every column within a bin of it reads exactly 0 dB plus the tilt x log2(f / 1 kHz).
TEST(AnalyzerLevels, TiltAddsItsSlopeFromOneKilohertz) {
  const double hz = 342.0 * 48000.0 / 8192.0;
  const int column = ColumnOf(hz, 1000.0f);
  const double columnHz = test::LogAxis(10.0f, 1000.0f, 10.0f + column, 0.0);
  for (uint8_t tilt = 0; tilt <= 4; ++tilt) {
    AnalyzerRig rig(48000.0);
    rig.settings.speed = 3;
    rig.settings.tilt = tilt;
    const Signal sine = [hz](uint64_t n) {
      return AnalyzerFrame{0.0f, static_cast<float>(Sine(hz, 48000.0, n)), 0.0f};
    };
    rig.Run(120, &sine);
    const double expected = kAnalyzerTiltDbPerOct[tilt] * std::log2(columnHz / 1000.0);
    EXPECT_NEAR(rig.LevelAt(2, column), expected, 2e-4) << int{tilt};
  }
}

// A periodic signal whose bins have amplitudes g / sqrt(k) with alternating signs: under the
// Hann window every bin keeps a power of 4 g^2 / k (a 1/f, pink, spectrum), falling 3.01 dB per
// octave. With a tilt of t dB/oct the drawn slope is t - 3.01.
std::vector<float> PinkPeriod(int n, double g) {
  std::vector<double> cosines(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) cosines[j] = std::cos(2.0 * std::numbers::pi * j / n);
  std::vector<double> x(static_cast<std::size_t>(n), 0.0);
  for (int k = 1; k < n / 2; ++k) {
    const double a = (k % 2 ? -g : g) / std::sqrt(static_cast<double>(k));
    for (int j = 0; j < n; ++j)
      x[j] += a * cosines[static_cast<std::size_t>((static_cast<int64_t>(k) * j) % n)];
  }
  return std::vector<float>(x.begin(), x.end());
}

TEST(AnalyzerLevels, PinkSpectrumSlopeFollowsTheTilt) {
  const std::vector<float> period = PinkPeriod(8192, 0.2);
  const Signal pink = [&period](uint64_t n) {
    const float s = period[n % period.size()];
    return AnalyzerFrame{s, s, 0.0f};
  };
  const struct {
    uint8_t tilt;
    double slope;  // dB per octave
  } cases[] = {{0, -3.0103}, {2, -0.0103}, {3, 1.4897}};
  for (const auto& c : cases) {
    AnalyzerRig rig(48000.0);
    rig.settings.tilt = c.tilt;
    rig.Run(10, &pink, 8192);  // whole periods, so the analysed window starts on one
    // Least-squares slope of level against octaves over 100 Hz .. 10 kHz.
    double sx = 0, sy = 0, sxx = 0, sxy = 0, lo = 1e9, hi = -1e9;
    int count = 0;
    for (int col = ColumnOf(100.0, 1000.0f); col <= ColumnOf(10000.0, 1000.0f); ++col) {
      const double oct = std::log2(test::LogAxis(10.0f, 1000.0f, 10.0f + col, 0.0) / 1000.0);
      const double level = rig.LevelAt(0, col);
      sx += oct, sy += level, sxx += oct * oct, sxy += oct * level, ++count;
      lo = std::min(lo, level - c.slope * oct);
      hi = std::max(hi, level - c.slope * oct);
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    EXPECT_NEAR(slope, c.slope, 0.05) << int{c.tilt};
    EXPECT_LT(hi - lo, 0.5) << int{c.tilt};  // straight, not only the right mean slope
  }
}

TEST(AnalyzerLevels, NoLevelAtOrAboveHalfTheSampleRate) {
  AnalyzerRig rig(44100.0);
  const Signal noise = [](uint64_t n) {
    const float s = static_cast<float>(((n * 2654435761u) % 2001) / 1000.0 - 1.0) * 0.5f;
    return AnalyzerFrame{s, s, s};
  };
  rig.Run(40, &noise);
  const std::vector<float>& y = rig.analyzer.traces[2].level;
  ASSERT_FALSE(y.empty());
  const float bottom = rig.rect.top + rig.rect.height;
  for (int col = 0; col < 1000; ++col) {
    const double hz = test::LogAxis(10.0f, 1000.0f, 10.0f + col, 0.0);
    if (hz >= 22050.0) {
      EXPECT_EQ(y[col], bottom) << hz;
      EXPECT_EQ(rig.analyzer.binRanges.hi[col], -1.0);
    } else if (hz < 20000.0) {
      EXPECT_LT(y[col], bottom) << hz;
    }
  }
}

TEST(AnalyzerLevels, NarrowGraphStillHasTwoPoints) {
  for (float width : {0.0f, 1.0f, 2.0f}) {
    AnalyzerRig rig(48000.0);
    rig.rect.width = width;
    rig.Run(1, nullptr);
    EXPECT_EQ(rig.analyzer.pointFrequencies.size(), 2u) << width;
  }
}

// Decay after the input stops: stale after 0.5 s, then the smoothed power falls by e per time
// constant, 10 log10(e) / T dB per second; the held peak by 3 dB per second.
TEST(AnalyzerBallistics, DecayRatesOnTheSteppedClock) {
  const double hz = 342.0 * 48000.0 / 8192.0;
  const int column = ColumnOf(hz, 1000.0f);
  const Signal sine = [hz](uint64_t n) {
    const float s = static_cast<float>(Sine(hz, 48000.0, n, 0.5));
    return AnalyzerFrame{s, s, 0.0f};
  };
  for (uint8_t speed = 0; speed <= 3; ++speed) {
    AnalyzerRig rig(48000.0);
    rig.settings.speed = speed;
    rig.settings.peakHold = 1;
    rig.Run(800, &sine);  // 20 s: settled even at 3 s
    const float settled = rig.LevelAt(2, column);
    EXPECT_NEAR(settled, 20 * std::log10(0.5), 0.01) << int{speed};  // 20 s: e^-6.7 short at 3 s
    rig.Run(19, nullptr);  // 0.475 s without samples: not stale yet, nothing falls
    EXPECT_GE(rig.LevelAt(2, column), settled - 1e-5f);
    rig.Run(2, nullptr);  // the run at 0.5 s is the first stale one
    const float start = rig.LevelAt(2, column), peakStart = rig.LevelAt(2, column, true);
    rig.Run(40, nullptr);  // 1 s
    const double T = kAnalyzerSpeedSeconds[speed];
    EXPECT_NEAR(start - rig.LevelAt(2, column), kDbPerNeper / T, 1e-3) << int{speed};
    // The peak falls 3 dB/s, or with the smoothed level when that falls slower.
    EXPECT_NEAR(peakStart - rig.LevelAt(2, column, true), std::min(3.0, kDbPerNeper / T), 1e-3);
  }
}

TEST(AnalyzerBallistics, SpeedChangeKeepsTheSmoothedState) {
  const double hz = 342.0 * 48000.0 / 8192.0;
  const int column = ColumnOf(hz, 1000.0f);
  const Signal sine = [hz](uint64_t n) {
    const float s = static_cast<float>(Sine(hz, 48000.0, n));
    return AnalyzerFrame{0.0f, s, 0.0f};
  };
  AnalyzerRig rig(48000.0);
  rig.settings.speed = 3;
  rig.Run(100, &sine);
  rig.Run(30, nullptr);  // stale and falling at Fast
  const float before = rig.LevelAt(2, column);
  rig.settings.speed = 0;  // Very slow
  rig.Run(1, nullptr);
  EXPECT_NEAR(before - rig.LevelAt(2, column), kDbPerNeper * 0.025 / 3.0, 1e-4);
}

TEST(AnalyzerBallistics, PeakHoldOffClearsOnStartsFromSmoothed) {
  const Signal sine = [](uint64_t n) {
    const float s = static_cast<float>(Sine(3000.0, 48000.0, n));
    return AnalyzerFrame{0.0f, s, 0.0f};
  };
  AnalyzerRig rig(48000.0);
  rig.settings.peakHold = 1;
  rig.Run(40, &sine);
  EXPECT_FALSE(rig.analyzer.traces[2].peak.empty());
  rig.settings.peakHold = 0;
  EXPECT_TRUE(rig.Run(1, &sine));
  EXPECT_TRUE(rig.analyzer.traces[2].peak.empty());
  for (double p : rig.analyzer.channels[2].peakMax) ASSERT_EQ(p, 0.0);
  rig.settings.peakHold = 1;
  rig.Run(1, &sine);
  EXPECT_EQ(rig.analyzer.traces[2].peak, rig.analyzer.traces[2].level);
}

TEST(AnalyzerBallistics, SilenceEmptiesTheTracesAtTheFloor) {
  const Signal sine = [](uint64_t n) {
    const float s = static_cast<float>(Sine(3000.0, 48000.0, n, 0.01));
    return AnalyzerFrame{s, s, 0.0f};
  };
  AnalyzerRig rig(48000.0);
  rig.settings.speed = 3;
  rig.Run(40, &sine);
  ASSERT_FALSE(rig.analyzer.traces[2].level.empty());
  rig.Run(4 * 40, nullptr);  // 0.5 s stale, 3.5 s of 43 dB/s: below -90 dB everywhere
  EXPECT_TRUE(rig.analyzer.traces[0].level.empty());
  EXPECT_TRUE(rig.analyzer.traces[2].level.empty());
}

TEST(AnalyzerFreeze, HoldsTracesDrainsTheRingFollowsTheRange) {
  const Signal low = [](uint64_t n) {
    const float s = static_cast<float>(Sine(500.0, 48000.0, n));
    return AnalyzerFrame{s, s, 0.0f};
  };
  const Signal high = [](uint64_t n) {
    const float s = static_cast<float>(Sine(6000.0, 48000.0, n, 0.1));
    return AnalyzerFrame{s, s, 0.0f};
  };
  AnalyzerRig rig(48000.0);
  rig.settings.peakHold = 1;
  rig.Run(40, &low);
  const AnalyzerTrace held = rig.analyzer.traces[2];
  rig.settings.freeze = 1;
  EXPECT_FALSE(rig.Run(80, &high));
  EXPECT_EQ(rig.analyzer.traces[2].level, held.level);
  EXPECT_EQ(rig.analyzer.traces[2].peak, held.peak);
  EXPECT_EQ(rig.ring.readCount.load(), rig.ring.writeCount.load());
  // A different rate while frozen does not prepare the channels again.
  EXPECT_FALSE(rig.analyzer.UpdateAnalyzer(rig.nowNs += 25'000'000, rig.rect, 0.0, 96000.0, true,
                                           rig.settings));
  EXPECT_EQ(rig.analyzer.channels[2].sampleRate, 48000.0);
  // The frozen spectrum redraws for another range.
  rig.settings.range = 2;
  EXPECT_TRUE(rig.Run(1, &high));
  EXPECT_NE(rig.analyzer.traces[2].level, held.level);
  rig.settings.range = 1;
  rig.Run(1, &high);
  EXPECT_EQ(rig.analyzer.traces[2].level, held.level);
  rig.settings.freeze = 0;
  EXPECT_TRUE(rig.Run(1, &high));
  EXPECT_NE(rig.analyzer.traces[2].level, held.level);
}

TEST(AnalyzerVisibility, SourcesFollowTheSettingsAndTheSidechain) {
  const Signal all = [](uint64_t n) {
    const float s = static_cast<float>(Sine(2000.0, 48000.0, n, 0.5));
    return AnalyzerFrame{s, s, s};
  };
  const struct {
    uint8_t pre, post, sidechain;
    bool sidechainVisible;
    bool shown[3];
  } cases[] = {
      {1, 1, 1, true, {true, true, true}},    {1, 1, 1, false, {true, false, true}},
      {0, 1, 1, true, {false, true, true}},   {1, 0, 0, true, {true, false, false}},
      {0, 0, 0, true, {false, false, false}},
  };
  for (const auto& c : cases) {
    AnalyzerRig rig(48000.0);
    rig.settings.pre = c.pre;
    rig.settings.post = c.post;
    rig.settings.sidechain = c.sidechain;
    rig.sidechainVisible = c.sidechainVisible;
    rig.Run(20, &all);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(!rig.analyzer.traces[i].level.empty(), c.shown[i])
          << i << " " << int{c.pre} << int{c.post} << int{c.sidechain} << c.sidechainVisible;
  }
}

TEST(AnalyzerDrain, TakesAFullRingInOneRun) {
  AnalyzerRig rig(48000.0);
  rig.Run(1, nullptr);
  const Signal ramp = [](uint64_t n) { return AnalyzerFrame{float(n), 0.0f, 0.0f}; };
  ASSERT_EQ(test::Produce(rig.ring, ramp, 70000), kAnalyzerRingSize);
  rig.Run(1, nullptr);
  EXPECT_EQ(rig.ring.readCount.load(), kAnalyzerRingSize);
  EXPECT_EQ(rig.analyzer.channels[0].writePos, kAnalyzerRingSize);
  // The history ends with the newest frames in order.
  const AnalyzerChannel& ch = rig.analyzer.channels[0];
  const std::size_t length = ch.history.size();
  for (uint64_t k = 1; k <= 100; ++k)
    ASSERT_EQ(ch.history[(kAnalyzerRingSize - k) % length], float(kAnalyzerRingSize - k));
}

TEST(AnalyzerDrain, ChannelsPreparedOnlyWhenTheRateIsKnown) {
  AnalyzerRig rig(0.0);
  const Signal s = [](uint64_t) { return AnalyzerFrame{0.5f, 0.5f, 0.5f}; };
  rig.Run(3, &s, 100);
  EXPECT_FALSE(rig.analyzer.channels[2].Prepared());
  EXPECT_TRUE(rig.analyzer.traces[2].level.empty());
  EXPECT_EQ(rig.ring.readCount.load(), 300u);
}

// Hostile samples: non-finite ones enter as zero, huge finite ones stay finite in double
// precision; either way the trace comes back to the sine's level.
TEST(AnalyzerHostileInput, TraceRecoversAfterNonFiniteAndHugeSamples) {
  const double hz = 342.0 * 48000.0 / 8192.0;
  const int column = ColumnOf(hz, 1000.0f);
  const struct {
    float bad;
    double seconds;  // recovery within
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 1.0},
      {std::numeric_limits<float>::infinity(), 1.0},
      {-std::numeric_limits<float>::infinity(), 1.0},
      // A huge frame's power decays like any other, 43 dB/s at Fast from about +600 dB.
      {1e30f, 16.0},
      {std::numeric_limits<float>::max(), 20.0},
  };
  for (const auto& c : cases) {
    AnalyzerRig rig(48000.0);
    rig.settings.speed = 3;
    rig.settings.peakHold = 1;
    rig.Run(40, nullptr);
    const uint64_t badFrame = rig.ring.writeCount.load() + 600;
    const float bad = c.bad;
    const Signal signal = [hz, bad, badFrame](uint64_t n) {
      const float s = n == badFrame ? bad : static_cast<float>(Sine(hz, 48000.0, n, 0.5));
      return AnalyzerFrame{s, s, 0.0f};
    };
    int settledRuns = 0, run = 0;
    for (; run < 40 * 40 && settledRuns < 10; ++run) {
      rig.Run(1, &signal);
      for (const AnalyzerTrace& t : rig.analyzer.traces)
        for (float y : t.level) ASSERT_TRUE(std::isfinite(y)) << bad;
      for (double p : rig.analyzer.channels[2].smoothed) ASSERT_TRUE(std::isfinite(p)) << bad;
      const bool near = std::abs(rig.LevelAt(2, column) - 20 * std::log10(0.5)) < 0.01;
      settledRuns = near && run > 10 ? settledRuns + 1 : 0;
    }
    EXPECT_EQ(settledRuns, 10) << bad;
    EXPECT_LT(run * 0.025, c.seconds) << bad;
    EXPECT_FALSE(rig.analyzer.traces[2].level.empty());
  }
}

TEST(AnalyzerSlidingMax, MatchesTheWindowMaximumEverywhere) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  std::uniform_int_distribution<int> width(0, 6);
  for (int round = 0; round < 50; ++round) {
    const int n = 1 + round * 7;
    std::vector<double> v(n), out(n);
    std::vector<int32_t> h(n), dq(n);
    for (int i = 0; i < n; ++i) {
      v[i] = round % 5 == 0 ? 1.0 : value(rng);  // ties too
      // Growing widths, and in every third round jumps down that move windows backwards.
      h[i] = round % 3 == 0 ? width(rng) : i / 10;
    }
    SlidingMax(v.data(), h.data(), out.data(), dq.data(), n);
    for (int i = 0; i < n; ++i) {
      const int a = std::max(i - h[i], 0), b = std::min(i + 1 + h[i], n);
      ASSERT_EQ(out[i], *std::max_element(v.begin() + a, v.begin() + b)) << round << " " << i;
    }
  }
  const double values[] = {1, 2, 3};
  double sums[4];
  PrefixSums(values, sums, 3);
  EXPECT_EQ(sums[0], 0);
  EXPECT_EQ(sums[3], 6);
}

}  // namespace
}  // namespace kestin::ui

namespace kestin::ui {
namespace {

// The analyzer's points follow the graph's axis: at warp 0 the plain logarithmic one.
TEST(AnalyzerAxis, PointsFollowTheGraphsAxis) {
  for (float x : {0.0f, 250.0f, 500.0f, 999.0f})
    EXPECT_NEAR(GraphAxisFrequency(10.0f, 1000.0f, 10.0f + x, 0.0) /
                    test::LogAxis(10.0f, 1000.0f, 10.0f + x, 0.0),
                1.0, 1e-6)
        << x;
  AnalyzerRing ring;
  ring.Open();
  SpectrumAnalyzer a(&ring);
  a.UpdateAnalyzer(1, {0, 0, 600, 300}, 0.5, 48000.0, false, AnalyzerSettings{});
  for (int i : {0, 100, 599})
    EXPECT_EQ(a.pointFrequencies[i], GraphAxisFrequency(0.0f, 600.0f, static_cast<float>(i), 0.5));
}

}  // namespace
}  // namespace kestin::ui
