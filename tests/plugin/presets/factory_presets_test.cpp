/*
 * Checks the factory preset table against literal expectations: names and list lengths, the
 * entries of each band, the dynamics entries, and the result of laying a list over the parameter
 * defaults. A list is a sparse run of index and value pairs, seven for each band in use, followed
 * by six more in the two presets with dynamics. Expand turns such a list into a full array, so
 * that parameters a preset leaves alone can be compared too. The last tests cover the lookup by
 * name and a round trip through the preset chunk format.
 */
#include "plugin/presets/factory_presets.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/state/preset_chunk.h"

namespace kestin {
namespace {

// Defaults overlaid with a list, as a preset is applied.
std::array<double, kNumParams> Expand(const ParamValueList& list) {
  std::array<double, kNumParams> values{};
  for (int i = 0; i < kNumParams; ++i) values[i] = ParamDefs()[i].defaultValue;
  // Entries are written in list order, so the last of several with one index stands. An index of
  // kNumParams or more is dropped before it could write past the array.
  for (const ParamValue& entry : list)
    if (entry.index < static_cast<uint32_t>(kNumParams)) values[entry.index] = entry.value;
  return values;
}

TEST(FactoryPresets, NamesDescriptionsAndListLengthsInOrder) {
  struct Row {
    const char* name;
    const char* description;
    // Seven entries for each band plus six for dynamics: 28 is four bands, 13 is one band with
    // dynamics.
    size_t entries;
  };
  // Sized by the constant: a surplus row does not compile, and a forgotten one leaves a null name
  // that fails against the table.
  const Row rows[kNumFactoryPresets] = {
      {"Default", "A flat response with no Bands.", 0},
      {"Low Cut 80 Hz", "Removes rumble below 80 Hz.", 7},
      {"Vocal Presence", "Brings a vocal forward and adds a little air.", 28},
      {"Vocal De-Ess", "A dynamic cut that tames sibilance only when it appears.", 13},
      {"Kick Tighten", "Firms up a kick: low weight, less box, more click.", 28},
      {"Bass Clarity", "Clears low-mid mud from a bass and brings out its notes.", 21},
      {"Acoustic Guitar", "Less boom, a touch more sparkle.", 21},
      {"Mix Bus Air", "A gentle lift at the very top of a mix.", 7},
      {"Mastering Gentle Tilt", "Tilts the whole spectrum slightly brighter.", 7},
      {"De-Mud", "A broad cut in the low mids.", 7},
      {"Dynamic Low-End Control", "Holds back the low end only when it gets loud.", 13},
      {"Wider Highs", "Lifts the highs of the Side signal for more width.", 7},
      {"Telephone", "A narrow, honky telephone voice.", 21},
  };
  const auto& table = FactoryPresets();
  // Must stop the test on a mismatch, since the loop indexes the table up to kNumFactoryPresets.
  ASSERT_EQ(table.size(), static_cast<size_t>(kNumFactoryPresets));
  for (int i = 0; i < kNumFactoryPresets; ++i) {
    EXPECT_STREQ(table[i].name, rows[i].name);
    EXPECT_STREQ(table[i].description, rows[i].description);
    EXPECT_EQ(table[i].values.size(), rows[i].entries) << rows[i].name;
  }
}

TEST(FactoryPresets, BandRowsAsListed) {
  struct Band {
    const char* preset;
    int band;  // the user's number, 1-based
    int type;
    double frequency, gain, q;
    // Both are choice numbers, not units: slope 1 is the choice shown as "12 dB/oct".
    int slope, placement;
  };
  const Band bands[] = {
      {"Low Cut 80 Hz", 1, kTypeLowCut, 80, 0, 0.707, 3, 0},
      {"Vocal Presence", 1, kTypeLowCut, 90, 0, 0.707, 1, 0},
      {"Vocal Presence", 2, kTypeBell, 300, -2, 1.0, 1, 0},
      {"Vocal Presence", 3, kTypeBell, 4000, 3, 0.8, 1, 0},
      {"Vocal Presence", 4, kTypeHighShelf, 11000, 2, 0.707, 1, 0},
      {"Vocal De-Ess", 1, kTypeBell, 6500, 0, 2.0, 1, 0},
      {"Kick Tighten", 1, kTypeLowCut, 30, 0, 0.707, 3, 0},
      {"Kick Tighten", 2, kTypeBell, 60, 3, 1.2, 1, 0},
      {"Kick Tighten", 3, kTypeBell, 350, -4, 1.4, 1, 0},
      {"Kick Tighten", 4, kTypeBell, 3500, 2.5, 1.0, 1, 0},
      {"Bass Clarity", 1, kTypeLowCut, 35, 0, 0.707, 1, 0},
      {"Bass Clarity", 2, kTypeBell, 250, -3, 1.2, 1, 0},
      {"Bass Clarity", 3, kTypeBell, 900, 2.5, 1.0, 1, 0},
      {"Acoustic Guitar", 1, kTypeLowCut, 80, 0, 0.707, 1, 0},
      {"Acoustic Guitar", 2, kTypeBell, 200, -2.5, 1.0, 1, 0},
      {"Acoustic Guitar", 3, kTypeHighShelf, 8000, 2.5, 0.707, 1, 0},
      {"Mix Bus Air", 1, kTypeHighShelf, 12000, 2, 0.6, 1, 0},
      {"Mastering Gentle Tilt", 1, kTypeTilt, 1000, 1, 0.707, 1, 0},
      {"De-Mud", 1, kTypeBell, 300, -3.5, 0.9, 1, 0},
      {"Dynamic Low-End Control", 1, kTypeLowShelf, 120, 0, 0.707, 1, 0},
      {"Wider Highs", 1, kTypeHighShelf, 6000, 3, 0.707, 1, kPlaceSide},
      {"Telephone", 1, kTypeLowCut, 300, 0, 0.707, 3, 0},
      {"Telephone", 2, kTypeHighCut, 3400, 0, 0.707, 3, 0},
      {"Telephone", 3, kTypeBell, 1500, 4, 1.0, 1, 0},
  };
  for (const Band& b : bands) {
    const int preset = FindFactoryPreset(b.preset);
    ASSERT_GE(preset, 0) << b.preset;
    const ParamValueList& list = FactoryPresets()[preset].values;
    // Band 3, for example, starts at entry 14.
    const size_t row = 7 * static_cast<size_t>(b.band - 1);  // band rows come first, in order
    ASSERT_GE(list.size(), row + 7) << b.preset;
    // Same order as the entries in the list; the leading 1 switches the band on.
    const double expected[7] = {1,
                                static_cast<double>(b.type),
                                b.frequency,
                                b.gain,
                                b.q,
                                static_cast<double>(b.slope),
                                static_cast<double>(b.placement)};
    for (int k = 0; k < 7; ++k) {
      // Parameter indices start at 5 for band 1 and step by 14 per band, so the frequency (k = 2)
      // of band 2 is 5 + 14 + 2 = 21. The numbers are literal here and do not move with
      // BandParamIndex.
      EXPECT_EQ(list[row + k].index, static_cast<uint32_t>(5 + 14 * (b.band - 1) + k))
          << b.preset << " band " << b.band << " k " << k;
      // Exact comparison works because both sides are doubles from the same decimal literal; a
      // value that had passed through float, such as 0.707, would differ.
      EXPECT_EQ(list[row + k].value, expected[k]) << b.preset << " band " << b.band << " k " << k;
    }
  }
}

TEST(FactoryPresets, DynamicsRowsFollowBandOne) {
  struct Dyn {
    const char* preset;
    double threshold, range, ratio, attack, release;
  };
  const Dyn rows[] = {{"Vocal De-Ess", -30, -8, 4, 1, 60},
                      {"Dynamic Low-End Control", -24, -6, 3, 15, 150}};
  for (const Dyn& d : rows) {
    const ParamValueList& list = FactoryPresets()[FindFactoryPreset(d.preset)].values;
    // 7 band entries and 6 for dynamics; the loop below reads up to entry 12.
    ASSERT_EQ(list.size(), 13u);
    const double expected[6] = {1, d.threshold, d.range, d.ratio, d.attack, d.release};
    for (int k = 0; k < 6; ++k) {
      // Band 1 uses indices 5 to 11 for its first seven parameters, so dynamics continue at 12 and
      // end at 17.
      EXPECT_EQ(list[7 + k].index, static_cast<uint32_t>(12 + k)) << d.preset;
      EXPECT_EQ(list[7 + k].value, expected[k]) << d.preset << " k " << k;
    }
    const auto values = Expand(list);
    // None of the 13 entries sets the sidechain source, so this is its default showing through.
    EXPECT_EQ(values[BandParamIndex(0, kBandSidechain)], kSourceBandInput);
  }
}

TEST(FactoryPresets, ExpandedPresetsLeaveTheRestAtDefaults) {
  const auto defaults = Expand({});
  EXPECT_EQ(Expand(FactoryPresets()[0].values), defaults);
  const auto wider = Expand(FactoryPresets()[FindFactoryPreset("Wider Highs")].values);
  EXPECT_EQ(wider[BandParamIndex(0, kBandActive)], 1);
  EXPECT_EQ(wider[BandParamIndex(0, kBandType)], kTypeHighShelf);
  EXPECT_EQ(wider[BandParamIndex(0, kBandFrequency)], 6000);
  EXPECT_EQ(wider[BandParamIndex(0, kBandGain)], 3);
  EXPECT_EQ(wider[BandParamIndex(0, kBandQ)], 0.707);
  EXPECT_STREQ(kSlopeTexts[static_cast<int>(wider[BandParamIndex(0, kBandSlope)])], "12 dB/oct");
  EXPECT_STREQ(kPlacementTexts[static_cast<int>(wider[BandParamIndex(0, kBandPlacement)])], "Side");
  // Starts right after the placement, the last parameter this preset sets, and runs through the
  // other bands to the end. With the loop below and the seven checks above, every parameter is
  // covered.
  for (int i = BandParamIndex(0, kBandDynamics); i < kNumParams; ++i)
    EXPECT_EQ(wider[i], defaults[i]) << i;
  for (int i = 0; i < kFirstBandParam; ++i) EXPECT_EQ(wider[i], defaults[i]) << i;
  // Every value lies inside its parameter's range.
  for (const FactoryPreset& preset : FactoryPresets())
    for (const ParamValue& v : preset.values) {
      // Checked first because the index is then used to look up ParamDefs.
      ASSERT_LT(v.index, static_cast<uint32_t>(kNumParams));
      EXPECT_GE(v.value, ParamDefs()[v.index].minimum) << preset.name << " " << v.index;
      EXPECT_LE(v.value, ParamDefs()[v.index].maximum) << preset.name << " " << v.index;
    }
}

TEST(FactoryPresets, FindIsExact) {
  // The number is the position in the table, or -1 when nothing matches. Letter case, a trailing
  // blank and a mere beginning of a name all count as different.
  const std::pair<const char*, int> cases[] = {
      {"Default", 0}, {"Telephone", 12},  {"De-Mud", 9}, {"telephone", -1},
      {"", -1},       {"Telephone ", -1}, {"Tele", -1}};
  for (const auto& [name, index] : cases) EXPECT_EQ(FindFactoryPreset(name), index) << name;
}

TEST(FactoryPresets, EachWritesAndReadsAsAPresetChunk) {
  for (const FactoryPreset& preset : FactoryPresets()) {
    const std::vector<uint8_t> chunk = WritePresetChunk(preset.name, preset.values);
    std::string name;
    ParamValueList values;
    // The reader returns how many bytes it took, so equality with the size means that nothing of
    // the chunk was left over.
    ASSERT_EQ(ReadPresetChunk(chunk.data(), chunk.size(), &name, &values),
              static_cast<int64_t>(chunk.size()));
    EXPECT_EQ(name, preset.name);
    EXPECT_EQ(values, preset.values);
  }
}

}  // namespace
}  // namespace kestin
