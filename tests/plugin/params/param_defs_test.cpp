/*
 * Pins the parameter table from several sides: names at fixed indices, kinds and ranges of each
 * row, choice texts, defaults, and the mapping between values and normalized positions. The
 * expected values are written out by hand or taken from a neighbouring source, such as the
 * engine's default record or the slope table, so that two definitions can't drift apart unnoticed.
 * Indices are fixed numbers in the layout tests and come from BandParamIndex elsewhere. The tests
 * read constant data and share no state, so they can run in any order.
 */
#include "plugin/params/param_defs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dsp/params.h"
#include "plugin/params/param_ids.h"
#include "plugin/params/value_text.h"

namespace kestin {
namespace {

TEST(ParamDefs, NamesAtTheLayoutsCorners) {
  struct Case {
    int index;
    const char* name;
  };
  // The entries sit where an index slip would show: each global, the first and last parameter of
  // band 1, the start of band 2, one in a two-digit band, and both sides of the step from the last
  // band to Gain Scale. Band 10 Release is 5 + 14 * 9 + 12 = 143.
  const Case cases[] = {{0, "Output Gain"},
                        {1, "Auto Gain"},
                        {2, "Bypass"},
                        {3, "Phase Mode"},
                        {4, "Wet"},
                        {5, "Band 1 Active"},
                        {7, "Band 1 Frequency"},
                        {18, "Band 1 Sidechain"},
                        {19, "Band 2 Active"},
                        {143, "Band 10 Release"},
                        {228, "Band 16 Sidechain"},
                        {229, "Gain Scale"}};
  for (const Case& c : cases) EXPECT_STREQ(ParamDefs()[c.index].name, c.name) << c.index;
}

// Restates the band rows of the table on purpose: the table is a stored format (hosts keep
// parameter ids and ranges in their projects), so a change to it must show up as a failing test.
TEST(ParamDefs, EveryBandRowAsDefined) {
  using K = ParamKind;
  using S = ParamShape;
  // One row per parameter of a band, in offset order. The position in the array is the offset
  // passed to BandParamIndex, so a row can't be moved without changing the layout it describes.
  struct Row {
    const char* name;
    K kind;
    double minimum, maximum;
    S shape;
    ValueKind display;
    int numTexts;
  };
  const Row rows[kParamsPerBand] = {
      {"Active", K::kBoolean, 0, 1, S::kLinear, kValuePlain, 2},
      {"Type", K::kEnumerated, 0, 7, S::kLinear, kValuePlain, 8},
      {"Frequency", K::kContinuous, 15, 30000, S::kExponential, kValueHertz, 0},
      {"Gain", K::kContinuous, -30, 30, S::kLinear, kValueDecibels, 0},
      {"Q", K::kContinuous, 0.025, 40, S::kExponential, kValuePlain, 0},
      {"Slope", K::kEnumerated, 0, 8, S::kLinear, kValuePlain, 9},
      {"Placement", K::kEnumerated, 0, 4, S::kLinear, kValuePlain, 5},
      {"Dynamics", K::kBoolean, 0, 1, S::kLinear, kValuePlain, 2},
      {"Threshold", K::kContinuous, -60, 0, S::kLinear, kValueDecibels, 0},
      {"Range", K::kContinuous, -30, 30, S::kLinear, kValueDecibels, 0},
      {"Ratio", K::kContinuous, 1, 100, S::kExponential, kValueRatio, 0},
      {"Attack", K::kContinuous, 0.1, 500, S::kExponential, kValueMilliseconds, 0},
      {"Release", K::kContinuous, 1, 5000, S::kExponential, kValueMilliseconds, 0},
      {"Sidechain", K::kEnumerated, 0, 1, S::kLinear, kValuePlain, 2},
  };
  // The bands differ in name and default frequency alone. The same 14 rows are therefore compared
  // with all 16 bands, and the defaults are left to a later test.
  for (int b = 0; b < kNumBands; ++b) {
    for (int k = 0; k < kParamsPerBand; ++k) {
      const ParamDef& def = ParamDefs()[BandParamIndex(b, k)];
      const Row& row = rows[k];
      // Bands count from 0 in the code and from 1 in the names. Comparing as std::string compares
      // the text and not the pointers.
      EXPECT_EQ(std::string(def.name), "Band " + std::to_string(b + 1) + " " + row.name);
      EXPECT_EQ(def.kind, row.kind) << def.name;
      EXPECT_EQ(def.minimum, row.minimum) << def.name;
      EXPECT_EQ(def.maximum, row.maximum) << def.name;
      EXPECT_EQ(def.shape, row.shape) << def.name;
      EXPECT_EQ(def.numTexts, row.numTexts) << def.name;
      // Booleans and enumerations are shown through their texts, so the display kind in their rows
      // is a filler and is not compared.
      if (def.kind == K::kContinuous) {
        EXPECT_EQ(def.displayKind, row.display) << def.name;
        // ValueKindOf answers the same question from a parameter index. Both sources have to
        // agree, or the same value could be formatted in two ways.
        EXPECT_EQ(def.displayKind, ValueKindOf(BandParamIndex(b, k))) << def.name;
      }
    }
  }
}

TEST(ParamDefs, GlobalParameters) {
  using K = ParamKind;
  struct Case {
    int index;
    K kind;
    double minimum, maximum, defaultValue;
    ValueKind display;
  };
  // These six are the parameters outside the bands: the first five indices and the very last. Gain
  // Scale runs to 200 with its default at 100, the middle of its range, whereas Wet has its
  // default at the top.
  const Case cases[] = {{0, K::kContinuous, -30, 30, 0, kValueDecibels},
                        {1, K::kBoolean, 0, 1, 0, kValuePlain},
                        {2, K::kBoolean, 0, 1, 0, kValuePlain},
                        {3, K::kEnumerated, 0, 1, 0, kValuePlain},
                        {4, K::kContinuous, 0, 100, 100, kValuePercent},
                        {229, K::kContinuous, 0, 200, 100, kValuePercent}};
  for (const Case& c : cases) {
    const ParamDef& def = ParamDefs()[c.index];
    EXPECT_EQ(def.kind, c.kind) << c.index;
    EXPECT_EQ(def.minimum, c.minimum) << c.index;
    EXPECT_EQ(def.maximum, c.maximum) << c.index;
    EXPECT_EQ(def.defaultValue, c.defaultValue) << c.index;
    EXPECT_EQ(def.shape, ParamShape::kLinear) << c.index;
    if (c.kind == K::kContinuous) {
      EXPECT_EQ(def.displayKind, c.display) << c.index;
    }
  }
}

TEST(ParamDefs, EnumerationTexts) {
  const ParamDef& phase = ParamDefs()[kParamPhaseMode];
  EXPECT_STREQ(phase.texts[0], "Zero Latency");
  EXPECT_STREQ(phase.texts[1], "Natural Phase");
  EXPECT_STREQ(ParamDefs()[kParamBypass].texts[0], "Off");
  EXPECT_STREQ(ParamDefs()[kParamBypass].texts[1], "On");
  const char* types[] = {"Bell",     "Low Shelf", "High Shelf", "Low Cut",
                         "High Cut", "Notch",     "Band Pass",  "Tilt"};
  const char* slopes[] = {"6 dB/oct",  "12 dB/oct", "18 dB/oct", "24 dB/oct", "30 dB/oct",
                          "36 dB/oct", "48 dB/oct", "72 dB/oct", "96 dB/oct"};
  const char* placements[] = {"Stereo", "Left", "Right", "Mid", "Side"};
  const char* sources[] = {"Band Input", "External"};
  // One band stands in for the others here. The number of texts is checked for each band by the
  // row test.
  const ParamDef& type = ParamDefs()[BandParamIndex(4, kBandType)];
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(type.texts[i], types[i]);
  const ParamDef& slope = ParamDefs()[BandParamIndex(4, kBandSlope)];
  for (int i = 0; i < 9; ++i) {
    EXPECT_STREQ(slope.texts[i], slopes[i]);
    // The slope texts and the numbers the engine works with are separate tables. Building the text
    // from the number shows that they match entry by entry: choice 3 must be 24 in both.
    EXPECT_EQ(std::to_string(kSlopeDbPerOct[i]) + " dB/oct", slopes[i]);
  }
  const ParamDef& placement = ParamDefs()[BandParamIndex(4, kBandPlacement)];
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(placement.texts[i], placements[i]);
  const ParamDef& source = ParamDefs()[BandParamIndex(4, kBandSidechain)];
  for (int i = 0; i < 2; ++i) EXPECT_STREQ(source.texts[i], sources[i]);
}

// The defaults describe the engine's default record: an inactive Bell at the band's frequency.
TEST(ParamDefs, DefaultsAgreeWithTheDefaultRecord) {
  const Params d;
  for (int b = 0; b < kNumBands; ++b) {
    // Looks up the default at offset k in the current band. It captures b by reference, so it
    // follows the loop.
    auto def = [&](int k) { return ParamDefs()[BandParamIndex(b, k)].defaultValue; };
    EXPECT_EQ(def(kBandActive), 0);
    EXPECT_EQ(def(kBandType), kTypeBell);
    // The frequency default differs from band to band, so it is compared with the engine's record
    // and not with a constant.
    EXPECT_EQ(def(kBandFrequency), d.bands[b].frequencyHz);
    EXPECT_EQ(def(kBandGain), 0);
    EXPECT_EQ(def(kBandQ), 1.0);
    EXPECT_EQ(def(kBandSlope), 1);  // the choice "12 dB/oct"
    // The parameter holds a choice, the engine holds dB per octave. Choice 1 looked up in the
    // slope table gives 12, which must equal the record's slope.
    EXPECT_EQ(kSlopeDbPerOct[static_cast<int>(def(kBandSlope))], d.bands[b].slopeDbPerOct);
    EXPECT_EQ(def(kBandPlacement), kPlaceStereo);
    EXPECT_EQ(def(kBandDynamics), 0);
    EXPECT_EQ(def(kBandThreshold), -20);
    EXPECT_EQ(def(kBandRange), -6);
    EXPECT_EQ(def(kBandRatio), 100);
    EXPECT_EQ(def(kBandAttack), 10);
    EXPECT_EQ(def(kBandRelease), 100);
    EXPECT_EQ(def(kBandSidechain), kSourceBandInput);
  }
  EXPECT_EQ(ParamDefs()[BandParamIndex(0, kBandFrequency)].defaultValue, 30.0);
  // The last band's default is compared with a tolerance, the first one exactly, so the spacing
  // between them may be computed with rounding.
  EXPECT_NEAR(ParamDefs()[BandParamIndex(15, kBandFrequency)].defaultValue, 15000.0, 1e-9);
  // The default ratio of 100 is also the maximum, and the formatter shows that end as infinity to
  // one.
  EXPECT_EQ(FormatValue(kValueRatio, ParamDefs()[BandParamIndex(0, kBandRatio)].defaultValue),
            std::string(kInfinitySign) + ":1");
  EXPECT_STREQ(ParamDefs()[BandParamIndex(0, kBandSlope)].texts[1], "12 dB/oct");
}

TEST(ParamDefs, NormalisedPositionsFollowTheShape) {
  struct Case {
    int offset;
    double p, value, tolerance;
  };
  // Frequency: 15 x 2000^0.5; Q: sqrt(0.025 x 40); Ratio: sqrt(100).
  const Case cases[] = {{kBandFrequency, 0.5, 670.820393249937, 1e-9},
                        {kBandQ, 0.5, 1.0, 1e-12},
                        {kBandRatio, 0.5, 10.0, 1e-12},
                        {kBandGain, 0.5, 0.0, 0.0},
                        {kBandFrequency, 0.0, 15.0, 1e-12},
                        {kBandFrequency, 1.0, 30000.0, 1e-8},
                        {kBandThreshold, 0.25, -45.0, 0.0},
                        {kBandAttack, 1.0, 500.0, 1e-9}};
  // Each case is checked in both directions, so a mapping and an inverse that disagree can't both
  // pass. The linear cases give exact results and have a tolerance of 0: threshold at 0.25 is -60
  // + 0.25 * 60 = -45. The exponential ones allow for rounding, with a wider margin at 30000
  // because the error grows with the value.
  for (const Case& c : cases) {
    const ParamDef& def = ParamDefs()[BandParamIndex(3, c.offset)];
    EXPECT_NEAR(ValueFromNormalized(def, c.p), c.value, c.tolerance) << def.name;
    EXPECT_NEAR(NormalizedFromValue(def, c.value), c.p, 1e-9) << def.name;
  }
}

}  // namespace
}  // namespace kestin
