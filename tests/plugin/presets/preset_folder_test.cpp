/*
 * Checks which relative preset names are accepted, how folder and name become a file path, and
 * which root folder is chosen. Strings are UTF-8 throughout and are converted at the path
 * boundary. The root depends on environment variables, which belong to the whole process, so tests
 * that change them run in a fixture that puts them back.
 */
#include "plugin/presets/preset_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/environment.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestin {
namespace {

TEST(PresetFolder, ValidNames) {
  struct Case {
    // A std::string, because the case with an embedded NUL needs its explicit length.
    std::string name;
    bool valid;
  };
  // The rules apply to each part between slashes: it must not be empty, "." or "..". "..Kick" only
  // begins with dots and passes.
  const Case cases[] = {
      {"Kick", true},
      {"Drums/Kick", true},
      {"Drums/Sub/Kick 2", true},
      {"Kick?", true},  // typed names are sanitised elsewhere
      {"K\xC3\xA4se", true},
      {"..Kick", true},
      {"", false},
      {"/Kick", false},
      {"Drums/", false},
      {"Drums//Kick", false},
      {"./Kick", false},
      {"Drums/../Kick", false},
      {"..", false},
      {"C:Kick", false},
      {"Drums\\Kick", false},
      {std::string("Ki\0ck", 5), false},  // control characters, NUL among them
      {"Kick\n", false},
      {"Kick\x1F", false},
      {"Kick\x7F", false},
      {"Drums/\tKick", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidPresetName(c.name), c.valid) << c.name;
}

// Windows would open a device, or silently drop the trailing dot or blank.
TEST(PresetFolder, WindowsOnlyNames) {
  // Any part of the name can be at fault, in any letter case, and an extension does not help:
  // "aux.txt" still means the device.
  const char* names[] = {"CON",         "con",         "Drums/NUL", "aux.txt", "COM1",
                         "lpt9",        "PRN/Kick",    "NUL .x",    "Kick.",   "Kick ",
                         "Drums./Kick", "Drums /Kick", "CONOUT$"};
#ifdef _WIN32
  const bool expected = false;
#else
  const bool expected = true;
#endif
  for (const char* name : names) EXPECT_EQ(IsValidPresetName(name), expected) << name;
  // Near misses that stay valid everywhere: a port needs exactly one digit from 1 to 9, and
  // "CONSOLE" merely begins like a device.
  for (const char* name : {"COM", "COM10", "CONSOLE", "Console/Kick", "LPT0", "Kick.x"})
    EXPECT_TRUE(IsValidPresetName(name)) << name;
}

TEST(PresetFolder, FilePathJoinsFolderAndName) {
  const std::string folder = "presets-r\xC3\xB6ot";
  const std::filesystem::path path = PresetFilePath(folder, "Drums/K\xC3\xA4se 2");
  EXPECT_EQ(Utf8FromPath(path.filename()), "K\xC3\xA4se 2.kestinpreset");
  EXPECT_EQ(Utf8FromPath(path.parent_path().filename()), "Drums");
  EXPECT_EQ(Utf8FromPath(path.parent_path().parent_path()), folder);
  EXPECT_EQ(path, PathFromUtf8(folder) / "Drums" / PathFromUtf8("K\xC3\xA4se 2.kestinpreset"));
}

class PresetRoot : public ::testing::Test {
 protected:
  static std::optional<std::string> Get(const char* name) { return test::GetEnvironment(name); }
  // nullopt stands for an unset variable, which the tests keep apart from an empty one.
  static void Set(const char* name, const std::optional<std::string>& value) {
    test::SetEnvironment(name, value);
  }
  void SetUp() override {
    savedDir_ = Get("KESTIN_PRESET_DIR");
    savedHome_ = Get("HOME");
  }
  void TearDown() override {
    Set("KESTIN_PRESET_DIR", savedDir_);
    Set("HOME", savedHome_);
  }

  // The preset folder below the Documents folder.
  static void ExpectDocumentsBased(const std::string& root) {
    // On Windows only the last two folders are compared, as the Documents folder depends on the
    // account. Elsewhere the full path is, so HOME must already be /home/tester.
    const std::filesystem::path path = PathFromUtf8(root);
    EXPECT_EQ(Utf8FromPath(path.filename()), "Presets") << root;
    EXPECT_EQ(Utf8FromPath(path.parent_path().filename()), "Kestin EQ") << root;
#ifndef _WIN32
    EXPECT_EQ(root, "/home/tester/Documents/Kestin EQ/Presets");
#endif
  }

  std::optional<std::string> savedDir_, savedHome_;
};

TEST_F(PresetRoot, VariableOrDocuments) {
  Set("HOME", std::string("/home/tester"));
  const std::string exact = "some/where/Pr\xC3\xA9sets";
  Set("KESTIN_PRESET_DIR", exact);
  EXPECT_EQ(PresetRootFolder(), exact);  // used unchanged, no subfolder appended
  // 259 bytes is the longest value accepted; from 260 on the variable is ignored and the Documents
  // folder is used, as for an empty or unset one.
  const std::string longest(259, 'a');
  Set("KESTIN_PRESET_DIR", longest);
  EXPECT_EQ(PresetRootFolder(), longest);

  Set("KESTIN_PRESET_DIR", std::string(260, 'a'));
  ExpectDocumentsBased(PresetRootFolder());
  Set("KESTIN_PRESET_DIR", std::string());
  ExpectDocumentsBased(PresetRootFolder());
  Set("KESTIN_PRESET_DIR", std::nullopt);
  ExpectDocumentsBased(PresetRootFolder());
#ifndef _WIN32
  // KESTIN_PRESET_DIR is still unset from above, so no source for a root remains and the result is
  // empty.
  Set("HOME", std::nullopt);
  EXPECT_EQ(PresetRootFolder(), "");
#endif
}

}  // namespace
}  // namespace kestin
