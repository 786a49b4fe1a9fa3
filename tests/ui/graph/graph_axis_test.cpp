// The graph's mappings against values worked out by hand from their definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/graph/band_colours.h"
#include "ui/graph/frequency_axis.h"
#include "ui/graph/graph.h"

namespace kestin::ui {
namespace {

constexpr AxisRect kAxis{100.0f, 1000.0f};
// Axis position of 20 kHz on the unwarped log axis: ln(20000 / 15) / ln(2000).
const double kKnee = std::log(20000.0 / 15.0) / std::log(2000.0);

TEST(FrequencyAxis, PlainLogarithmicAtWarpZero) {
  EXPECT_NEAR(XToFrequency(kAxis, 600.0f, 0.0), 15.0 * std::sqrt(2000.0), 1e-6);  // 670.8 Hz
  EXPECT_NEAR(XToFrequency(kAxis, 350.0f, 0.0), 15.0 * std::pow(2000.0, 0.25), 1e-6);
  EXPECT_NEAR(FrequencyToX(kAxis, 1000.0, 0.0),
              100.0 + 1000.0 * std::log(1000.0 / 15.0) / std::log(2000.0), 1e-3);
}

TEST(FrequencyAxis, EndsAndKneeStayForEveryWarp) {
  for (const double warp : {-1.0, -0.5, -0.01, 0.0, 0.3, 1.0}) {
    SCOPED_TRACE(warp);
    EXPECT_NEAR(XToFrequency(kAxis, 100.0f, warp), 15.0, 1e-9);
    EXPECT_NEAR(XToFrequency(kAxis, 1100.0f, warp), 30000.0, 1e-6);
    EXPECT_NEAR(XToFrequency(kAxis, 40.0f, warp), 15.0, 1e-9);       // left of the rectangle
    EXPECT_NEAR(XToFrequency(kAxis, 5000.0f, warp), 30000.0, 1e-6);  // right of it
    EXPECT_NEAR(FrequencyToX(kAxis, 20000.0, warp), 100.0 + kKnee * 1000.0, 1e-3);
    EXPECT_NEAR(FrequencyToX(kAxis, 15.0, warp), 100.0, 1e-4);
    EXPECT_NEAR(FrequencyToX(kAxis, 30000.0, warp), 1100.0, 1e-3);
    // Outside the axis, no clamping.
    EXPECT_LT(FrequencyToX(kAxis, 10.0, warp), 100.0f);
    EXPECT_GT(FrequencyToX(kAxis, 32000.0, warp), 1100.0f);
  }
}

TEST(FrequencyAxis, WarpGivesTheHighsOrTheLowsMoreRoom) {
  // Positive warp: 1 kHz moves left (highs get room); negative: it moves right.
  const float plain = FrequencyToX(kAxis, 1000.0, 0.0);
  EXPECT_LT(FrequencyToX(kAxis, 1000.0, 1.0), plain - 50.0f);
  EXPECT_GT(FrequencyToX(kAxis, 1000.0, -1.0), plain + 50.0f);
  // Below the knee at warp 1 the position follows k ln(1 + (e^b - 1) p / k) / b, b = 2.62.
  const double b = 2.62;
  const double p = 0.3;
  const double expected = kKnee * std::log(1.0 + (std::exp(b) - 1.0) * p / kKnee) / b;
  const double hz = 15.0 * std::pow(2000.0, expected);
  EXPECT_NEAR(XToFrequency(kAxis, 400.0f, 1.0), hz, hz * 1e-6);  // p is single precision
}

TEST(FrequencyAxis, InverseRoundTripsInsideTheRectangle) {
  for (const double warp : {-1.0, -0.37, 0.0, 1e-12, 0.5, 1.0}) {
    for (float x = 100.0f; x <= 1100.0f; x += 13.7f) {
      const double hz = XToFrequency(kAxis, x, warp);
      EXPECT_NEAR(FrequencyToX(kAxis, hz, warp), x, 2e-3f) << warp << " " << x;
    }
  }
}

TEST(FrequencyAxis, SlopeIsContinuousAtTheKnee) {
  // One-sided slopes of log frequency at the knee, each extrapolated to a zero step from steps
  // d and d / 2 (the right side curves strongly at warp -1).
  const AxisRect wide{0.0f, 1.0f};
  const float knee = static_cast<float>(kKnee);
  for (const double warp : {-1.0, -0.4, 0.6, 1.0}) {
    auto slope = [&](float d) {
      const float x = knee + d;
      return std::log(XToFrequency(wide, x, warp) / XToFrequency(wide, knee, warp)) / (x - knee);
    };
    const double below = 2.0 * slope(-0.0002f) - slope(-0.0004f);
    const double above = 2.0 * slope(0.0002f) - slope(0.0004f);
    EXPECT_NEAR(above / below, 1.0, 2e-3) << warp;
  }
}

TEST(GainAxis, RangeSpansTheMiddleNinetyPercent) {
  struct Case {
    double range, db;
    float y;
  };
  // top 50, height 400: 0 dB at 250, +range at 50 + 20, -range at 450 - 20.
  const Case cases[] = {{6.0, 0.0, 250.0f},   {6.0, 6.0, 70.0f},    {6.0, -6.0, 430.0f},
                        {12.0, 12.0, 70.0f},  {12.0, 3.0, 205.0f},  {30.0, -30.0, 430.0f},
                        {30.0, 15.0, 160.0f}, {12.0, 24.0, -110.0f}};
  for (const Case& c : cases) {
    const GraphGeometry g{0.0f, 50.0f, 800.0f, 400.0f, 0.0, c.range, false};
    EXPECT_NEAR(GainToY(g, c.db), c.y, 1e-3f) << c.range << " " << c.db;
    EXPECT_NEAR(YToGain(g, c.y), c.db, 1e-5) << c.range << " " << c.db;
  }
}

BandEditModel ModelWithBand(int32_t type, double hz, double db) {
  BandEditModel model;
  model.params.bands[3].type = type;
  model.params.bands[3].frequencyHz = hz;
  model.params.bands[3].gainDb = db;
  return model;
}

TEST(NodePoint, FollowsTheBandAndStaysInside) {
  const GraphGeometry g{10.0f, 40.0f, 1000.0f, 400.0f, 0.0, 6.0, false};
  // A Notch sits on 0 dB whatever its gain.
  NodePointF p = NodePoint(ModelWithBand(kTypeNotch, 1000.0, 12.0), 3, g);
  EXPECT_FLOAT_EQ(p.y, 240.0f);
  EXPECT_NEAR(p.x, FrequencyToX({10.0f, 1000.0f}, 1000.0, 0.0), 1e-4);
  // A Bell carries its gain: +3 of 6 dB is 0.225 of the height above the middle.
  p = NodePoint(ModelWithBand(kTypeBell, 1000.0, 3.0), 3, g);
  EXPECT_NEAR(p.y, 240.0f - 90.0f, 1e-3);
  // 25 Hz, +30 dB with a 6 dB range: held 8 px inside the left and top edges.
  p = NodePoint(ModelWithBand(kTypeBell, 15.2, 30.0), 3, g);
  EXPECT_FLOAT_EQ(p.x, 18.0f);
  EXPECT_FLOAT_EQ(p.y, 48.0f);
  p = NodePoint(ModelWithBand(kTypeTilt, 30000.0, -30.0), 3, g);
  EXPECT_FLOAT_EQ(p.x, 1002.0f);
  EXPECT_FLOAT_EQ(p.y, 432.0f);
}

TEST(SemitoneSnap, NearestNoteInsideTheAxis) {
  struct Case {
    double hz, expected;
  };
  const Case cases[] = {
      {440.0, 440.0},
      {10.0, 440.0 * std::pow(2.0, -58.0 / 12.0)},    // 15.434 Hz, the lowest note
      {0.0, 440.0 * std::pow(2.0, -58.0 / 12.0)},     // nothing below it
      {40000.0, 440.0 * std::pow(2.0, 73.0 / 12.0)},  // 29,834.5 Hz, the highest
      {1000.0, 440.0 * std::pow(2.0, 14.0 / 12.0)},   // 987.8 (B5) is nearer than 1046.5
      {452.0, 440.0},                                 // 0.47 semitone up
      {454.0, 440.0 * std::pow(2.0, 1.0 / 12.0)},     // 0.54 up
      {261.0, 440.0 * std::pow(2.0, -9.0 / 12.0)},    // middle C
  };
  for (const Case& c : cases) EXPECT_NEAR(SnapToSemitone(c.hz), c.expected, 1e-9) << c.hz;
  EXPECT_NEAR(SnapToSemitone(10.0), 15.434, 1e-3);
  EXPECT_NEAR(SnapToSemitone(40000.0), 29834.5, 0.05);
}

TEST(DefaultBand, TableOfClicks) {
  struct Case {
    double hz;
    int32_t type;
    double frequency;
  };
  const double tie = std::sqrt(400.0 * 500.0);  // as near to 400 as to 500
  const Case cases[] = {
      {20.0, kTypeLowCut, 80.0},        {99.9, kTypeLowCut, 80.0},
      {100.0, kTypeLowShelf, 150.0},    {249.9, kTypeLowShelf, 150.0},
      {250.0, kTypeBell, 400.0},        {460.0, kTypeBell, 500.0},
      {tie * 0.9999, kTypeBell, 400.0}, {tie * 1.0001, kTypeBell, 500.0},
      {1500.0, kTypeBell, 2000.0},      {7999.0, kTypeBell, 6000.0},
      {8000.0, kTypeHighShelf, 10000},  {13999.0, kTypeHighShelf, 10000},
      {14000.0, kTypeHighCut, 18000},   {30000.0, kTypeHighCut, 18000},
  };
  for (const Case& c : cases) {
    const DefaultBand d = DefaultBandForFrequency(c.hz);
    EXPECT_EQ(d.type, c.type) << c.hz;
    EXPECT_EQ(d.frequency, c.frequency) << c.hz;
  }
}

TEST(BandColours, TheSixteenColours) {
  const int32_t colours[16] = {0x558DE7, 0x9055E7, 0xE755CC, 0xE7555A, 0xE7C255, 0x99E755,
                               0x55E783, 0x55D8E7, 0x5566E7, 0xB655E7, 0xE755A5, 0xE77755,
                               0xE4E755, 0x72E755, 0x55E7AA, 0x55B1E7};
  const int32_t dark[16] = {0x22385C, 0x3A225C, 0x5C2252, 0x5C2224, 0x5C4E22, 0x3D5C22,
                            0x225C34, 0x22565C, 0x22295C, 0x49225C, 0x5C2242, 0x5C3022,
                            0x5B5C22, 0x2E5C22, 0x225C44, 0x22475C};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(BandColour(i), colours[i]) << i;
    EXPECT_EQ(BandColourDark(i), dark[i]) << i;
  }
}

}  // namespace
}  // namespace kestin::ui

