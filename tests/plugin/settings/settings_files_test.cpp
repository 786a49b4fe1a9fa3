/*
 * Checks how display and analyzer settings pass between text files, their structs and the view
 * state. Two tables feed literal file contents to the parsers; the folder tests then write into a
 * scratch folder and compare both the bytes on disk and what a read gives back. Missing files and
 * malformed lines yield defaults, not errors, and an empty folder name turns reading and writing
 * off. One test changes the working directory and another an environment variable; both are shared
 * by the whole process, so the old value is put back before the test ends.
 */
#include "plugin/settings/settings_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/settings/view_state.h"
#include "tests/support/scratch_folder.h"

namespace kestin {
namespace {

using Names = std::vector<std::string>;

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The arguments follow the order of the lines in display.txt. Braces refuse to narrow an int
// variable to uint8_t, hence the casts.
DisplaySettings Flags(int showAllRanges, int notes, int panelTop, int panelMini) {
  return {static_cast<uint8_t>(showAllRanges), static_cast<uint8_t>(notes),
          static_cast<uint8_t>(panelTop), static_cast<uint8_t>(panelMini)};
}

TEST(SettingsFiles, DisplayReader) {
  struct Case {
    std::string content;
    DisplaySettings flags;
  };
  // A flag turns on only when a line is exactly the key, '=' and '1', with a carriage return
  // allowed before the line feed. So notes=11 and a trailing space both leave it off, and a bad
  // line does not stop the lines after it from being read. The NUL case passes its length, 12,
  // because the string would otherwise end at the NUL and look like a valid last line.
  const Case cases[] = {
      {"", Flags(0, 0, 0, 0)},
      {"notes=1\nnotes=0\n", Flags(0, 1, 0, 0)},  // once true, stays true
      {"notes = 1\n", Flags(0, 0, 0, 0)},
      {"Notes=1\n", Flags(0, 0, 0, 0)},
      {"notes=1\r\n", Flags(0, 1, 0, 0)},
      {"notes=1 \n", Flags(0, 0, 0, 0)},
      {"notes=11\n", Flags(0, 0, 0, 0)},
      {"notes=1", Flags(0, 1, 0, 0)},  // no final line feed
      {"showAllRanges=1\nnotes=1\npanelTop=1\npanelMini=1\n", Flags(1, 1, 1, 1)},
      {"panelMini=1\npanelTop=1\n", Flags(0, 0, 1, 1)},
      {"showAllRanges=0\nnotes=0\npanelTop=0\npanelMini=0\n", Flags(0, 0, 0, 0)},
      {std::string("panelTop=1\0\n", 12), Flags(0, 0, 0, 0)},
      {"garbage\n\n\xFF\xFE\npanelTop=1\n", Flags(0, 0, 1, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDisplaySettings(c.content), c.flags) << c.content;
}

TEST(SettingsFiles, AnalyzerReader) {
  struct Case {
    std::string content;
    AnalyzerSettings expected;
  };
  const AnalyzerSettings d;  // speed 2, tilt 2, range 1, pre 1, post 1, sidechain 1, hold 0
  // Each case changes only the field it names, so the comparison also demands that the other
  // fields keep their defaults.
  auto with = [&](auto change) {
    AnalyzerSettings s = d;
    change(s);
    return s;
  };
  // Only the character right after the first '=' counts. Numbers must lie in range, speed 0 to 3,
  // tilt 0 to 4 and range 0 to 2, or the line is ignored; a flag is on for '1' and off for another
  // character, so pre=x gives 0. The last valid line wins: speed=1 then speed=3 gives 3, but
  // speed=1 then speed=9 stays 1. This differs from the display parser, where a later 0 cannot
  // undo a 1.
  const Case cases[] = {
      {"", d},
      {"speed=9\n", d},
      {"speed=3\n", with([](AnalyzerSettings& s) { s.speed = 3; })},
      {"speed=0\n", with([](AnalyzerSettings& s) { s.speed = 0; })},
      {"speed=/\n", d},  // below '0'
      {"tilt=4\n", with([](AnalyzerSettings& s) { s.tilt = 4; })},
      {"tilt=5\n", d},
      {"range=2x\n", with([](AnalyzerSettings& s) { s.range = 2; })},  // first character only
      {"range=3\n", d},
      {"pre=0\n", with([](AnalyzerSettings& s) { s.pre = 0; })},
      {"pre=x\n", with([](AnalyzerSettings& s) { s.pre = 0; })},
      {"post=10\n", with([](AnalyzerSettings& s) { s.post = 1; })},
      {"peakHold=1\n", with([](AnalyzerSettings& s) { s.peakHold = 1; })},
      {"sidechain=\n", d},  // nothing after '='
      {"sidechain\n", d},
      {"Speed=3\n", d},  // keys are case-sensitive
      {"speed =3\n", d},
      {"speed==3\n", d},  // the value is the character after the first '='
      {"speed=1\nspeed=3\n", with([](AnalyzerSettings& s) { s.speed = 3; })},
      {"speed=1\nspeed=9\n", with([](AnalyzerSettings& s) { s.speed = 1; })},
      {"tilt=0\r\nrange=0\r\n", with([](AnalyzerSettings& s) { s.tilt = s.range = 0; })},
      {"speed=\xC2\n", d},
      {"freeze=1\n", d},  // never read from the file
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAnalyzerSettings(c.content), c.expected) << c.content;
}

TEST(SettingsFiles, ExactBytesWritten) {
  test::ScratchFolder folder;
  WriteAnalyzerSettings(folder.utf8(), AnalyzerSettings{});
  EXPECT_EQ(Text(folder.Get("analyzer.txt")),
            "speed=2\ntilt=2\nrange=1\npre=1\npost=1\nsidechain=1\npeakHold=0\n");
  AnalyzerSettings other{3, 0, 2, 0, 1, 0, 1, 1};  // freeze is not stored
  WriteAnalyzerSettings(folder.utf8(), other);
  EXPECT_EQ(Text(folder.Get("analyzer.txt")),
            "speed=3\ntilt=0\nrange=2\npre=0\npost=1\nsidechain=0\npeakHold=1\n");
  // The file has no freeze line, so a read leaves freeze at its default of 0; the expected value
  // has to be brought in line before comparing.
  other.freeze = 0;
  EXPECT_EQ(ReadAnalyzerSettings(folder.utf8()), other);

  WriteDisplaySettings(folder.utf8(), Flags(1, 0, 1, 0));
  EXPECT_EQ(Text(folder.Get("display.txt")), "showAllRanges=1\nnotes=0\npanelTop=1\npanelMini=0\n");
  EXPECT_EQ(ReadDisplaySettings(folder.utf8()), Flags(1, 0, 1, 0));
  WriteDisplaySettings(folder.utf8(), Flags(0, 1, 0, 1));
  EXPECT_EQ(Text(folder.Get("display.txt")), "showAllRanges=0\nnotes=1\npanelTop=0\npanelMini=1\n");
  EXPECT_EQ(folder.Tree(), (Names{"analyzer.txt", "display.txt"}));  // no temporary files
}

TEST(SettingsFiles, MissingFolderIsCreated) {
  test::ScratchFolder folder;
  const std::string settings = Utf8FromPath(folder.At("Kestin EQ \xC3\xA9"));
  // Reading comes first, while the folder does not exist yet, and must give defaults. The write
  // then has to create the folder, whose name holds a two-byte UTF-8 character.
  EXPECT_EQ(ReadDisplaySettings(settings), Flags(0, 0, 0, 0));
  EXPECT_EQ(ReadAnalyzerSettings(settings), AnalyzerSettings{});
  WriteDisplaySettings(settings, Flags(0, 1, 0, 0));
  EXPECT_EQ(ReadDisplaySettings(settings), Flags(0, 1, 0, 0));
}

TEST(SettingsFiles, EmptyFolderDisablesBoth) {
  test::ScratchFolder folder;
  const std::filesystem::path before = std::filesystem::current_path();
  // With the scratch folder as working directory, a bare "display.txt" would resolve to the
  // planted file. The checks below are EXPECT, not ASSERT, so a failed one still reaches the line
  // that restores the directory.
  std::filesystem::current_path(folder.path());
  folder.PutText("display.txt", "notes=1\n");  // a relative path would find these
  folder.PutText("analyzer.txt", "speed=0\n");
  EXPECT_EQ(ReadDisplaySettings(""), Flags(0, 0, 0, 0));
  EXPECT_EQ(ReadAnalyzerSettings(""), AnalyzerSettings{});
  WriteDisplaySettings("", Flags(1, 1, 1, 1));
  WriteAnalyzerSettings("", AnalyzerSettings{});
  EXPECT_FALSE(WriteDisplayFlag("", DisplayFlag::kNotes, false));
  std::filesystem::current_path(before);
  EXPECT_EQ(folder.Tree(), (Names{"analyzer.txt", "display.txt"}));
  // Had the empty name been joined into a relative path, display.txt would now hold four lines and
  // analyzer.txt would say speed=2.
  EXPECT_EQ(Text(folder.Get("display.txt")), "notes=1\n");
  EXPECT_EQ(Text(folder.Get("analyzer.txt")), "speed=0\n");
}

TEST(SettingsFiles, DisplayFlagReadCompareWrite) {
  test::ScratchFolder folder;
  // Another instance wrote notes=1 in its own way: toggling Notes on leaves the file alone.
  const std::string foreign = "notes=1\r\nsomething else\n";
  folder.PutText("display.txt", foreign);
  // The result tells whether a file was written. The flag is compared with the parsed value, not
  // with the file's text, so a foreign layout that already means notes=1 survives.
  EXPECT_FALSE(WriteDisplayFlag(folder.utf8(), DisplayFlag::kNotes, true));
  EXPECT_EQ(Text(folder.Get("display.txt")), foreign);
  // Another flag changes only itself; the others stay as the file held them.
  EXPECT_TRUE(WriteDisplayFlag(folder.utf8(), DisplayFlag::kPanelTop, true));
  // A real change rewrites the whole file in the fixed four-line form, which drops the carriage
  // return and the unknown line.
  EXPECT_EQ(Text(folder.Get("display.txt")), "showAllRanges=0\nnotes=1\npanelTop=1\npanelMini=0\n");
  EXPECT_TRUE(WriteDisplayFlag(folder.utf8(), DisplayFlag::kNotes, false));
  EXPECT_EQ(ReadDisplaySettings(folder.utf8()), Flags(0, 0, 1, 0));
  EXPECT_FALSE(WriteDisplayFlag(folder.utf8(), DisplayFlag::kShowAllRanges, false));
  EXPECT_TRUE(WriteDisplayFlag(folder.utf8(), DisplayFlag::kPanelMini, true));
  EXPECT_TRUE(WriteDisplayFlag(folder.utf8(), DisplayFlag::kShowAllRanges, true));
  EXPECT_EQ(ReadDisplaySettings(folder.utf8()), Flags(1, 0, 1, 1));
  // No file yet: turning a flag on writes one, turning it off writes nothing.
  test::ScratchFolder empty;
  // A missing file reads as all flags off, so asking for off is no change and must not create one.
  EXPECT_FALSE(WriteDisplayFlag(empty.utf8(), DisplayFlag::kNotes, false));
  EXPECT_TRUE(empty.Tree().empty());
  EXPECT_TRUE(WriteDisplayFlag(empty.utf8(), DisplayFlag::kNotes, true));
  EXPECT_EQ(ReadDisplaySettings(empty.utf8()), Flags(0, 1, 0, 0));
}

TEST(SettingsFiles, FailedWriteKeepsWhatIsThere) {
  test::ScratchFolder folder;
  // A folder of that name makes the write fail on every platform, without relying on file
  // permissions.
  folder.PutText("display.txt/inside", "x");  // a folder where the file should be
  WriteDisplaySettings(folder.utf8(), Flags(1, 1, 1, 1));
  EXPECT_EQ(folder.Tree(), (Names{"display.txt", "display.txt/inside"}));
  EXPECT_EQ(ReadDisplaySettings(folder.utf8()), Flags(0, 0, 0, 0));
}

TEST(ViewState, DefaultsAndAnalyzerWord) {
  ViewState view;
  EXPECT_EQ(view.frequencyWarp.load(), 0.0);
  EXPECT_EQ(view.dbRange.load(), 12.0);
  EXPECT_FALSE(view.notes || view.showAllRanges || view.panelTop || view.panelMini);
  EXPECT_EQ(view.GetAnalyzer(), AnalyzerSettings{});
  // Tilt 4 and freeze 1 are non-zero in the second and last bytes, so a wrong byte order shows in
  // the shifts below.
  const AnalyzerSettings changed{0, 4, 2, 0, 0, 1, 1, 1};
  view.SetAnalyzer(changed);
  EXPECT_EQ(view.GetAnalyzer(), changed);
  // Byte 0 of the word is speed, byte 7 freeze.
  EXPECT_EQ(AnalyzerWord(changed) & 0xFF, 0u);
  EXPECT_EQ((AnalyzerWord(changed) >> 8) & 0xFF, 4u);
  EXPECT_EQ(AnalyzerWord(changed) >> 56, 1u);
  // All eight settings share one atomic word, so a reader gets one consistent set, never half of
  // an update. Being lock-free, the load cannot make a thread wait for another.
  static_assert(decltype(view.analyzer)::is_always_lock_free);
}

}  // namespace
}  // namespace kestin

namespace kestin {
namespace {

TEST(SettingsFiles, SettingsFolderOfPresetFolder) {
  // Kept as an optional because an unset variable and an empty one behave differently here, and
  // the restore at the end must bring back the right one.
  const std::optional<std::string> saved = test::GetEnvironment("KESTIN_PRESET_DIR");
  const std::string presets = Utf8FromPath(PathFromUtf8("home") / "Kestin EQ" / "Presets");
  test::SetEnvironment("KESTIN_PRESET_DIR", std::nullopt);
  // Without the variable, settings live in the parent of the preset folder. Once it is set, the
  // preset folder itself is used.
  EXPECT_EQ(SettingsFolderOf(presets), Utf8FromPath(PathFromUtf8("home") / "Kestin EQ"));
  EXPECT_EQ(SettingsFolderOf(""), "");
  test::SetEnvironment("KESTIN_PRESET_DIR", std::string("my/Pr\xC3\xA9sets"));
  EXPECT_EQ(SettingsFolderOf("my/Pr\xC3\xA9sets"), "my/Pr\xC3\xA9sets");
  EXPECT_EQ(SettingsFolderOf(""), "");
  test::SetEnvironment("KESTIN_PRESET_DIR", std::string());
  EXPECT_EQ(SettingsFolderOf(presets), presets);  // exists, though empty
  test::SetEnvironment("KESTIN_PRESET_DIR", saved);
}

}  // namespace
}  // namespace kestin
