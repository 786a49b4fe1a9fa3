#include "plugin/presets/user_preset_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/presets/preset_folder.h"
#include "plugin/state/preset_chunk.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/scratch_folder.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kestin {
namespace {

using Names = std::vector<std::string>;

constexpr uint32_t kGain0 = BandParamIndex(0, kBandGain);

std::vector<uint8_t> Chunk(std::string_view name, double gain) {
  return WritePresetChunk(name, {{kGain0, gain}});
}

// The stored name and values of a preset file, as the chunk reader sees them.
struct Stored {
  std::string name;
  ParamValueList values;
  bool ok = false;
};
Stored ReadStored(const std::filesystem::path& file) {
  Stored s;
  const std::vector<uint8_t> bytes = test::ScratchFolder::Bytes(file);
  s.ok = ReadPresetChunk(bytes.data(), bytes.size(), &s.name, &s.values) > 0;
  return s;
}

bool NoTemporaryFiles(const test::ScratchFolder& folder) {
  for (const std::string& name : folder.Tree())
    if (name.ends_with(".part")) return false;
  return true;
}

TEST(UserPresetStore, ListingOrderAndKinds) {
  test::ScratchFolder folder;
  folder.Put("b.kestinpreset", Chunk("b", 1));
  folder.Put("A.KESTINPRESET", Chunk("A", 1));
  folder.PutText("notes.txt", "not a preset");
  folder.Put("Z/x.kestinpreset", Chunk("x", 1));
  folder.Put("m/y.kestinpreset", Chunk("y", 1));
  EXPECT_EQ(ListUserPresets(folder.utf8()), (Names{"A", "b", "m/y", "Z/x"}));
  EXPECT_TRUE(ListUserPresets("").empty());
}

// A file whose extension is in capitals is listed, and every operation on the listed name uses
// the file itself: load, save over it, rename, import, and the next free name.
TEST(UserPresetStore, UpperCaseExtensionUsedUnderItsRealName) {
  test::ScratchFolder folder;
  folder.Put("Sub/A.KESTINPRESET", Chunk("A", 3));
  ASSERT_EQ(ListUserPresets(folder.utf8()), (Names{"Sub/A"}));
  ParamValueList values;
  ASSERT_TRUE(LoadUserPreset(folder.utf8(), "Sub/A", values));
  EXPECT_EQ(values, (ParamValueList{{kGain0, 3}}));
  EXPECT_EQ(UniquePresetName(folder.utf8(), "Sub/A"), "Sub/A (2)");

  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Sub/A", {{kGain0, 4}}));
  EXPECT_EQ(folder.Tree(), (Names{"Sub", "Sub/A.KESTINPRESET"}));  // replaced, not doubled
  EXPECT_EQ(ReadStored(folder.path() / "Sub" / "A.KESTINPRESET").values,
            (ParamValueList{{kGain0, 4}}));

  ParamValueList imported;
  EXPECT_EQ(ImportPresetFile(folder.utf8(), folder.utf8() + "/Sub/A.KESTINPRESET", imported),
            "Sub/A");
  EXPECT_EQ(folder.Tree(), (Names{"Sub", "Sub/A.KESTINPRESET"}));

  EXPECT_EQ(RenameUserPreset(folder.utf8(), "Sub/A", "B"), "Sub/B");
  EXPECT_EQ(ListUserPresets(folder.utf8()), (Names{"Sub/B"}));
  ASSERT_TRUE(LoadUserPreset(folder.utf8(), "Sub/B", values));
  EXPECT_EQ(values, (ParamValueList{{kGain0, 4}}));
}

TEST(UserPresetStore, ListingDepth) {
  test::ScratchFolder folder;
  folder.Put("1/2/3/4/four.kestinpreset", Chunk("four", 1));
  folder.Put("1/2/3/4/5/five.kestinpreset", Chunk("five", 1));
  folder.Put("1/2/three.kestinpreset", Chunk("three", 1));
  EXPECT_EQ(ListUserPresets(folder.utf8()), (Names{"1/2/three", "1/2/3/4/four"}));
}

TEST(UserPresetStore, NameOrder) {
  struct Case {
    std::string a, b;
    bool less;
  };
  const Case cases[] = {
      {"alpha", "Beta", true},
      {"Beta", "alpha", false},
      {"ALPHA", "alpha", false},
      {"alpha", "ALPHA", false},
      {"Mix", "Mix (2)", true},
      {"Mix (2)", "Mix", false},
      {"Zed", "\xC3\x84pfel", true},  // bytes of 128 and above order after ASCII
      {"a_", "A~", true},             // '_' < '~' once both are lower case
      {"[", "a", true},               // '[' < 'a' although '[' > 'A'
  };
  for (const Case& c : cases) EXPECT_EQ(PresetNameLess(c.a, c.b), c.less) << c.a << " " << c.b;
  EXPECT_EQ(AsciiLower("K\xC3\x84SE Mix-2"), "k\xC3\x84se mix-2");
  EXPECT_EQ(FolderPrefix("Drums/Sub/Kick"), "Drums/Sub/");
  EXPECT_EQ(FolderPrefix("Kick"), "");
}

#ifndef _WIN32
TEST(UserPresetStore, LinksToFoldersAreNotFollowed) {
  test::ScratchFolder folder, elsewhere;
  elsewhere.Put("Outside.kestinpreset", Chunk("Outside", 1));
  folder.Put("Real/In.kestinpreset", Chunk("In", 1));
  std::filesystem::create_directory_symlink(elsewhere.path(), folder.At("Linked"));
  // A link back to the folder itself would recurse if it were followed.
  std::filesystem::create_directory_symlink(folder.path(), folder.At("Real/Loop"));
  EXPECT_EQ(ListUserPresets(folder.utf8()), (Names{"Real/In"}));
}
#endif

TEST(UserPresetStore, LargeFileListedButNotLoadable) {
  test::ScratchFolder folder;
  std::vector<uint8_t> big = Chunk("x", 1);
  big.resize(2 * 1048576);  // a valid chunk followed by padding
  folder.Put("x.kestinpreset", big);
  std::vector<uint8_t> justFits = Chunk("y", 2);
  justFits.resize(1048576);
  folder.Put("y.kestinpreset", justFits);
  EXPECT_EQ(ListUserPresets(folder.utf8()), (Names{"x", "y"}));
  ParamValueList values;
  EXPECT_FALSE(LoadUserPreset(folder.utf8(), "x", values));
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(LoadUserPreset(folder.utf8(), "y", values));
  EXPECT_EQ(values, (ParamValueList{{kGain0, 2.0}}));
}

TEST(UserPresetStore, LoadRefuses) {
  test::ScratchFolder folder;
  folder.Put("Good.kestinpreset", Chunk("Good", 3));
  std::vector<uint8_t> cut = Chunk("Cut", 3);
  cut.pop_back();
  folder.Put("Cut.kestinpreset", cut);
  folder.PutText("Text.kestinpreset", "hello");
  std::filesystem::create_directories(folder.At("Folder.kestinpreset"));
  ParamValueList values = {{1, 1.0}};
  for (const char* name : {"Cut", "Text", "Folder", "Missing", "../Good", "", "Good/"})
    EXPECT_FALSE(LoadUserPreset(folder.utf8(), name, values)) << name;
  EXPECT_EQ(values, (ParamValueList{{1, 1.0}}));  // untouched
  EXPECT_FALSE(LoadUserPreset("", "Good", values));
  EXPECT_TRUE(LoadUserPreset(folder.utf8(), "Good", values));
}

TEST(UserPresetStore, SaveIntoMissingSubfolders) {
  test::ScratchFolder folder;
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Drums/Kick", {{kGain0, -3.0}, {kParamBypass, 1.0}}));
  const Stored kick = ReadStored(folder.At("Drums/Kick.kestinpreset"));
  ASSERT_TRUE(kick.ok);
  EXPECT_EQ(kick.name, "Kick");                              // the leaf
  EXPECT_EQ(kick.values, (ParamValueList{{kGain0, -3.0}}));  // no Bypass
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "A/B/C/K\xC3\xA4se", {{kGain0, 1.0}}));
  EXPECT_EQ(ReadStored(folder.At("A/B/C/K\xC3\xA4se.kestinpreset")).name, "K\xC3\xA4se");
  EXPECT_EQ(folder.Tree(), (Names{"A", "A/B", "A/B/C", "A/B/C/K\xC3\xA4se.kestinpreset", "Drums",
                                  "Drums/Kick.kestinpreset"}));
  // Invalid names and an empty folder write nothing.
  for (const char* name : {"", "../Up", "Drums//Kick", "C:Kick", "Drums\\Kick"})
    EXPECT_FALSE(SaveUserPreset(folder.utf8(), name, {})) << name;
  EXPECT_FALSE(SaveUserPreset("", "Kick", {}));
  EXPECT_EQ(folder.Tree().size(), 6u);
}

