/*
 * Exercises PresetSlots, which holds the current preset with its reference values and the stored
 * side of the A/B pair. Reference values are a full array in parameter order, and the preset
 * counts as modified when live values, read through the parameter access, move away from them. An
 * empty array means the preset could not be resolved or there is none, and then nothing counts as
 * modified. Adopting a chunk or a restored state replaces the reference and returns the values to
 * apply. The last test runs both halves from two threads.
 */
#include "plugin/presets/preset_slots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plugin/params/param_ids.h"
#include "plugin/presets/factory_presets.h"
#include "plugin/presets/user_preset_store.h"
#include "tests/plugin/recording_param_access.h"
#include "tests/support/scratch_folder.h"

namespace kestin {
namespace {

// BandParamIndex counts bands from 0, so these belong to the user's band 1.
constexpr int kFrequency0 = BandParamIndex(0, kBandFrequency);
constexpr int kGain0 = BandParamIndex(0, kBandGain);
constexpr int kSlope0 = BandParamIndex(0, kBandSlope);

// Each test gets its own preset folder through the variable the store reads.
class PresetSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = test::GetEnvironment("KESTIN_PRESET_DIR");
    // Set before SetInitialState and before any save, so that user presets resolve in the scratch
    // folder.
    test::SetEnvironment("KESTIN_PRESET_DIR", folder_.utf8());
    slots_.SetInitialState();
  }
  void TearDown() override { test::SetEnvironment("KESTIN_PRESET_DIR", saved_); }

  std::vector<double> Defaults() const {
    std::vector<double> values(kNumParams);
    for (int i = 0; i < kNumParams; ++i)
      values[static_cast<size_t>(i)] = ParamDefs()[i].defaultValue;
    return values;
  }

  test::ScratchFolder folder_;
  std::optional<std::string> saved_;
  test::RecordingParamAccess access_;
  // Keeps a pointer to access_, which therefore has to be declared first: it is built earlier and
  // destroyed later.
  PresetSlots slots_{&access_};
};

TEST_F(PresetSlotsTest, InitialState) {
  EXPECT_EQ(slots_.GetCurrentPreset(), (PresetRef{kPresetFactory, "Default"}));
  // The Default preset has an empty list, so its expansion is just the parameter defaults.
  EXPECT_EQ(slots_.referenceValues, Defaults());
  EXPECT_EQ(slots_.GetABSlot(), (ABSlot{false, {kPresetFactory, "Default", {}}}));
  EXPECT_EQ(slots_.gestures.access, &access_);
  EXPECT_FALSE(slots_.IsPresetModified());
}

TEST_F(PresetSlotsTest, ModifiedRule) {
  const double base = access_.GetValue(kGain0);
  struct Case {
    int index;
    double value;
    bool modified;
  };
  // The tolerance lies between 5e-7 and 2e-6 and applies in both directions.
  const Case cases[] = {
      {kGain0, base + 2e-6, true},
      {kGain0, base - 2e-6, true},
      {kGain0, base + 5e-7, false},
      {kParamBypass, 1.0, false},  // Bypass never counts
      {kParamGainScale, 50.0, true},
      {kGain0, std::numeric_limits<double>::quiet_NaN(), false},  // a NaN difference does not
  };
  for (const Case& c : cases) {
    const double before = access_.GetValue(c.index);
    access_.SetLive(c.index, c.value);
    EXPECT_EQ(slots_.IsPresetModified(), c.modified) << c.index << " " << c.value;
    // Put back so that each case differs from the reference in one parameter only.
    access_.SetLive(c.index, before);
  }
  // Empty reference values: never modified.
  slots_.SetCurrentPreset({kPresetUser, "gone"}, {});
  access_.SetLive(kGain0, 9.0);
  EXPECT_FALSE(slots_.IsPresetModified());
}

TEST_F(PresetSlotsTest, ExpandValues) {
  // Index 230 is the first past the end and 4294967295 would be -1 as a signed int; both are
  // dropped. The slope 2.4 goes to the nearest choice, 2.
  const std::vector<double> values = slots_.ExpandValues({
      {kGain0, 3.0},
      {kGain0, 4.5},       // the later entry wins
      {kSlope0, 2.4},      // constrained to a choice
      {kFrequency0, 1e9},  // constrained to the maximum
      {230, 1.0},
      {4294967295u, 1.0},
  });
  std::vector<double> expected = Defaults();
  expected[kGain0] = 4.5;
  expected[kSlope0] = 2.0;
  expected[kFrequency0] = ParamDefs()[kFrequency0].maximum;
  EXPECT_EQ(values, expected);
}

