// A value that is not finite never reaches a parameter object, and the state and preset writers
// never emit one, so a saved state always reloads.
#include <cmath>
#include <limits>
#include <vector>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/state/preset_chunk.h"
#include "plugin/state/state_chunk.h"
#include "tests/plugin/kestin_eq_fixture.h"

namespace kestin::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds a complete list in index order, so entry i belongs to parameter i. Only the entry at
// except gets the given value; the others hold their table defaults and stay valid.
ParamValueList DefaultList(int except, double value) {
  ParamValueList list;
  for (int i = 0; i < kNumParams; ++i)
    list.push_back({static_cast<uint32_t>(i),
                    i == except ? value : ParamDefs()[static_cast<size_t>(i)].defaultValue});
  return list;
}

TEST(NonFiniteWriters, StateChunkWithANaNValueStillReads) {
  for (double bad : {kNaN, kInf, -kInf}) {
    // The same bad value goes into both the live list and the stored A/B side, since the two are
    // written as separate value lists.
    const ParamValueList values = DefaultList(7, bad);
    const ABSlot slot{false, PresetState{kPresetNone, "", values}};
    const std::vector<uint8_t> chunk =
        WriteStateChunk(values, ViewRecord{}, PresetRef{}, AnalyzerSettings{}, &slot);
    // With 230 parameters this is 12 for the header, 8 + 4 + 2760 for PARM and 8 + 12 + 4 + 2760
    // for ABSL, whose name is empty. The replaced value still takes its full 12-byte entry, so
    // nothing is dropped.
    ASSERT_EQ(chunk.size(), 5568u);
    ParamValueList read;
    std::optional<ABSlot> readSlot;
    // The reader refuses a PARM list holding NaN or infinity, so consuming the full length shows
    // that the writer replaced the value.
    ASSERT_EQ(
        ReadStateChunk(chunk.data(), chunk.size(), &read, nullptr, nullptr, nullptr, &readSlot),
        5568);
    EXPECT_EQ(read[7].value, ParamDefs()[7].defaultValue);
    ASSERT_TRUE(readSlot.has_value());
    EXPECT_EQ(readSlot->stored.values[7].value, ParamDefs()[7].defaultValue);
    // An entry no parameter has is written as 0.
    const std::vector<uint8_t> stray =
        WriteStateChunk({{500, kNaN}}, ViewRecord{}, PresetRef{}, AnalyzerSettings{}, nullptr);
    ASSERT_GT(ReadStateChunk(stray.data(), stray.size(), &read, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(read[0].value, 0.0);
  }
}

TEST(NonFiniteWriters, PresetChunkWithANaNValueStillReads) {
  const std::vector<uint8_t> chunk = WritePresetChunk("Mix", DefaultList(7, kNaN));
  // 12 for the preset header, 3 for "Mix", 12 for the inner header, 8 + 4 for PARM, then 229
  // entries of 12 bytes, which is 2748.
  ASSERT_EQ(chunk.size(), 2787u);
  std::string name;
  ParamValueList read;
  ASSERT_EQ(ReadPresetChunk(chunk.data(), chunk.size(), &name, &read), 2787);
  EXPECT_EQ(read[6].index, 7u);  // Bypass (index 2) is not in a preset
  EXPECT_EQ(read[6].value, ParamDefs()[7].defaultValue);
}

class NonFiniteHostTest : public KestinEQTest {};

TEST_F(NonFiniteHostTest, HostAndEditorValuesNeverStoreNonFiniteNumbers) {
  KestinEQ& eq = Eq();
  const int indices[] = {kParamOutputGain,
                         kParamPhaseMode,
                         7,
                         BandParamIndex(2, kBandFrequency),
                         BandParamIndex(5, kBandRatio),
                         kParamGainScale};
  // Moves the parameters to normalized 0.3 first, so that an ignored value can be told apart from
  // a reset to default.
  for (int index : indices) host.SetParam(index, eq.GetParam(index).FromNormalized(0.3));
  // Taken before the bad values arrive. Comparing whole states also catches a change to a
  // parameter other than the one being set.
  const std::vector<uint8_t> before = host.SaveState();
  for (int index : indices) {
    for (double bad : {kNaN, kInf, -kInf}) {
      EXPECT_FALSE(host.SetParam(index, bad));
      EXPECT_FALSE(host.SetParamNormalized(index, bad));
    }
  }
  EXPECT_EQ(host.SaveState(), before);  // the host's non-finite values were ignored
  // From the editor and through the state hook's apply step they become the default.
  for (int index : indices) {
    // The value is sent between begin and end, as a complete edit gesture. Unlike the host path,
    // which refuses the value and keeps the old one, this path stores the default.
    eq.BeginInformHostOfParamChangeFromUI(index);
    eq.SendParameterValueFromUI(index, kNaN);
    eq.EndInformHostOfParamChangeFromUI(index);
    EXPECT_EQ(host.Value(index), eq.GetParam(index).Default()) << index;
  }
  // Every entry is infinite, with one negative, so each parameter has to be replaced on its own.
  std::vector<double> values(kNumParams, kInf);
  values[3] = -kInf;
  eq.ApplyParamValues(values.data());
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(host.Value(i), eq.GetParam(i).Default()) << i;
  const std::vector<uint8_t> saved = host.SaveState();
  // A second plugin instance loads the result, so the check does not lean on values still held by
  // the first.
  HeadlessHost other(MakeKestinEQ());
  ASSERT_EQ(other.LoadState(saved), static_cast<int64_t>(saved.size()));
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(other.Value(i), eq.GetParam(i).Default());
}

TEST_F(NonFiniteHostTest, SaveStateWithNonFiniteStoredValuesStillReloads) {
  KestinEQ& eq = Eq();
  // The A/B slot's stored side holds whatever it was given; force NaN and infinities there.
  eq.presetSlots.SetABSlot(
      ABSlot{false, PresetState{kPresetFactory, "Default", {{0, kNaN}, {4, kInf}, {9, -kInf}}}});
  const std::vector<uint8_t> saved = host.SaveState();
  HeadlessHost other(MakeKestinEQ());
  ASSERT_EQ(other.LoadState(saved), static_cast<int64_t>(saved.size()));
  const ABSlot slot = other.As<KestinEQ>().presetSlots.GetABSlot();
  // The default is looked up by the entry's parameter index, not by its position: the second entry
  // belongs to parameter 4. All three entries remain, so a bad value is replaced and not removed.
  ASSERT_EQ(slot.stored.values.size(), 3u);
  EXPECT_EQ(slot.stored.values[0].value, ParamDefs()[0].defaultValue);
  EXPECT_EQ(slot.stored.values[1].value, ParamDefs()[4].defaultValue);
  EXPECT_EQ(slot.stored.values[2].value, ParamDefs()[9].defaultValue);
}

}  // namespace
}  // namespace kestin::test
