// The curve cache: which input changes rebuild which curves (counted), the grid's ends, the
// Wet mix, and band responses against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "ui/graph/band_edit_model.h"
#include "ui/graph/frequency_axis.h"
#include "ui/graph/response_curves.h"

namespace kestin::ui {
namespace {

// All bands are active, so that a rebuild of one can be told from a rebuild of the rest. The types
// cycle, the gains alternate between 4 and -3 dB, and the centres run from 40 Hz to 40 * 2^8.25,
// about 12.2 kHz, below the Nyquist frequency of 24 kHz.
CurveInputs SixteenBands() {
  CurveInputs in;
  in.sampleRate = 48000.0;
  in.left = 0.0f;
  in.top = 32.0f;
  in.width = 800.0f;
  in.height = 400.0f;
  for (int b = 0; b < kNumBands; ++b) {
    BandParams& band = in.params.bands[b];
    band.active = 1;
    band.type = b % kNumBandTypes;
    band.frequencyHz = 40.0 * std::pow(2.0, b * 0.55);
    band.gainDb = (b % 2 == 0) ? 4.0 : -3.0;
    band.q = 1.2;
    band.slopeDbPerOct = 24;
  }
  return in;
}

CurveBuildCounts Diff(const CurveBuildCounts& after, const CurveBuildCounts& before) {
  CurveBuildCounts d;
  d.grid = after.grid - before.grid;
  d.total = after.total - before.total;
  for (int b = 0; b < kNumBands; ++b) {
    d.band[b] = after.band[b] - before.band[b];
    d.dynamic[b] = after.dynamic[b] - before.dynamic[b];
  }
  return d;
}

TEST(CurveCache, WhatEachChangeRebuilds) {
  struct Case {
    const char* what;
    void (*change)(CurveInputs&);
    bool reported;
    int grid;
    int total;
    int bandMask;     // bands whose static curves are rebuilt
    int dynamicMask;  // bands whose dynamic curves are rebuilt
  };
  // Only inputs that shape a curve may cost work. Placement, threshold, ratio and attack leave the
  // curves alone, and so does height, because the curves hold decibels per column, not y
  // positions. Switching a band off rebuilds the total but no band curve. Width, left edge, warp,
  // sample rate and phase mode touch the grid, and with it the static curves of the 16 bands,
  // hence 0xFFFF.
  const Case cases[] = {
      {"nothing", [](CurveInputs&) {}, false, 0, 0, 0, 0},
      {"band 5 frequency", [](CurveInputs& in) { in.params.bands[5].frequencyHz *= 1.1; }, true, 0,
       1, 1 << 5, 0},
      {"band 0 gain", [](CurveInputs& in) { in.params.bands[0].gainDb = 7.0; }, true, 0, 1, 1, 0},
      {"band 8 placement", [](CurveInputs& in) { in.params.bands[8].placement = kPlaceMid; }, false,
       0, 0, 0, 0},
      {"band 8 threshold", [](CurveInputs& in) { in.params.bands[8].thresholdDb = -40.0; }, false,
       0, 0, 0, 0},
      {"band 8 ratio and attack",
       [](CurveInputs& in) {
         in.params.bands[8].ratio = 3.0;
         in.params.bands[8].attackMs = 1.0;
       },
       false, 0, 0, 0, 0},
      {"wet", [](CurveInputs& in) { in.wet = 0.5; }, true, 0, 1, 0, 0},
      {"band 8 dynamics on", [](CurveInputs& in) { in.params.bands[8].dynamics = 1; }, true, 0, 1,
       1 << 8, 0},
      {"band 8 dynamic gain", [](CurveInputs& in) { in.dynamicGainDb[8] = -2.5; }, true, 0, 1, 0,
       1 << 8},
      {"band 8 range",
       [](CurveInputs& in) {
         // Band 8 already has dynamics on from the setup, so only the range changes here. Its
         // dynamic gain is -1, which is why the dynamic curve is rebuilt too.
         in.params.bands[8].dynamics = 1;
         in.params.bands[8].rangeDb = -9.0;
       },
       true, 0, 1, 1 << 8, 1 << 8},
      {"dynamic gain of a band without dynamics", [](CurveInputs& in) { in.dynamicGainDb[9] = 3; },
       false, 0, 0, 0, 0},
      {"band 12 off", [](CurveInputs& in) { in.params.bands[12].active = 0; }, true, 0, 1, 0, 0},
      {"resize", [](CurveInputs& in) { in.width = 801.0f; }, true, 1, 1, 0xFFFF, 0},
      {"move left", [](CurveInputs& in) { in.left = 3.0f; }, true, 1, 1, 0xFFFF, 0},
      {"height only", [](CurveInputs& in) { in.height = 300.0f; }, false, 0, 0, 0, 0},
      {"warp", [](CurveInputs& in) { in.warp = 0.4; }, true, 1, 1, 0xFFFF, 0},
      {"sample rate", [](CurveInputs& in) { in.sampleRate = 96000.0; }, true, 1, 1, 0xFFFF, 0},
      {"phase mode", [](CurveInputs& in) { in.analog = true; }, true, 1, 1, 0xFFFF, 0},
      {"NaN frequency", [](CurveInputs& in) { in.params.bands[2].frequencyHz = NAN; }, true, 0, 1,
       1 << 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurveCache cache;
    CurveInputs in = SixteenBands();
    in.params.bands[8].type = kTypeBell;
    // The row's text selects the setup, so renaming a row can change what it tests. The row "band
    // 8 dynamics on" must not match: it needs band 8 to start without dynamics.
    if (std::string(c.what).find("dynamic gain") != std::string::npos ||
        std::string(c.what) == "band 8 range") {
      in.params.bands[8].dynamics = 1;
      in.dynamicGainDb[8] = -1.0;
    }
    ASSERT_TRUE(UpdateCurveInputs(cache, in));
    RebuildCurves(cache);
    const CurveBuildCounts before = cache.counts;
    c.change(in);
    // Gain scale factor 1, so the scaled range is the range.
    EXPECT_EQ(UpdateCurveInputs(cache, in), c.reported);
    // Called even when no change was reported; the rows of zeros then show that a rebuild without
    // changes does nothing.
    RebuildCurves(cache);
    const CurveBuildCounts d = Diff(cache.counts, before);
    EXPECT_EQ(d.grid, c.grid);
    EXPECT_EQ(d.total, c.total);
    for (int b = 0; b < kNumBands; ++b) {
      const bool rebuilt = (c.bandMask >> b) & 1;
      // An inactive band is flagged but has nothing to compute.
      const int expected = rebuilt && in.params.bands[b].active ? 1 : 0;
      EXPECT_EQ(d.band[b], expected) << "band " << b;
      // A dynamic gain of exactly 0 has no curve of its own, so nothing is counted for it.
      const bool dyn = ((c.dynamicMask >> b) & 1) && in.dynamicGainDb[b] != 0.0;
      EXPECT_EQ(d.dynamic[b], dyn ? 1 : 0) << "dynamic " << b;
    }
    // A second check with the same inputs finds nothing (a NaN always differs).
    EXPECT_EQ(UpdateCurveInputs(cache, in), std::isnan(in.params.bands[2].frequencyHz));
  }
}

// The grid has one frequency per pixel column, both edges included, so a width of 1186 gives up to
// 1187 points. At 48 kHz it stops short: 24 kHz lies 1151.2 columns in, so columns 0 to 1151 stay
// and n is 1152.
TEST(CurveCache, GridEndsAtNyquistOrTheRightEdge) {
  for (const double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
    SCOPED_TRACE(fs);
    CurveCache cache;
    CurveInputs in;
    in.sampleRate = fs;
    in.left = 20.0f;
    in.width = 1186.0f;
    UpdateCurveInputs(cache, in);
    RebuildCurves(cache);
    const std::size_t n = cache.frequencies.size();
    ASSERT_GT(n, 100u);
    EXPECT_LE(cache.frequencies.back(), 0.5 * fs);
    const AxisRect axis{20.0f, 1186.0f};
    if (n < 1187) {
      EXPECT_GT(XToFrequency(axis, 20.0f + static_cast<float>(n), 0.0), 0.5 * fs);
    } else {
      EXPECT_NEAR(cache.frequencies.back(), 30000.0, 1e-6);
    }
    // From 96 kHz up, Nyquist is at least 48 kHz, beyond the axis end of 30 kHz, so no column may
    // be lost.
    if (fs >= 96000.0) {
      EXPECT_EQ(n, 1187u);
    }
    EXPECT_NEAR(cache.frequencies.front(), 15.0, 1e-9);
    // No band active: flat 0 dB, no full-wet curve at Wet 100 %.
    ASSERT_EQ(cache.totalDb.size(), n);
    for (const double db : cache.totalDb) EXPECT_NEAR(db, 0.0, 1e-12);
    EXPECT_TRUE(cache.fullWetDb.empty());
  }
}

TEST(CurveCache, NoSampleRateNoCurvesNoDesigns) {
  CurveCache cache;
  CurveInputs in = SixteenBands();
  in.sampleRate = 0.0;
  // The change is still reported, but without a rate there is no Nyquist frequency to end the grid
  // at, and the rebuild must leave the curves empty without designing a filter.
  EXPECT_TRUE(UpdateCurveInputs(cache, in));
  RebuildCurves(cache);
  EXPECT_TRUE(cache.frequencies.empty());
  EXPECT_TRUE(cache.totalDb.empty());
  EXPECT_EQ(cache.counts.designs, 0);
  for (int b = 0; b < kNumBands; ++b) EXPECT_TRUE(cache.bandDb[b].empty());
}

TEST(CurveCache, TotalIsTheProductAndWetBlendsIt) {
  CurveCache cache;
  CurveInputs in = SixteenBands();
  for (int b = 4; b < kNumBands; ++b) in.params.bands[b].active = 0;
  in.params.bands[0].type = kTypeBell;
  in.params.bands[1].type = kTypeHighShelf;
  in.params.bands[2].type = kTypeLowCut;
  in.params.bands[3].type = kTypeNotch;
  UpdateCurveInputs(cache, in);
  RebuildCurves(cache);
  const std::size_t n = cache.frequencies.size();
  ASSERT_GT(n, 0u);
  for (std::size_t i = 0; i < n; i += 7) {
    double sum = 0.0;
    for (int b = 0; b < 4; ++b) sum += cache.bandDb[b][i];
    // A notch can reach -inf dB at its centre, and the difference of two infinities is NaN, which
    // would fail the comparison.
    if (std::isfinite(sum)) {
      EXPECT_NEAR(cache.totalDb[i], sum, 1e-9) << i;
    }
  }
  // Wet 0: the dry signal only, and the full-wet curve keeps the combined response.
  in.wet = 0.0;
  UpdateCurveInputs(cache, in);
  RebuildCurves(cache);
  ASSERT_EQ(cache.fullWetDb.size(), n);
  for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(cache.totalDb[i], 0.0, 1e-12);
  // Wet 50 % against |0.5 + 0.5 H| worked from the product directly.
  in.wet = 0.5;
  UpdateCurveInputs(cache, in);
  RebuildCurves(cache);
  for (std::size_t i = 0; i < n; i += 11) {
    std::complex<double> h(1.0, 0.0);
    // The product must be complex, because phase decides the blend: a response of -1 is 0 dB alone
    // but cancels the dry signal at Wet 50 %.
    for (int b = 0; b < 4; ++b) h *= cache.bandResponse[b][i];
    EXPECT_NEAR(cache.totalDb[i], 20.0 * std::log10(std::abs(0.5 + 0.5 * h)), 1e-9);
  }
}

TEST(CurveCache, DynamicGainZeroUsesTheStaticResponse) {
  CurveCache cache;
  CurveInputs in;
  in.sampleRate = 48000.0;
  in.width = 600.0f;
  // A single active band, so the total must equal whichever of its curves is in use.
  BandParams& band = in.params.bands[6];
  band.active = 1;
  band.type = kTypeBell;
  band.frequencyHz = 2000.0;
  band.gainDb = 3.0;
  band.dynamics = 1;
  band.rangeDb = -8.0;
  UpdateCurveInputs(cache, in);
  RebuildCurves(cache);
  // With the dynamic gain at 0 there is no dynamic curve, yet the range curve exists already,
  // because it depends on the setting of -8 dB and not on the current gain.
  EXPECT_TRUE(cache.dynamicDb[6].empty());
  ASSERT_FALSE(cache.rangeDb[6].empty());
  for (std::size_t i = 0; i < cache.totalDb.size(); ++i)
    EXPECT_NEAR(cache.totalDb[i], cache.bandDb[6][i], 1e-12);
  in.dynamicGainDb[6] = -4.0;
  UpdateCurveInputs(cache, in);
  RebuildCurves(cache);
  ASSERT_FALSE(cache.dynamicDb[6].empty());
  for (std::size_t i = 0; i < cache.totalDb.size(); ++i)
    EXPECT_NEAR(cache.totalDb[i], cache.dynamicDb[6][i], 1e-12);
}

TEST(BandResponse, ClosedFormsAtNamedFrequencies) {
  // Bell gain at its centre, shelf plateaus, and flat far away: analog prototypes exactly,
  // digital sections close to them well below Nyquist.
  struct Case {
    int32_t type;
    double hz, gain, at, expectedDb, tolerance;
  };
  // Shelves and the cut are read far from their corner, where the curve is level: 15 Hz against
  // 200 Hz, 15 kHz against 500 Hz.
  const Case cases[] = {
      {kTypeBell, 1000.0, 6.0, 1000.0, 6.0, 1e-9},    {kTypeBell, 1000.0, -9.0, 1000.0, -9.0, 1e-9},
      {kTypeBell, 1000.0, 6.0, 20.0, 0.0, 0.02},      {kTypeLowShelf, 200.0, 5.0, 15.0, 5.0, 0.05},
      {kTypeHighShelf, 500.0, -4, 15000.0, -4, 0.05}, {kTypeLowCut, 1000.0, 0.0, 15000, 0.0, 0.01},
  };
  for (const bool analog : {true, false}) {
    for (const Case& c : cases) {
      BandParams band;
      band.active = 1;
      band.type = c.type;
      band.frequencyHz = c.hz;
      // For the first bell, 6 - 2 = 4 dB in the band plus the offset of 2 gives 6. If the offset
      // were ignored, the result would be 4.
      band.gainDb = c.gain - 2.0;  // the offset adds the rest
      const ComplexCurve r = ComputeBandResponse(band, {c.at}, 96000.0, analog, 2.0);
      const DbCurve db = ResponseToDb(r, 1.0);
      const double tol = analog ? c.tolerance : std::max(c.tolerance, 0.1);
      EXPECT_NEAR(db[0], c.expectedDb, tol) << analog << " type " << c.type << " at " << c.at;
    }
  }
}

TEST(BandResponse, ToDbBlendsDryAndWet) {
  const ComplexCurve r = {{1.0, 0.0}, {0.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {2.0, 0.0}};
  const DbCurve full = ResponseToDb(r, 1.0);
  EXPECT_NEAR(full[0], 0.0, 1e-12);
  EXPECT_TRUE(std::isinf(full[1]) && full[1] < 0);  // no floor
  EXPECT_NEAR(full[4], 20.0 * std::log10(2.0), 1e-12);
  // Half dry, half wet: 0 gives 0.5, or -6.02 dB; -1 gives 0.5 - 0.5 = 0 and so -inf; i gives |0.5
  // + 0.5i| = 0.707, or -3.01 dB.
  const DbCurve half = ResponseToDb(r, 0.5);
  EXPECT_NEAR(half[1], 20.0 * std::log10(0.5), 1e-12);
  EXPECT_TRUE(std::isinf(half[2]));  // inverted: cancels
  EXPECT_NEAR(half[3], 20.0 * std::log10(std::hypot(0.5, 0.5)), 1e-12);
  const DbCurve dry = ResponseToDb(r, 0.0);
  // The zero response is among these: the blend comes before the logarithm, so its -inf does not
  // reach the dry result.
  for (const double d : dry) EXPECT_NEAR(d, 0.0, 1e-12);
}

}  // namespace
}  // namespace kestin::ui
