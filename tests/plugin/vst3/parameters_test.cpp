// The controller's parameter list after initialize, value texts in both directions for every
// parameter, program list and program change, and values the host should not be able to store.
#include <cstring>

#include "plugin/params/param_ids.h"
#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

// An id, not an index: the parameter that carries it sits last in the list, at index kNumParams.
constexpr ParamID kPresetId = 65537;

// Returns the controller's text for a normalized value, read up to the terminating zero. The
// buffer starts zeroed and a refused call is recorded without stopping the test, so the caller
// gets a string either way.
std::u16string Text(IEditController* c, ParamID id, double normalized) {
  String128 s{};
  EXPECT_EQ(c->getParamStringByValue(id, normalized, s), kResultOk) << id;
  return std::u16string(s);
}

TEST(Vst3ModuleParameters, ListAfterInitialize) {
  auto module = test::LoadKestinModule();
  auto plugin = test::NewInstance(module);
  ASSERT_TRUE(plugin);
  IEditController* c = plugin->Controller();
  // The extra entry is the program-change parameter, which follows the kNumParams ordinary ones.
  // The count is asserted because the index checks below rest on it.
  ASSERT_EQ(c->getParameterCount(), kNumParams + 1);
  int bypassFlags = 0;
  for (int i = 0; i < c->getParameterCount(); ++i) {
    ParameterInfo info{};
    ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
    EXPECT_NE(info.id, 65536u);
    EXPECT_EQ(info.unitId, kRootUnitId);
    EXPECT_TRUE(info.flags & ParameterInfo::kCanAutomate) << i;
    if (info.flags & ParameterInfo::kIsBypass) ++bypassFlags;
    if (i < kNumParams) {
      EXPECT_EQ(info.id, static_cast<ParamID>(i));  // ids are the indices, in order
      EXPECT_GE(info.defaultNormalizedValue, 0.0);
      EXPECT_LE(info.defaultNormalizedValue, 1.0);
    } else {
      EXPECT_EQ(info.id, kPresetId);
      EXPECT_EQ(std::u16string(info.title), u"Preset");
      EXPECT_TRUE(info.flags & ParameterInfo::kIsProgramChange);
      // A step count is one less than the number of choices: 13 programs give 12 steps, so program
      // i sits at i / 12.
      EXPECT_EQ(info.stepCount, 12);
    }
  }
  EXPECT_EQ(bypassFlags, 1);
  ParameterInfo bypass{};
  // The parameter id can stand in for the index here, and in the two look-ups below, because the
  // loop has just checked that the two are equal below kNumParams.
  ASSERT_EQ(c->getParameterInfo(kParamBypass, bypass), kResultOk);
  EXPECT_EQ(std::u16string(bypass.title), u"Bypass");
  EXPECT_EQ(bypass.flags & ParameterInfo::kIsBypass, ParameterInfo::kIsBypass);
  EXPECT_EQ(bypass.stepCount, 1);
  ParameterInfo phase{};
  ASSERT_EQ(c->getParameterInfo(kParamPhaseMode, phase), kResultOk);
  EXPECT_EQ(phase.stepCount, 1);
  ParameterInfo type{};
  ASSERT_EQ(c->getParameterInfo(kFirstBandParam + kBandType, type), kResultOk);
  EXPECT_EQ(type.stepCount, kNumBandTypes - 1);
  // Out-of-range indices are refused without touching the record.
  ParameterInfo untouched{};
  // A marker value: if a refused call wrote to the record, the 7 would be gone at the end.
  untouched.id = 7;
  EXPECT_NE(c->getParameterInfo(-1, untouched), kResultOk);
  // Index kNumParams is still valid, being the Preset entry, so the first index past the end is
  // one higher.
  EXPECT_NE(c->getParameterInfo(kNumParams + 1, untouched), kResultOk);
  EXPECT_EQ(untouched.id, 7u);
}

