/*
 * Checks the file helpers by running them inside a scratch folder and reading the result back.
 * Each test that touches the disk makes its own ScratchFolder, so names such as "taken" or "free"
 * start out unused. Contents are compared through Get, and Tree compares the complete listing, so
 * a stray leftover fails a test just as wrong bytes do.
 */
#include "plugin/presets/whole_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace kestin {
namespace {

using Names = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

TEST(WholeFile, SplitLines) {
  struct Case {
    std::string text;
    Names lines;
  };
  // A line break ends a line instead of separating two, so "a\n" gives one line and "\n" gives one
  // empty line.
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\r\n", {"a\r"}},  // one carriage return per line
      {"\r", {""}},
      {"a\n\nb\n\n", {"a", "", "b", ""}},
      {"x\rmid\n", {"x\rmid"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(WholeFile, ReadLimits) {
  test::ScratchFolder folder;
  EXPECT_TRUE(ReadWholeFile(folder.At("missing")).empty());
  EXPECT_TRUE(ReadLines(folder.At("missing")).empty());
  folder.PutText("lines.txt", "one\r\ntwo\nthree");
  EXPECT_EQ(ReadLines(folder.At("lines.txt")), (Names{"one", "two", "three"}));
  // A file of exactly the limit is still read whole. Parentheses matter here: braces would ask for
  // a two-element list.
  const Bytes exact(kMaxWholeFileBytes, 7);
  folder.Put("exact", exact);
  EXPECT_EQ(ReadWholeFile(folder.At("exact")), exact);
  // Reading stops soon after the limit: never a whole oversized file.
  folder.Put("big", Bytes(2 * kMaxWholeFileBytes, 7));
  const size_t got = ReadWholeFile(folder.At("big")).size();
  // An oversized file shows itself by a size above the limit, so a caller has to compare sizes; an
  // empty result can mean a missing file.
  EXPECT_GT(got, kMaxWholeFileBytes);
  EXPECT_LE(got, kMaxWholeFileBytes + 4096);
}

TEST(WholeFile, WriteAndReplace) {
  test::ScratchFolder folder;
  const Bytes first = {1, 2, 3}, second = {9};
  EXPECT_TRUE(WriteWholeFile(folder.At("plain"), first));
  EXPECT_TRUE(WriteWholeFile(folder.At("plain"), second));
  // The second content is shorter, so bytes left from the first would show.
  EXPECT_EQ(folder.Get("plain"), second);
  EXPECT_FALSE(WriteWholeFile(folder.At("no/such/folder/file"), first));

  EXPECT_TRUE(ReplaceWholeFile(folder.At("r\xC3\xA9place"), first));
  EXPECT_TRUE(ReplaceWholeFile(folder.At("r\xC3\xA9place"), second));
  EXPECT_EQ(folder.Get("r\xC3\xA9place"), second);
  EXPECT_TRUE(ReplaceWholeFile(folder.At("empty"), {}));
  EXPECT_TRUE(folder.Get("empty").empty());
  // Failures leave nothing behind: no folder to write into, a folder in the target's place.
  EXPECT_FALSE(ReplaceWholeFile(folder.At("no/such/file"), first));
  folder.PutText("dir/keep", "k");
  EXPECT_FALSE(ReplaceWholeFile(folder.At("dir"), first));
  EXPECT_EQ(folder.Tree(), (Names{"dir", "dir/keep", "empty", "plain", "r\xC3\xA9place"}));
}

TEST(WholeFile, PublishAndMoveNeverReplace) {
  test::ScratchFolder folder;
  const Bytes old = {1}, fresh = {2};
  folder.Put("taken", old);
  bool exists = false;
  EXPECT_FALSE(PublishNewFile(folder.At("taken"), fresh, &exists));
  EXPECT_TRUE(exists);
  EXPECT_TRUE(PublishNewFile(folder.At("free"), fresh, &exists));
  EXPECT_FALSE(exists);
  EXPECT_EQ(folder.Get("free"), fresh);

  EXPECT_FALSE(MoveFileNoReplace(folder.At("free"), folder.At("taken"), &exists));
  EXPECT_TRUE(exists);
  // The flag is still true from the call before, so the move must write false itself: a missing
  // source is a failure, but not a taken name.
  EXPECT_FALSE(MoveFileNoReplace(folder.At("missing"), folder.At("other"), &exists));
  EXPECT_FALSE(exists);
  EXPECT_TRUE(MoveFileNoReplace(folder.At("free"), folder.At("moved"), &exists));
  EXPECT_EQ(folder.Get("taken"), old);
  EXPECT_EQ(folder.Get("moved"), fresh);
  EXPECT_EQ(folder.Tree(), (Names{"moved", "taken"}));
}

TEST(WholeFile, CaseChange) {
  test::ScratchFolder folder;
  folder.Put("Kick", {1});
  // Where the file system ignores case, the new spelling already names the same file, so a plain
  // test for an existing target would refuse this rename.
  EXPECT_TRUE(MoveFileChangingCase(folder.At("Kick"), folder.At("kick")));
  EXPECT_EQ(folder.Tree(), (Names{"kick"}));
  EXPECT_EQ(folder.Get("kick"), (Bytes{1}));
#ifndef _WIN32
  // Another file under the new spelling: refused, both kept.
  folder.Put("KICK", {2});
  EXPECT_FALSE(MoveFileChangingCase(folder.At("kick"), folder.At("KICK")));
  EXPECT_EQ(folder.Tree(), (Names{"KICK", "kick"}));
#endif
}

TEST(WholeFile, EnsureFolder) {
  test::ScratchFolder folder;
  EnsureFolder(Utf8FromPath(folder.At("a/b/\xC3\xA7")));
  EnsureFolder("");
  EnsureFolder(Utf8FromPath(folder.At("a")));  // already there
  // Missing parents are created too, and the empty path adds nothing.
  EXPECT_EQ(folder.Tree(), (Names{"a", "a/b", "a/b/\xC3\xA7"}));
}

}  // namespace
}  // namespace kestin