namespace kestin::ui {
namespace {

TEST(GraphGrid, LevelsForTheRangeSettings) {
  struct Case {
    double range;
    std::vector<int> levels;
  };
  const Case cases[] = {{12.0, {-6, 0, 6}},
                        {12.5, {-12, -6, 0, 6, 12}},
                        {30.0, {-20, -10, 0, 10, 20}},
                        {6.0, {-3, 0, 3}},
                        {9.0, {-6, -3, 0, 3, 6}},
                        {24.0, {-18, -12, -6, 0, 6, 12, 18}},
                        {25.0, {-20, -10, 0, 10, 20}}};
  for (const Case& c : cases) EXPECT_EQ(GridLevels(c.range), c.levels) << c.range;
}

TEST(NoteStrip, BlackKeysAndOctavesAtEveryOctave) {
  // A4 = 0; the pattern of the keys from C (n = -9) up: C C# D D# E F F# G G# A A# B.
  const bool pattern[12] = {false, true,  false, true,  false, false,
                            true,  false, true,  false, true,  false};
  for (int octave = 0; octave <= 10; ++octave) {
    const int c = -9 + 12 * (octave - 4);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(IsBlackKey(c + k), pattern[k]) << octave << " " << k;
    EXPECT_EQ(NoteOctave(c), octave);
  }
  EXPECT_TRUE(IsBlackKey(-59));   // the strip's first key, A#-1 near 14.6 Hz
  EXPECT_FALSE(IsBlackKey(-57));  // C0, 16.35 Hz
  EXPECT_TRUE(IsBlackKey(-56));   // C#0: a plain % would make it white
}

}  // namespace
}  // namespace kestin::ui