TEST(Vst3ModuleParameters, TextRoundTripsForEveryParameter) {
  auto module = test::LoadKestinModule();
  auto plugin = test::NewInstance(module);
  ASSERT_TRUE(plugin);
  IEditController* c = plugin->Controller();
  const double positions[] = {0.0, 0.13, 0.25, 0.5, 0.77, 1.0};
  for (int id = 0; id < kNumParams; ++id) {
    // Both ends are included because they can have special texts, such as the infinity sign of a
    // ratio at 1.0; the positions between them exercise rounding.
    for (double p : positions) {
      std::u16string text = Text(c, static_cast<ParamID>(id), p);
      ASSERT_FALSE(text.empty()) << id << " at " << p;
      // The parser takes a pointer to non-const characters, so it gets a copy and the original
      // text stays intact for the comparison.
      std::u16string typed = text;
      ParamValue back = -1;
      ASSERT_EQ(c->getParamValueByString(static_cast<ParamID>(id), typed.data(), back), kResultOk)
          << id << " at " << p;
      // The text of the parsed value is the same text (texts round to their printed digits).
      EXPECT_EQ(Text(c, static_cast<ParamID>(id), back), text) << id << " at " << p;
    }
  }
}

TEST(Vst3ModuleParameters, SpecialTexts) {
  auto module = test::LoadKestinModule();
  auto plugin = test::NewInstance(module);
  ASSERT_TRUE(plugin);
  IEditController* c = plugin->Controller();
  const ParamID ratio = kFirstBandParam + kBandRatio;
  EXPECT_EQ(Text(c, ratio, 1.0), u"\u221E:1");
  struct Typed {
    ParamID id;
    std::u16string text;
    bool ok;
    double normalized;  // checked when ok and >= 0
  };
  // Names match whatever their case ("ON", "telephone") but must be complete, so "Natural" alone
  // is refused. Leading spaces are accepted before the infinity sign. "1e999 dB" is too large for
  // a double and must fail rather than become infinity. Telephone is the last of the 13 programs,
  // hence 1.0. The -1 in the failing rows is a filler that is not compared.
  const Typed cases[] = {
      {ratio, u"\u221E", true, 1.0},
      {ratio, u"  \u221E:1", true, 1.0},
      {ratio, u"inf", true, 1.0},
      {ratio, u"3:2", false, -1},
      {kParamPhaseMode, u"natural phase", true, 1.0},
      {kParamPhaseMode, u"Natural", false, -1},
      {kParamBypass, u"ON", true, 1.0},
      {kParamOutputGain, u"0 dB", true, 0.5},
      {kParamOutputGain, u"1e999 dB", false, -1},
      {kParamOutputGain, u"\u00e9", false, -1},  // a non-ASCII letter narrows to '?'
      {kFirstBandParam + kBandFrequency, u"", false, -1},
      {kPresetId, u"telephone", true, 1.0},
      {kPresetId, u"No Such Preset", false, -1},
  };
  for (const Typed& t : cases) {
    std::u16string s = t.text;
    // The marker lies outside 0 to 1, so it can't be mistaken for a parsed value when the failing
    // cases check that the output was left alone.
    ParamValue v = -7;
    tresult r = c->getParamValueByString(t.id, s.data(), v);
    EXPECT_EQ(r == kResultOk, t.ok) << t.id;
    if (t.ok && t.normalized >= 0) {
      EXPECT_NEAR(v, t.normalized, 1e-12) << t.id;
    }
    if (!t.ok) {
      EXPECT_EQ(v, -7) << t.id;  // unchanged on failure
    }
  }
  ParamValue v = 0;
  // A null string must give kResultFalse exactly, while the failing rows above accept any result
  // other than kResultOk.
  EXPECT_EQ(c->getParamValueByString(0, nullptr, v), kResultFalse);
  EXPECT_EQ(Text(c, kPresetId, 0.0), u"Default");
  String128 s{};
  EXPECT_NE(c->getParamStringByValue(65536, 0.0, s), kResultOk);
}