TEST(UserPresetStore, SaveUsesATemporaryFileOfItsOwn) {
  test::ScratchFolder folder;
  // Another writer's temporary file under the plain ".part" name is neither used nor removed.
  folder.PutText("Mix.kestinpreset.part", "half written by someone else");
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Mix", {{kGain0, 1.0}}));
  EXPECT_EQ(folder.Tree(), (Names{"Mix.kestinpreset", "Mix.kestinpreset.part"}));
  EXPECT_EQ(ReadStored(folder.At("Mix.kestinpreset")).values, (ParamValueList{{kGain0, 1.0}}));
  // A long leaf still leaves room for the temporary file's longer name.
  const std::string longLeaf(220, 'k');
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), longLeaf, {}));
  EXPECT_EQ(ListUserPresets(folder.utf8()), (Names{longLeaf, "Mix"}));
}

TEST(UserPresetStore, SaveAsNames) {
  test::ScratchFolder folder;
  EXPECT_EQ(UniquePresetName(folder.utf8(), "Mix"), "Mix");
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Mix", {}));
  const std::string second = UniquePresetName(folder.utf8(), "Mix");
  EXPECT_EQ(second, "Mix (2)");
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), second, {}));
  EXPECT_EQ(UniquePresetName(folder.utf8(), "Mix"), "Mix (3)");
  EXPECT_EQ(UniquePresetName(folder.utf8(), "Sub/Mix"), "Sub/Mix");
  EXPECT_EQ(ReadStored(folder.At("Mix (2).kestinpreset")).name, "Mix (2)");
}