TEST_F(PresetSlotsTest, ResolvePresetValues) {
  const int telephone = FindFactoryPreset("Telephone");
  ASSERT_GE(telephone, 0);
  EXPECT_EQ(slots_.ResolvePresetValues({kPresetFactory, "Telephone"}),
            slots_.ExpandValues(FactoryPresets()[static_cast<size_t>(telephone)].values));
  ASSERT_TRUE(SaveUserPreset(folder_.utf8(), "Drums/Kick", {{kGain0, -4.0}}));
  std::vector<double> kick = Defaults();
  kick[kGain0] = -4.0;
  EXPECT_EQ(slots_.ResolvePresetValues({kPresetUser, "Drums/Kick"}), kick);
  folder_.Put("Big.kestinpreset", std::vector<uint8_t>(2 * 1048576, 0));

  // Each yields an empty array. "Drums/../Drums/Kick" would lead to the file saved above, so it is
  // the name itself that is refused. A kind is searched only in its own place: "Telephone" is not
  // found among user presets, and neither kPresetNone nor the unknown kind 7 resolves.
  const PresetRef unresolvable[] = {
      {kPresetFactory, "telephone"},  // factory names match exactly
      {kPresetFactory, "Drums/Kick"},
      {kPresetUser, "Drums/Snare"},          // missing
      {kPresetUser, "Drums/../Drums/Kick"},  // invalid relative name
      {kPresetUser, "Big"},                  // larger than 1 MiB
      {kPresetUser, "Telephone"},
      {kPresetNone, "Telephone"},
      {7, "Telephone"},
  };
  for (const PresetRef& preset : unresolvable)
    EXPECT_TRUE(slots_.ResolvePresetValues(preset).empty()) << preset.kind << " " << preset.name;
}

TEST_F(PresetSlotsTest, AdoptPresetChunk) {
  const ABSlot slot{true, {kPresetUser, "Mix", {{kGain0, 2.0}}}};
  slots_.SetABSlot(slot);
  // The opposite of the Bypass in the chunk below, so the result shows which of the two was taken.
  access_.SetLive(kParamBypass, 1.0);
  struct Case {
    std::string name;
    PresetRef current;
  };
  const Case cases[] = {
      {"Telephone", {kPresetFactory, "Telephone"}},
      {"Drums/Kick", {kPresetNone, ""}},  // never a user reference, even when the file exists
      {"Not a factory name", {kPresetNone, ""}},
  };
  // Saved so that the "Drums/Kick" case has a matching file and still gets no reference.
  ASSERT_TRUE(SaveUserPreset(folder_.utf8(), "Drums/Kick", {{kGain0, -4.0}}));
  for (const Case& c : cases) {
    const std::vector<double> values =
        slots_.AdoptPresetChunk(c.name, {{kGain0, 5.0}, {kParamBypass, 0.0}, {kSlope0, 2.4}});
    std::vector<double> expected = Defaults();
    expected[kGain0] = 5.0;
    expected[kSlope0] = 2.0;
    expected[kParamBypass] = 1.0;  // the live Bypass stays
    EXPECT_EQ(values, expected) << c.name;
    EXPECT_EQ(slots_.GetCurrentPreset(), c.current) << c.name;
    EXPECT_EQ(slots_.GetABSlot(), slot) << c.name;
    // A chunk whose name is no factory preset leaves no reference, so later edits cannot count as
    // modified.
    EXPECT_EQ(slots_.referenceValues.size(), c.current.kind == kPresetNone ? 0u : 230u);
  }
}

TEST_F(PresetSlotsTest, AdoptRestoredStateWithoutSlot) {
  const PresetRef preset{kPresetFactory, "Telephone"};
  // The second gain entry wins and index 230 is dropped. Bypass comes from the state here, whereas
  // AdoptPresetChunk keeps the live one.
  const std::vector<double> values = slots_.AdoptRestoredState(
      {{kGain0, 5.0}, {kSlope0, 2.4}, {kParamBypass, 1.0}, {kGain0, 6.0}, {230, 1.0}}, preset,
      std::nullopt);
  std::vector<double> expected = Defaults();
  expected[kGain0] = 6.0;
  expected[kSlope0] = 2.4;  // stored as it came: the parameters constrain it when applied
  expected[kParamBypass] = 1.0;
  EXPECT_EQ(values, expected);
  // Without a stored slot the other side becomes a copy of the restored values under the same
  // preset reference.
  const ABSlot slot = slots_.GetABSlot();
  EXPECT_FALSE(slot.bLive);
  EXPECT_EQ(slot.stored.kind, preset.kind);
  EXPECT_EQ(slot.stored.name, preset.name);
  ASSERT_EQ(slot.stored.values.size(), 229u);
  for (size_t k = 0; k < slot.stored.values.size(); ++k) {
    // Bypass is parameter 2, so entries 0 and 1 keep their index and later ones shift by one:
    // entry 2 holds index 3 and entry 228 holds 229.
    const uint32_t index = static_cast<uint32_t>(k < 2 ? k : k + 1);  // Bypass left out
    EXPECT_EQ(slot.stored.values[k], (ParamValue{index, expected[index]}));
  }
  EXPECT_EQ(slots_.GetCurrentPreset(), preset);
  // The reference comes from the preset, not from the restored values, so edits saved with the
  // state still show as modified.
  EXPECT_EQ(slots_.referenceValues, slots_.ResolvePresetValues(preset));
}