TEST(Vst3ModuleParameters, HostValuesAreClampedOrIgnored) {
  auto module = test::LoadKestinModule();
  auto plugin = test::NewInstance(module);
  ASSERT_TRUE(plugin);
  IEditController* c = plugin->Controller();
  const ParamID gain = kParamOutputGain;
  ASSERT_EQ(c->setParamNormalized(gain, 0.75), kResultOk);
  EXPECT_NE(c->setParamNormalized(gain, std::nan("")), kResultOk);
  EXPECT_NE(c->setParamNormalized(gain, INFINITY), kResultOk);
  EXPECT_DOUBLE_EQ(c->getParamNormalized(gain), 0.75);
  // Only the stored value is checked for out-of-range input; the result code is left open. So 7.0
  // must read back as 1.0, and -3.0 as 0.0.
  c->setParamNormalized(gain, 7.0);
  EXPECT_DOUBLE_EQ(c->getParamNormalized(gain), 1.0);
  c->setParamNormalized(gain, -3.0);
  EXPECT_DOUBLE_EQ(c->getParamNormalized(gain), 0.0);
  // An id that no parameter has: the setter refuses it and the getter answers 0.0.
  EXPECT_NE(c->setParamNormalized(4711, 0.5), kResultOk);
  EXPECT_EQ(c->getParamNormalized(4711), 0.0);

  // Through the audio queues: a non-finite value is ignored, an out-of-range one clamped.
  host::ProcessConfig config;
  std::string error;
  ASSERT_TRUE(plugin->Activate(config, error)) << error;
  // With zero frames there is no audio to read or write, so null channel pointers do, and the
  // process call serves only to deliver the queued parameter changes.
  double* none[2] = {nullptr, nullptr};
  const double* noIn[2] = {nullptr, nullptr};
  plugin->SetParamValue(gain, 0.25, error);
  plugin->Process(noIn, nullptr, none, 0, error);
  EXPECT_DOUBLE_EQ(c->getParamNormalized(gain), 0.25);
  // The stored 0.25 must survive this step, which is why it is set first and differs from the 0.0
  // the controller was left at above.
  plugin->SetParamValue(gain, std::nan(""), error);
  plugin->Process(noIn, nullptr, none, 0, error);
  EXPECT_DOUBLE_EQ(c->getParamNormalized(gain), 0.25);
  plugin->SetParamValue(gain, 2.0, error);
  plugin->Process(noIn, nullptr, none, 0, error);
  EXPECT_DOUBLE_EQ(c->getParamNormalized(gain), 1.0);
}