TEST(UserPresetStore, FailedSaveOntoFolderLeavesEverything) {
  test::ScratchFolder folder;
  // The target's name is held by a folder with a file inside.
  folder.Put("Mix.kestinpreset/inside.txt", {1, 2, 3});
  EXPECT_FALSE(SaveUserPreset(folder.utf8(), "Mix", {{kGain0, 1.0}}));
  EXPECT_EQ(folder.Get("Mix.kestinpreset/inside.txt"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(folder.Tree(), (Names{"Mix.kestinpreset", "Mix.kestinpreset/inside.txt"}));
}

#ifndef _WIN32
TEST(UserPresetStore, FailedSaveIntoReadOnlyFolderKeepsOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
  test::ScratchFolder folder;
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Drums/Kick", {{kGain0, 1.0}}));
  const std::vector<uint8_t> before = folder.Get("Drums/Kick.kestinpreset");
  std::filesystem::permissions(
      folder.At("Drums"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(SaveUserPreset(folder.utf8(), "Drums/Kick", {{kGain0, 2.0}}));
  std::filesystem::permissions(folder.At("Drums"), std::filesystem::perms::owner_all);
  EXPECT_EQ(folder.Get("Drums/Kick.kestinpreset"), before);
  EXPECT_TRUE(NoTemporaryFiles(folder));
}
#endif

// Two writers on one name: every save is whole, the last one stands, nothing is left behind; a
// reader in between only ever sees one writer's complete file.
TEST(UserPresetStore, TwoThreadsSavingOneName) {
  test::ScratchFolder folder;
  constexpr int kSaves = 200;
  // Lists of different lengths, so that a mixed file could not pass as either.
  const ParamValueList lists[2] = {
      {{kGain0, 1.0}},
      {{kGain0, 2.0}, {kParamOutputGain, -1.0}, {kParamWet, 50.0}, {kParamGainScale, 80.0}}};
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Shared", lists[0]));
  std::atomic<int> failedSaves{0}, badReads{0}, done{0};
  // Windows refuses to replace a file while it is open, and a save waits only so long for that.
  // A reader the scheduler stops while it holds the file open can outlast that wait; a save
  // refused then is no fault of the store (the file stays whole, which the reads check). The
  // reader marks its reads (odd while one is open) and counts those held open that long.
  std::atomic<unsigned> readMark{0};
  std::atomic<int> longReads{0}, excusedSaves{0};
  constexpr auto kLongRead = std::chrono::milliseconds(50);
  auto writer = [&](int w) {
    for (int k = 0; k < kSaves; ++k) {
      const int longBefore = longReads.load();
      if (SaveUserPreset(folder.utf8(), "Shared", lists[w])) continue;
#ifdef _WIN32
      // A read still open is let end and be timed first (no test assertion on this thread).
      const unsigned mark = readMark.load();
      const bool ended =
          mark % 2 == 0 || test::WaitUntil([&] { return readMark.load() != mark; }, "");
      if (ended && longReads.load() != longBefore) {
        ++excusedSaves;
        continue;
      }
#else
      (void)longBefore;
#endif
      ++failedSaves;
    }
    ++done;
  };
  std::thread reader([&] {
    while (done.load() < 2) {
      ParamValueList values;
      // Windows may refuse to open a file while it is being replaced; a read that succeeds
      // must still be whole.
      ++readMark;
      const auto start = std::chrono::steady_clock::now();
      const bool read = LoadUserPreset(folder.utf8(), "Shared", values);
      if (std::chrono::steady_clock::now() - start >= kLongRead) ++longReads;
      ++readMark;
      if (read) {
        if (values != lists[0] && values != lists[1]) ++badReads;
      } else {
#ifndef _WIN32
        ++badReads;
#endif
      }
#ifdef _WIN32
      // An open file blocks its replacement there: read now and then, as another instance would.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
#endif
    }
  });
  std::thread a(writer, 0), b(writer, 1);
  a.join();
  b.join();
  reader.join();
  EXPECT_EQ(failedSaves.load(), 0)
      << "besides " << excusedSaves.load() << " refused while a read was held open long";
  EXPECT_EQ(badReads.load(), 0);
  ParamValueList values;
  ASSERT_TRUE(LoadUserPreset(folder.utf8(), "Shared", values));
  EXPECT_TRUE(values == lists[0] || values == lists[1]);
  EXPECT_EQ(folder.Tree(), (Names{"Shared.kestinpreset"}));
}

TEST(UserPresetStore, SanitizeNames) {
  struct Case {
    std::string text, clean;
  };
  const Case cases[] = {
      {"  ..My:Mix*. ", "MyMix"},
      {"...", ""},
      {"", ""},
      {" . . ", ""},
      {"Kick 2", "Kick 2"},
      {"a<b>c:d\"e/f\\g|h?i*j", "abcdefghij"},
      {"Tab\tand\nline\x1F", "Tabandline"},
      {"K\xC3\xA4se\x7F", "K\xC3\xA4se\x7F"},  // 127 and UTF-8 stay
      {"Mid. dle .", "Mid. dle"},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizePresetName(c.text), c.clean) << c.text;
}

// Characters counted in UTF-8 lead bytes.
size_t Characters(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A typed name, however long and in whatever script, is fitted so that it saves, numbered
// variant included, both in the preset folder and in a subfolder whose path leaves little room.
TEST(UserPresetStore, TypedNamesAlwaysFitTheirFolder) {
  test::ScratchFolder folder;
  const std::string deep = Repeat("D", 150) + "/";  // a subfolder with a long name
  folder.PutText(deep + "keep.txt", "x");
  EXPECT_EQ(PresetNameEntryLimit(folder.utf8(), ""), kMaxPresetNameChars);
#ifdef _WIN32
  // Here the whole path's 260 units bind before the cap.
  EXPECT_LT(PresetNameEntryLimit(folder.utf8(), deep), kMaxPresetNameChars);
#endif
  for (const std::string& prefix : {std::string(), deep}) {
    EXPECT_GT(PresetNameEntryLimit(folder.utf8(), prefix), 0) << prefix;
    EXPECT_LE(PresetNameEntryLimit(folder.utf8(), prefix), kMaxPresetNameChars);
    // One, two, three and four UTF-8 bytes (the last is two UTF-16 units).
    for (const char* piece : {"k", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"}) {
      const std::string typed = Repeat(piece, 300);
      const std::string leaf = FitPresetName(SanitizePresetName(typed), folder.utf8(), prefix);
      ASSERT_FALSE(leaf.empty()) << prefix << piece;
      EXPECT_LE(Characters(leaf), static_cast<size_t>(kMaxPresetNameChars));
      EXPECT_EQ(typed.substr(0, leaf.size()), leaf);  // cut at a character boundary
      EXPECT_EQ(leaf.size() % std::string_view(piece).size(), 0u);
      EXPECT_TRUE(SaveUserPreset(folder.utf8(), prefix + leaf, {{kGain0, 1.0}})) << piece;
      EXPECT_TRUE(SaveUserPreset(folder.utf8(), prefix + leaf + " (99999)", {})) << piece;
      ParamValueList values;
      EXPECT_TRUE(LoadUserPreset(folder.utf8(), prefix + leaf, values));
      EXPECT_EQ(values, (ParamValueList{{kGain0, 1.0}}));
    }
  }
  // Without the fit the plain long name fails: the save's temporary file name is too long.
  EXPECT_FALSE(SaveUserPreset(folder.utf8(), Repeat("k", 230), {}));
  EXPECT_EQ(FitPresetName(Repeat("k", 230), folder.utf8(), ""), Repeat("k", kMaxPresetNameChars));
}

TEST(UserPresetStore, FittedNamesEndWithoutSpacesOrDotsAndNoFolderGivesNoRoom) {
  test::ScratchFolder folder;
  const std::string cutAtSpace = Repeat("a", kMaxPresetNameChars - 2) + " .tail";
  EXPECT_EQ(FitPresetName(cutAtSpace, folder.utf8(), ""), Repeat("a", kMaxPresetNameChars - 2));
  EXPECT_EQ(FitPresetName("Short", folder.utf8(), ""), "Short");
  EXPECT_EQ(PresetNameEntryLimit("", ""), 0);
  EXPECT_EQ(FitPresetName("Short", "", ""), "");
}

TEST(UserPresetStore, RenameFitsALongTypedName) {
  test::ScratchFolder folder;
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Drums/Kick", {{kGain0, 2.0}}));
  const std::string renamed =
      RenameUserPreset(folder.utf8(), "Drums/Kick", Repeat("\xC5\x81", 300));
  ASSERT_EQ(renamed, "Drums/" + FitPresetName(Repeat("\xC5\x81", 300), folder.utf8(), "Drums/"));
  ParamValueList values;
  EXPECT_TRUE(LoadUserPreset(folder.utf8(), renamed, values));
  EXPECT_EQ(ReadStored(folder.At(renamed + ".kestinpreset")).name, renamed.substr(6));
}

struct RenameCase {
  const char* what;
  Names before;  // relative names saved first (stored name: leaf, value: their position)
  std::string old, text;
  std::string result;  // empty: refused
  Names after;         // the listing afterwards
};

TEST(UserPresetStore, Rename) {
  const RenameCase cases[] = {
      {"letter case only", {"Drums/Kick"}, "Drums/Kick", "kick", "Drums/kick", {"Drums/kick"}},
      {"taken name gets a number",
       {"Drums/Kick", "Drums/Snare"},
       "Drums/Kick",
       "Snare",
       "Drums/Snare (2)",
       {"Drums/Snare", "Drums/Snare (2)"}},
      {"same name", {"Drums/Kick"}, "Drums/Kick", "Kick", "Drums/Kick", {"Drums/Kick"}},
      {"sanitised", {"Drums/Kick"}, "Drums/Kick", "  ..My:Mix*. ", "Drums/MyMix", {"Drums/MyMix"}},
      {"slashes cannot leave the folder",
       {"Drums/Kick"},
       "Drums/Kick",
       "../Up/x",
       "Drums/Upx",
       {"Drums/Upx"}},
      {"nothing left", {"Drums/Kick"}, "Drums/Kick", "...", "", {"Drums/Kick"}},
      {"missing preset", {"Drums/Kick"}, "Drums/Snare", "Tom", "", {"Drums/Kick"}},
      {"invalid old name", {"Drums/Kick"}, "Drums/../Drums/Kick", "Tom", "", {"Drums/Kick"}},
      {"non-ASCII", {"Kick"}, "Kick", "K\xC3\xA4se", "K\xC3\xA4se", {"K\xC3\xA4se"}},
  };
  for (const RenameCase& c : cases) {
    test::ScratchFolder folder;
    for (size_t i = 0; i < c.before.size(); ++i)
      ASSERT_TRUE(SaveUserPreset(folder.utf8(), c.before[i], {{kGain0, static_cast<double>(i)}}));
    ParamValueList oldValues;
    const bool oldExists = LoadUserPreset(folder.utf8(), c.old, oldValues);
    EXPECT_EQ(RenameUserPreset(folder.utf8(), c.old, c.text), c.result) << c.what;
    EXPECT_EQ(ListUserPresets(folder.utf8()), c.after) << c.what;
    if (!c.result.empty()) {
      // The renamed file holds the old values under its new leaf name.
      const Stored renamed = ReadStored(PresetFilePath(folder.utf8(), c.result));
      EXPECT_TRUE(oldExists);
      EXPECT_EQ(renamed.values, oldValues) << c.what;
      EXPECT_EQ(renamed.name, c.result.substr(FolderPrefix(c.result).size())) << c.what;
    }
    // Every other preset keeps its content.
    for (size_t i = 0; i < c.before.size(); ++i) {
      if (c.before[i] == c.old) continue;
      ParamValueList values;
      EXPECT_TRUE(LoadUserPreset(folder.utf8(), c.before[i], values)) << c.what;
      EXPECT_EQ(values, (ParamValueList{{kGain0, static_cast<double>(i)}})) << c.what;
    }
    EXPECT_TRUE(NoTemporaryFiles(folder)) << c.what;
  }
}

#ifdef _WIN32
TEST(UserPresetStore, RenameRefusesDeviceNames) {
  test::ScratchFolder folder;
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Kick", {}));
  EXPECT_EQ(RenameUserPreset(folder.utf8(), "Kick", "NUL"), "");
  EXPECT_EQ(ListUserPresets(folder.utf8()), (Names{"Kick"}));
}
#else
// Where letter case tells names apart, the case-changed name can be another preset.
TEST(UserPresetStore, CaseOnlyRenameNextToOtherCasing) {
  test::ScratchFolder folder;
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Drums/Kick", {{kGain0, 1.0}}));
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Drums/kick", {{kGain0, 2.0}}));
  EXPECT_EQ(RenameUserPreset(folder.utf8(), "Drums/Kick", "kick"), "Drums/kick (2)");
  EXPECT_EQ(ListUserPresets(folder.utf8()), (Names{"Drums/kick", "Drums/kick (2)"}));
  ParamValueList values;
  ASSERT_TRUE(LoadUserPreset(folder.utf8(), "Drums/kick", values));
  EXPECT_EQ(values, (ParamValueList{{kGain0, 2.0}}));
  ASSERT_TRUE(LoadUserPreset(folder.utf8(), "Drums/kick (2)", values));
  EXPECT_EQ(values, (ParamValueList{{kGain0, 1.0}}));
}
#endif

TEST(UserPresetStore, RenameKeepsAForeignFileUnderTheName) {
  test::ScratchFolder folder;
  ASSERT_TRUE(SaveUserPreset(folder.utf8(), "Kick", {{kGain0, 1.0}}));
  folder.Put("Tom.kestinpreset", Chunk("Tom", 7.0));
  EXPECT_EQ(RenameUserPreset(folder.utf8(), "Kick", "Tom"), "Tom (2)");
  EXPECT_EQ(ReadStored(folder.At("Tom.kestinpreset")).values, (ParamValueList{{kGain0, 7.0}}));
}

TEST(UserPresetStore, Import) {
  struct Case {
    const char* what;
    std::string file;            // dropped from elsewhere (UTF-8 name), unless inStore
    std::vector<uint8_t> bytes;  // its content
    bool inStore;
    std::string result;  // empty: refused
  };
  std::vector<uint8_t> cut = Chunk("Lead", 1.0);
  cut.pop_back();
  std::vector<uint8_t> nan = Chunk("Lead", 1.0);
  std::fill(nan.end() - 8, nan.end(), uint8_t{0xFF});  // the last value becomes a NaN
#ifdef _WIN32
  const std::string deviceResult;  // NUL would name a device
#else
  const std::string deviceResult = "NUL";
#endif
  std::vector<uint8_t> big = Chunk("Big", 1.0);
  big.resize(1048577);
  const Case cases[] = {
      {"from elsewhere", "Lead.KestinPreset", Chunk("Stored name", 4.0), false, "Lead (2)"},
      {"already in the store", "Drums/Kick.kestinpreset", {}, true, "Drums/Kick"},
      {"wrong extension", "Lead.txt", Chunk("Lead", 4.0), false, ""},
      {"no extension", "Lead", Chunk("Lead", 4.0), false, ""},
      {"cut short", "Broken.kestinpreset", cut, false, ""},
      {"a NaN value", "Broken.kestinpreset", nan, false, ""},
      {"too large", "Big.kestinpreset", big, false, ""},
      {"stem sanitised", "..Pad..kestinpreset", Chunk("Pad", 4.0), false, "Pad"},
      {"stem of dots only", "....kestinpreset", Chunk("x", 4.0), false, ""},
      {"stem naming a device once cleaned", "..NUL.kestinpreset", Chunk("x", 4.0), false,
       deviceResult},
      {"non-ASCII stem", "K\xC3\xA4se.kestinpreset", Chunk("x", 4.0), false, "K\xC3\xA4se"},
  };
  for (const Case& c : cases) {
    test::ScratchFolder store, elsewhere;
    ASSERT_TRUE(SaveUserPreset(store.utf8(), "Lead", {{kGain0, 1.0}}));
    ASSERT_TRUE(SaveUserPreset(store.utf8(), "Drums/Kick", {{kGain0, 2.0}}));
    const Names before = store.Tree();
    std::filesystem::path dropped;
    if (c.inStore) {
      dropped = store.At(c.file);
    } else {
      elsewhere.Put(c.file, c.bytes);
      dropped = elsewhere.At(c.file);
    }
    const std::vector<uint8_t> droppedBytes = test::ScratchFolder::Bytes(dropped);
    ParamValueList values = {{1, 1.0}};
    EXPECT_EQ(ImportPresetFile(store.utf8(), Utf8FromPath(dropped), values), c.result) << c.what;
    if (c.result.empty()) {
      EXPECT_EQ(values, (ParamValueList{{1, 1.0}})) << c.what;
      EXPECT_EQ(store.Tree(), before) << c.what;
      continue;
    }
    ParamValueList expected;
    ASSERT_TRUE(LoadPresetFile(dropped, expected));
    EXPECT_EQ(values, expected) << c.what;
    if (c.inStore) {
      EXPECT_EQ(store.Tree(), before) << c.what;  // nothing copied
    } else {
      // A byte-for-byte copy in the folder itself, stored name kept.
      EXPECT_EQ(store.Bytes(PresetFilePath(store.utf8(), c.result)), droppedBytes) << c.what;
      EXPECT_EQ(store.Tree().size(), before.size() + 1) << c.what;
    }
    EXPECT_TRUE(NoTemporaryFiles(store)) << c.what;
  }
}

TEST(UserPresetStore, ImportTwiceAndIntoMissingFolder) {
  test::ScratchFolder elsewhere, parent;
  elsewhere.Put("Lead.kestinpreset", Chunk("Lead", 4.0));
  const std::string store = Utf8FromPath(parent.At("Kestin EQ/Presets"));
  const std::string dropped = Utf8FromPath(elsewhere.At("Lead.kestinpreset"));
  ParamValueList values;
  EXPECT_EQ(ImportPresetFile(store, dropped, values), "Lead");
  EXPECT_EQ(ImportPresetFile(store, dropped, values), "Lead (2)");
  EXPECT_EQ(ListUserPresets(store), (Names{"Lead", "Lead (2)"}));
  EXPECT_EQ(ImportPresetFile("", dropped, values), "");
}

}  // namespace
}  // namespace kestin