TEST_F(PresetSlotsTest, AdoptRestoredStateWithSlotAndMissingUserPreset) {
  const ABSlot given{true, {kPresetFactory, "De-Mud", {{kGain0, 1.0}}}};
  const PresetRef preset{kPresetUser, "Gone/Away"};
  slots_.AdoptRestoredState({{kGain0, 5.0}}, preset, given);
  EXPECT_EQ(slots_.GetABSlot(), given);
  EXPECT_EQ(slots_.GetCurrentPreset(), preset);  // the reference stays, unresolved
  EXPECT_TRUE(slots_.referenceValues.empty());
  // With no reference values no gain counts, not even one equal to the default.
  for (const double gain : {5.0, -20.0, 0.0}) {
    access_.SetLive(kGain0, gain);
    EXPECT_FALSE(slots_.IsPresetModified());
  }
}

TEST_F(PresetSlotsTest, RenameABSlotRef) {
  const ParamValueList values = {{kGain0, 1.0}};
  struct Case {
    PresetRef old;
    PresetRef expected;
  };
  const Case cases[] = {
      {{kPresetUser, "Drums/Kick"}, {kPresetUser, "Drums/Snare"}},
      {{kPresetUser, "drums/kick"}, {kPresetUser, "Drums/Kick"}},     // letter case differs
      {{kPresetFactory, "Drums/Kick"}, {kPresetUser, "Drums/Kick"}},  // kind differs
  };
  for (const Case& c : cases) {
    // Set afresh for each case, since a matching rename changes the stored name.
    slots_.SetABSlot({true, {kPresetUser, "Drums/Kick", values}});
    slots_.RenameABSlotRef(c.old, {kPresetUser, "Drums/Snare"});
    const ABSlot slot = slots_.GetABSlot();
    EXPECT_EQ((PresetRef{slot.stored.kind, slot.stored.name}), c.expected) << c.old.name;
    EXPECT_EQ(slot.stored.values, values);
    EXPECT_TRUE(slot.bLive);
  }
  // After a deletion the stored side points at no preset.
  slots_.RenameABSlotRef({kPresetUser, "Drums/Kick"}, {kPresetNone, ""});
  EXPECT_EQ(slots_.GetABSlot().stored.kind, kPresetNone);
  EXPECT_EQ(slots_.GetABSlot().stored.name, "");
}

// Two threads on one store: every copy must be whole (a name with its own values).
TEST_F(PresetSlotsTest, TwoThreads) {
  constexpr int kRounds = 400;
  // The threads only record a failure here; it is asserted once both have ended.
  std::atomic<bool> torn{false};
  std::thread presets([&] {
    for (int k = 0; k < kRounds; ++k) {
      const std::string name = "P" + std::to_string(k);
      slots_.SetCurrentPreset({kPresetUser, name}, std::vector<double>(kNumParams, k));
      const PresetRef got = slots_.GetCurrentPreset();
      // Only this thread sets the current preset, so any other kind or first letter means a
      // damaged copy.
      if (got.kind != kPresetUser || got.name.empty() || got.name[0] != 'P') torn = true;
      slots_.IsPresetModified();
    }
  });
  std::thread ab([&] {
    for (int k = 0; k < kRounds; ++k) {
      const std::string name = "S" + std::to_string(k);
      // The value repeats the number in the name, and the rename adds an "r": a whole copy in
      // round 7 is "S7r" with the value 7.
      slots_.SetABSlot({k % 2 == 0, {kPresetUser, name, {{0, static_cast<double>(k)}}}});
      slots_.RenameABSlotRef({kPresetUser, name}, {kPresetUser, name + "r"});
      const ABSlot slot = slots_.GetABSlot();
      // The size is tested first, because the name check reads values[0].
      if (slot.stored.values.size() != 1 ||
          slot.stored.name !=
              "S" + std::to_string(static_cast<int>(slot.stored.values[0].value)) + "r")
        torn = true;
      // Overlaps with SetCurrentPreset on the other thread; the result itself does not matter.
      slots_.GetCurrentPreset();
    }
  });
  presets.join();
  ab.join();
  EXPECT_FALSE(torn);
  // The last round stands: "P399".
  EXPECT_EQ(slots_.GetCurrentPreset().name, "P" + std::to_string(kRounds - 1));
}

}  // namespace
}  // namespace kestin