TEST(Vst3ModuleParameters, ProgramListAndProgramChange) {
  auto module = test::LoadKestinModule();
  auto plugin = test::NewInstance(module);
  ASSERT_TRUE(plugin);
  auto units = host::QueryInterface<IUnitInfo>(plugin->Controller());
  ASSERT_TRUE(units);
  ASSERT_EQ(units->getUnitCount(), 1);
  UnitInfo unit{};
  ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  ASSERT_EQ(units->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(std::u16string(list.name), u"Factory Presets");
  EXPECT_EQ(list.programCount, 13);
  EXPECT_EQ(unit.programListId, list.id);
  String128 name{};
  ASSERT_EQ(units->getProgramName(list.id, 1, name), kResultOk);
  EXPECT_EQ(std::u16string(name), u"Low Cut 80 Hz");
  // The 13 programs have indices 0 to 12, so 13 is the first one past the end. The next line tries
  // a valid program index with a list id that doesn't exist.
  EXPECT_NE(units->getProgramName(list.id, 13, name), kResultOk);
  EXPECT_NE(units->getProgramName(list.id + 1, 0, name), kResultOk);
  // Each program's name is the program-change parameter's text at its position.
  for (int i = 0; i < list.programCount; ++i) {
    ASSERT_EQ(units->getProgramName(list.id, i, name), kResultOk);
    // The divisor is the step count: program 1 is asked for at about 0.0833 and program 12 at 1.0.
    // This ties the two name sources together, so a host shows the same name from either.
    EXPECT_EQ(Text(plugin->Controller(), kPresetId, i / 12.0), std::u16string(name));
  }

  // Program 1 through the audio queue: recalled on the UI thread's next timer tick.
  host::ProcessConfig config;
  std::string error;
  ASSERT_TRUE(plugin->Activate(config, error)) << error;
  // The wait below looks for a rise above this count, so notifications that came earlier can't
  // satisfy it.
  const int restartsBefore = plugin->Context().paramValueRestarts;
  ASSERT_TRUE(plugin->SelectProgram(1, error)) << error;
  double* none[2] = {nullptr, nullptr};
  const double* noIn[2] = {nullptr, nullptr};
  plugin->Process(noIn, nullptr, none, 0, error);
  EXPECT_TRUE(test::IdleUntil(
      *plugin, [&] { return plugin->Context().paramValueRestarts > restartsBefore; }));
  EXPECT_NEAR(plugin->Controller()->getParamNormalized(kPresetId), 1.0 / 12.0, 1e-12);
  EXPECT_GT(plugin->Context().paramValueRestarts, restartsBefore);
  // "Low Cut 80 Hz" has an active band with a Low Cut at 80 Hz.
  std::string text;
  bool found = false;
  // Searches the bands instead of assuming which one the preset uses. Band b's parameters start at
  // kFirstBandParam + b * kParamsPerBand, inactive bands are skipped, and the first active one
  // whose frequency reads "80.0" ends the loop.
  for (int b = 0; b < kNumBands && !found; ++b) {
    const ParamID base = static_cast<ParamID>(kFirstBandParam + b * kParamsPerBand);
    if (plugin->Controller()->getParamNormalized(base + kBandActive) < 0.5) continue;
    plugin->GetParamText(base + kBandFrequency,
                         plugin->Controller()->getParamNormalized(base + kBandFrequency), text);
    found = text == "80.0";
  }
  EXPECT_TRUE(found);
}

// A factory preset picked through the "Preset" parameter, in a host that holds its lock across
// setParamNormalized and takes it again in restartComponent: the values change at once, the
// host hears of them at the next tick and never from inside the call.
TEST(Vst3ModuleParameters, ProgramChangeTellsTheHostOnlyAfterTheCall) {
  auto module = test::LoadKestinModule();
  auto plugin = test::NewInstance(module);
  ASSERT_TRUE(plugin);
  std::string error;
  ASSERT_TRUE(plugin->Activate(host::ProcessConfig{}, error)) << error;
  int told = 0;
  // Each program differs from the one before it, so every pass is a real change, and the last
  // returns to the first program.
  for (int program : {1, 5, 0}) {
    ASSERT_TRUE(plugin->SelectProgram(program, error)) << error;
    EXPECT_NEAR(plugin->Controller()->getParamNormalized(kPresetId), program / 12.0, 1e-12);
    // Still the old count: the new value is already readable, but no tick has run since the call,
    // so a higher count here would mean the host was told from inside it.
    EXPECT_EQ(plugin->Context().paramValueRestarts, told) << program;
    ++told;
    EXPECT_TRUE(
        test::IdleUntil(*plugin, [&] { return plugin->Context().paramValueRestarts >= told; }));
    // The wait ends at told or above, so this exact check is what catches a second notification
    // for the same change.
    EXPECT_EQ(plugin->Context().paramValueRestarts, told) << program;
  }
  // NewInstance uses the locking host by default, which counts calls back into it made while it is
  // inside the plug-in.
  EXPECT_EQ(plugin->Context().reentries, 0);
}

}  // namespace
