// A fresh instance: configuration, parameters, presets, folders, the first block.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/presets/factory_presets.h"
#include "tests/plugin/kestin_eq_fixture.h"

namespace kestin::test {
namespace {

TEST_F(KestinEQTest, FreshInstanceReportsItsConfiguration) {
  KestinEQ& eq = Eq();
  // 5 global parameters, 16 bands of 14, and Gain Scale at the end: 5 + 224 + 1 = 230. Gain Scale
  // sits after the bands, so band indices start at 5.
  EXPECT_EQ(eq.NumParams(), 230);
  EXPECT_EQ(eq.NumPresets(), 13);
  EXPECT_EQ(eq.NumFilledPresets(), 13);
  EXPECT_EQ(eq.GetLatency(), 0);
  EXPECT_EQ(eq.GetEditorState().width, 1280);
  EXPECT_EQ(eq.GetEditorState().height, 720);
  const framework::PluginConfig& c = eq.Config();
  EXPECT_EQ(c.pluginName, "Kestin EQ");
  EXPECT_EQ(c.makerName, "Quenlow");
  EXPECT_EQ(c.versionNumber, 0x00010000u);
  EXPECT_EQ(c.pluginCode, 0x4B734551u);
  EXPECT_EQ(c.makerCode, 0x514E4C57u);
  EXPECT_EQ(c.minEditorWidth, 800);
  EXPECT_EQ(c.minEditorHeight, 450);
  EXPECT_EQ(c.maxEditorWidth, 16384);
  EXPECT_TRUE(c.hostResize);
  ASSERT_EQ(eq.ChannelIOConfigs().size(), 1u);
  EXPECT_EQ(eq.NumInputChannels(), 4);
  EXPECT_EQ(eq.NumOutputChannels(), 2);
  for (int i = 0; i < kNumFactoryPresets; ++i)
    EXPECT_EQ(eq.PresetName(i), FactoryPresets()[static_cast<size_t>(i)].name);
}

TEST_F(KestinEQTest, ParametersFollowTheTable) {
  KestinEQ& eq = Eq();
  // The parameter objects are built from the table, and this loop compares each of them with its
  // row. A fresh instance has its values at the defaults, and booleans count as stepped just like
  // enumerations.
  for (int i = 0; i < kNumParams; ++i) {
    const ParamDef& def = ParamDefs()[static_cast<size_t>(i)];
    const framework::Param& p = eq.GetParam(i);
    EXPECT_EQ(p.Name(), def.name) << i;
    EXPECT_EQ(p.Default(), def.defaultValue) << i;
    EXPECT_EQ(p.Value(), def.defaultValue) << i;
    EXPECT_EQ(p.Min(), def.minimum) << i;
    EXPECT_EQ(p.Max(), def.maximum) << i;
    EXPECT_EQ(p.Label(), "") << i;
    EXPECT_EQ(p.Stepped(), def.kind != ParamKind::kContinuous) << i;
  }
  EXPECT_EQ(eq.GetParam(5).Name(), "Band 1 Active");
  // Band indices are 5 + 14 * band + offset, counted from zero: 5 + 14 * 15 + 13 = 228 for the
  // last band's last parameter.
  EXPECT_EQ(eq.GetParam(228).Name(), "Band 16 Sidechain");
  EXPECT_EQ(eq.GetParam(229).Name(), "Gain Scale");
  EXPECT_EQ(eq.GetParam(kParamBypass).Type(), framework::ParamType::kBool);
  EXPECT_EQ(eq.GetParam(kParamPhaseMode).DisplayText(1.0), "Natural Phase");
  // Host positions by the shapes.
  const int freq = BandParamIndex(0, kBandFrequency);
  // On an exponential range the midpoint is the geometric mean of the ends: sqrt(15 * 30000) =
  // 670.82 for frequency, sqrt(0.025 * 40) = 1 for Q, sqrt(1 * 100) = 10 for ratio. Gain is
  // linear, so its midpoint is exactly 0.
  EXPECT_NEAR(eq.GetParam(freq).FromNormalized(0.5), 670.82, 0.01);
  EXPECT_NEAR(eq.GetParam(BandParamIndex(0, kBandQ)).FromNormalized(0.5), 1.0, 1e-12);
  EXPECT_NEAR(eq.GetParam(BandParamIndex(0, kBandRatio)).FromNormalized(0.5), 10.0, 1e-12);
  EXPECT_EQ(eq.GetParam(BandParamIndex(0, kBandGain)).FromNormalized(0.5), 0.0);
  EXPECT_EQ(eq.GetParam(BandParamIndex(0, kBandSlope)).DisplayText(1.0), "12 dB/oct");
  EXPECT_EQ(eq.GetParam(BandParamIndex(3, kBandRatio)).DisplayText(100.0), "\xE2\x88\x9E:1");
}

TEST_F(KestinEQTest, FirstBlockRebuildsTheSnapshot) {
  KestinEQ& eq = Eq();
  // The change counter starts one ahead of the value last seen by the audio side. That difference
  // makes the first block rebuild its parameters without any edit having been announced.
  EXPECT_EQ(eq.paramChangeCounter.load(), 1);
  EXPECT_EQ(eq.paramChangeSeen, 0);
  host.Setup(48000.0, 256);
  // Set does not raise the counter, so 6.0 can reach the engine only through the rebuild that the
  // initial difference causes.
  eq.GetParam(kParamOutputGain).Set(6.0);  // stored without a notification
  host.Process(64);
  EXPECT_EQ(eq.engine.params.outputGainDb, 6.0);
  EXPECT_EQ(eq.blocksSinceRebuild, 0);
  EXPECT_EQ(eq.blockCounter.load(), 1);
}

TEST_F(KestinEQTest, IdleTicksAndBlocksBeforeAnySetUpUseTheDefaults) {
  KestinEQ& eq = Eq();
  host.TickIdle(20);
  EXPECT_EQ(eq.GetLatency(), 0);
  EXPECT_EQ(eq.GetSampleRate(), framework::PluginBase::kDefaultSampleRate);
  host.Fill(0, 0.25, 1000);
  // Two blocks for 1000 frames mean a default maximum of at least 500 and less than 1000. The last
  // sample, checked below, comes from the second block.
  host.Process(1000);  // split at the default maximum block
  EXPECT_EQ(eq.blockCounter.load(), 2);
  EXPECT_TRUE(std::isfinite(host.out[0][999]));
}

TEST_F(KestinEQTest, CurrentPresetAndABSlotStartAtDefault) {
  KestinEQ& eq = Eq();
  const PresetRef current = eq.presetSlots.GetCurrentPreset();
  EXPECT_EQ(current.kind, kPresetFactory);
  EXPECT_EQ(current.name, "Default");
  const ABSlot slot = eq.presetSlots.GetABSlot();
  EXPECT_FALSE(slot.bLive);
  EXPECT_EQ(slot.stored.kind, kPresetFactory);
  EXPECT_EQ(slot.stored.name, "Default");
  // The stored side starts as a mere reference to "Default", with no values of its own. Code that
  // reads the slot has to cope with an empty list.
  EXPECT_TRUE(slot.stored.values.empty());
  EXPECT_FALSE(eq.presetSlots.IsPresetModified());
}

TEST_F(KestinEQTest, PresetFolderIsCreated) {
  EXPECT_TRUE(std::filesystem::is_directory(presetFolder.Path()));
  // The fixture sets the variable before it builds the plug-in, so presets and settings share this
  // one folder.
  EXPECT_EQ(Eq().viewState.settingsFolder, presetFolder.Utf8());
}

// Settings files next to the presets when the variable names the folder.
TEST(KestinEQSettingsFolder, WithPresetDirTheSettingsAreInThatFolder) {
  TempFolder folder("settings");
  {
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the plug-in is built and reads them.
    std::ofstream(folder.Path() / "display.txt") << "notes=1\npanelMini=1\n";
    std::ofstream(folder.Path() / "analyzer.txt") << "speed=3\ntilt=4\n";
  }
  ScopedEnv env("KESTIN_PRESET_DIR", folder.Utf8().c_str());
  auto plugin = MakeKestinEQ();
  auto& eq = static_cast<KestinEQ&>(*plugin);
  EXPECT_EQ(eq.viewState.settingsFolder, folder.Utf8());
  EXPECT_TRUE(eq.viewState.notes.load());
  EXPECT_TRUE(eq.viewState.panelMini.load());
  // This key is absent from display.txt and stays off, while the two keys beside it are taken
  // over.
  EXPECT_FALSE(eq.viewState.showAllRanges.load());
  EXPECT_EQ(eq.viewState.GetAnalyzer().speed, 3);
  EXPECT_EQ(eq.viewState.GetAnalyzer().tilt, 4);
}

// Without the variable the settings live in the preset folder's parent.
TEST(KestinEQSettingsFolder, WithoutPresetDirTheSettingsAreInTheParent) {
  TempFolder home("home");
  // Clears a value the test run may have inherited, which would otherwise decide the folder and
  // bypass the lookup through HOME.
  ScopedEnv noDir("KESTIN_PRESET_DIR", nullptr);
#ifdef _WIN32
  GTEST_SKIP() << "the Documents folder is the shell's known folder on Windows";
#else
  // HOME has to point to the temporary folder before the plug-in is built, or the test would read
  // and write the real Documents folder.
  ScopedEnv homeVar("HOME", home.Utf8().c_str());
  const std::filesystem::path parent = home.Path() / "Documents" / "Kestin EQ";
  // Only the parent is made here. The Presets folder checked at the end must therefore come from
  // the plug-in.
  std::filesystem::create_directories(parent);
  std::ofstream(parent / "display.txt") << "showAllRanges=1\n";
  auto plugin = MakeKestinEQ();
  auto& eq = static_cast<KestinEQ&>(*plugin);
  // In C++20 this gives a string of char8_t, which doesn't convert to std::string, hence the copy
  // byte by byte.
  const auto text = parent.generic_u8string();
  EXPECT_EQ(eq.viewState.settingsFolder, std::string(text.begin(), text.end()));
  EXPECT_TRUE(eq.viewState.showAllRanges.load());
  EXPECT_TRUE(std::filesystem::is_directory(parent / "Presets"));
#endif
}

}  // namespace
}  // namespace kestin::test
