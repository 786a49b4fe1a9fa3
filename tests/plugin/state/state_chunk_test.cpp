/*
 * Checks the state format: a 12-byte header with tag, version and body length, then sub-chunks
 * that each have a 4-byte tag and a 4-byte length. Chunks built by hand test the reader and the
 * writer separately before the round trips join them. A bad frame or a bad PARM rejects the whole
 * chunk and leaves the outputs alone, while a bad optional sub-chunk only falls back to defaults.
 * The writer omits optional parts that carry nothing but defaults and cleans values on the way
 * out, so some inputs come back changed.
 */
#include "plugin/state/state_chunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/plugin/chunk_bytes.h"

namespace kestin {
namespace {

using test::ChunkBytes;
using test::StateChunkOf;
using test::ValueList;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

ChunkBytes Parm(const std::vector<std::pair<uint32_t, double>>& entries) {
  return ChunkBytes().Sub("PARM", ValueList(entries));
}

// Builds only the ABSL payload, without tag or length: live side, preset kind, name length, name,
// value list. The list is raw bytes so that a test can pass a malformed one.
ChunkBytes Abs(uint32_t bLive, uint32_t kind, std::string_view name, const ChunkBytes& list) {
  ChunkBytes p;
  p.U32(bLive).U32(kind).U32(static_cast<uint32_t>(name.size())).Text(name).Raw(list.bytes);
  return p;
}

// Receives everything the reader can give. The fields start away from their defaults, so a test
// can tell an output left alone from one reset to its default.
struct Outputs {
  ParamValueList values{{7, 1.5}};
  ViewRecord view{1, 2, 0.5, 20, 1, 1, 1, 1};
  PresetRef preset{kPresetUser, "Old"};
  AnalyzerSettings analyzer{0, 0, 0, 0, 0, 0, 1, 1};
  std::optional<ABSlot> slot = ABSlot{true, {kPresetFactory, "Telephone", {{3, 1}}}};

  int64_t Read(const std::vector<uint8_t>& bytes) {
    return ReadStateChunk(bytes.data(), bytes.size(), &values, &view, &preset, &analyzer, &slot);
  }
};

TEST(StateChunk, RejectedChunksChangeNothing) {
  // PARM must occur exactly once. Two well-formed ones are refused, unlike VIEW, where a later one
  // replaces the earlier.
  ChunkBytes twoParm = Parm({});
  twoParm.Raw(Parm({{1, 1}}).bytes);
  ChunkBytes badLength;  // count 1 but no room for the entry
  badLength.Sub("PARM", ChunkBytes().U32(1).U32(0));
  // Count 2 needs 4 + 24 = 28 bytes, but the payload has 16.
  ChunkBytes wrongCount;
  wrongCount.Sub("PARM", ChunkBytes().U32(2).U32(0).F64(1));
  // 4 + 12 x 0x40000001 wraps to 16 in 32-bit arithmetic: the count must agree exactly.
  ChunkBytes overflow;
  overflow.Sub("PARM", ChunkBytes().U32(0x40000001u).U32(0).F64(1));
  ChunkBytes pastBody = Parm({});
  // The header promises 44 bytes and only 4 follow before the body ends.
  pastBody.Text("VIEW").U32(44).U32(0);
  ChunkBytes stray = Parm({});
  stray.U32(0);
  ChunkBytes stray1 = Parm({});
  stray1.Text("V");
  ChunkBytes stray7 = Parm({});
  // Seven bytes, one short of a sub-chunk header, so the tag is complete but its length cannot be
  // read.
  stray7.Text("VIEW").Text("abc");
  ChunkBytes noParm;
  noParm.Sub("VIEW", ChunkBytes().U32(800).U32(600));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t> good = StateChunkOf(Parm({{0, 1}})).bytes;
  auto with = [&](size_t offset, uint8_t byte) {
    std::vector<uint8_t> b = good;
    b[offset] = byte;
    return b;
  };
  std::vector<uint8_t> longBody = good;
  // The body is 8 + 4 + 12 = 24 bytes, so this claims 25 without a carry into the next byte.
  longBody[8] += 1;  // body length one past the data
  // Each case breaks one rule. In the NaN case the first entry is good, which shows that values
  // are not handed out before the whole list has passed.
  const Case cases[] = {
      {"empty", {}},
      {"11 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
      {"tag", with(3, 'X')},
      {"version 0", with(4, 0)},
      {"version 2", with(4, 2)},
      {"body past the data", longBody},
      {"body length 0", StateChunkOf(ChunkBytes()).bytes},
      {"no PARM", StateChunkOf(noParm).bytes},
      {"two PARM", StateChunkOf(twoParm).bytes},
      {"PARM length not 4 + 12n", StateChunkOf(badLength).bytes},
      {"PARM count disagrees", StateChunkOf(wrongCount).bytes},
      {"PARM count overflow", StateChunkOf(overflow).bytes},
      {"sub-chunk past the body", StateChunkOf(pastBody).bytes},
      {"4 stray bytes", StateChunkOf(stray).bytes},
      {"1 stray byte", StateChunkOf(stray1).bytes},
      {"7 stray bytes", StateChunkOf(stray7).bytes},
      {"NaN in PARM", StateChunkOf(Parm({{0, 1}, {1, kNaN}})).bytes},
      {"infinity in PARM", StateChunkOf(Parm({{0, -kInf}})).bytes},
  };
  for (const Case& c : cases) {
    Outputs out;
    const Outputs before = out;
    // All five outputs are compared, because a caller may keep using its current state after a
    // failed load.
    EXPECT_EQ(out.Read(c.bytes), -1) << c.what;
    EXPECT_EQ(out.values, before.values) << c.what;
    EXPECT_EQ(out.view, before.view) << c.what;
    EXPECT_EQ(out.preset, before.preset) << c.what;
    EXPECT_EQ(out.analyzer, before.analyzer) << c.what;
    EXPECT_EQ(out.slot, before.slot) << c.what;
  }
  EXPECT_EQ(ReadStateChunk(nullptr, 100, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST(StateChunk, ValueListCountMustAgreeExactly) {
  ParamValueList list{{9, 9}};
  const ChunkBytes overflow = ChunkBytes().U32(0x40000001u).U32(0).F64(1);
  EXPECT_FALSE(ReadValueList(overflow.bytes.data(), overflow.size(), list));
  const ChunkBytes huge = ChunkBytes().U32(0xFFFFFFFFu);
  EXPECT_FALSE(ReadValueList(huge.bytes.data(), huge.size(), list));
  const ChunkBytes tooShort = ChunkBytes().U32(0).Text("abc");
  // Passes 3 as the size although the buffer is longer, so the count itself does not fit.
  EXPECT_FALSE(ReadValueList(tooShort.bytes.data(), 3, list));
  EXPECT_EQ(list, (ParamValueList{{9, 9}}));
  // The list reader checks form, not meaning: an index far beyond the parameter table is accepted
  // and kept.
  const ChunkBytes two = ValueList({{4294967295u, -1}, {2, 0.25}});
  EXPECT_TRUE(ReadValueList(two.bytes.data(), two.size(), list));
  EXPECT_EQ(list, (ParamValueList{{4294967295u, -1}, {2, 0.25}}));
}

TEST(StateChunk, AcceptedChunksAndWhatTheyGive) {
  Outputs out;
  // Only PARM with count 0: accepted with an empty list and every default.
  EXPECT_EQ(out.Read(StateChunkOf(Parm({})).bytes), 12 + 8 + 4);
  // An accepted chunk decides every output. What it does not mention goes back to default or empty
  // and does not keep its earlier value, as the non-default start of out shows.
  EXPECT_TRUE(out.values.empty());
  EXPECT_EQ(out.view, ViewRecord{});
  EXPECT_EQ(out.preset, PresetRef{});
  EXPECT_EQ(out.analyzer, AnalyzerSettings{});
  EXPECT_FALSE(out.slot.has_value());

  // Bytes after the body are not read; any order of sub-chunks; unknown tags skipped.
  ChunkBytes body;
  body.Sub("ZZZZ", ChunkBytes().Text("whatever"));
  body.Sub("PRST", ChunkBytes().U32(kPresetUser).Text("Drums/Kick"));
  body.Raw(Parm({{5, 1}, {5, 0}, {300, 2}}).bytes);
  body.Sub("ZERO", ChunkBytes());
  ChunkBytes chunk = StateChunkOf(body);
  // Measured before the trailing text is added, since the result covers the header and body only.
  const int64_t expected = static_cast<int64_t>(chunk.size());
  chunk.Text("trailing");
  EXPECT_EQ(out.Read(chunk.bytes), expected);
  // The repeated index 5 and the unknown index 300 come through in order; the reader neither
  // merges nor filters entries.
  EXPECT_EQ(out.values, (ParamValueList{{5, 1}, {5, 0}, {300, 2}}));
  EXPECT_EQ(out.preset, (PresetRef{kPresetUser, "Drums/Kick"}));
}

TEST(StateChunk, OptionalSubChunksFallBackFieldByField) {
  struct Case {
    const char* what;
    ChunkBytes extra;
    ViewRecord view;
    AnalyzerSettings analyzer;
    PresetRef preset;
    bool slot;
  };
  const ViewRecord dv;
  const AnalyzerSettings da;
  // Builds the full 44-byte VIEW payload, which carries the range twice: as an integer at offset
  // 16 and as a double at offset 32. The last flag comes after the double, so shorter payloads
  // lack both.
  auto view44 = [](double warp, uint32_t intRange, double realRange) {
    ChunkBytes p;
    p.U32(1000).U32(700).F64(warp).U32(intRange).U32(1).U32(0).U32(1).F64(realRange).U32(1);
    return ChunkBytes().Sub("VIEW", p);
  };
  // The second VIEW has only a size. The expected record has default warp and range, so it
  // replaces the first record whole and is not merged into it.
  ChunkBytes twoViews = view44(0.5, 20, 20);
  twoViews.Sub("VIEW", ChunkBytes().U32(5).U32(6));
  const ChunkBytes goodList = ValueList({{1, 1}});
  // VIEW is read as far as its length allows, and what is absent takes its default. When the real
  // range is present it decides alone: 40 is out of range and gives 12, not the integer 18 beside
  // it. In ANLZ each number falls back by itself, while the flags come from the low four bits:
  // 0x1A sets bits 1 and 3, so post and peakHold are on and the higher bit is ignored. ABSL is all
  // or nothing, so one NaN drops the slot.
  const Case cases[] = {
      {"VIEW of 8",
       ChunkBytes().Sub("VIEW", ChunkBytes().U32(800).U32(0)),
       {800, 0},
       da,
       {},
       false},
      {"VIEW of 4 ignored", ChunkBytes().Sub("VIEW", ChunkBytes().U32(800)), dv, da, {}, false},
      {"VIEW of 24 uses the integer range",
       ChunkBytes().Sub("VIEW", ChunkBytes().U32(9).U32(8).F64(-0.25).U32(18).U32(7)),
       {9, 8, -0.25, 18, 1, 0, 0, 0},
       da,
       {},
       false},
      {"VIEW integer range 40",
       ChunkBytes().Sub("VIEW", ChunkBytes().U32(0).U32(0).F64(0).U32(40).U32(0)),
       dv,
       da,
       {},
       false},
      {"VIEW real 40 beside integer 18",
       view44(0.5, 18, 40),
       {1000, 700, 0.5, 12, 1, 0, 1, 1},
       da,
       {},
       false},
      {"VIEW real NaN", view44(0.5, 18, kNaN), {1000, 700, 0.5, 12, 1, 0, 1, 1}, da, {}, false},
      {"VIEW warp 3.5", view44(3.5, 18, 7), {1000, 700, 1, 7, 1, 0, 1, 1}, da, {}, false},
      {"VIEW warp NaN", view44(kNaN, 18, 7), {1000, 700, 0, 7, 1, 0, 1, 1}, da, {}, false},
      {"VIEW warp -inf", view44(-kInf, 18, 7), {1000, 700, 0, 7, 1, 0, 1, 1}, da, {}, false},
      {"later VIEW replaces", twoViews, {5, 6}, da, {}, false},
      {"ANLZ out of range",
       ChunkBytes().Sub("ANLZ", ChunkBytes().U32(7).U32(5).U32(3).U32(0xFFFFFFF0u)),
       dv,
       {2, 2, 1, 0, 0, 0, 0, 0},
       {},
       false},
      {"ANLZ in range",
       ChunkBytes().Sub("ANLZ", ChunkBytes().U32(3).U32(4).U32(0).U32(0x1A)),
       dv,
       {3, 4, 0, 0, 1, 0, 1, 0},
       {},
       false},
      {"ANLZ of 15 ignored",
       ChunkBytes().Sub("ANLZ", ChunkBytes().U32(3).U32(4).U32(0).Text("abc")),
       dv,
       da,
       {},
       false},
      {"PRST kind 0", ChunkBytes().Sub("PRST", ChunkBytes().U32(0).Text("X")), dv, da, {}, false},
      {"PRST kind 3", ChunkBytes().Sub("PRST", ChunkBytes().U32(3).Text("X")), dv, da, {}, false},
      {"PRST of 3", ChunkBytes().Sub("PRST", ChunkBytes().Text("abc")), dv, da, {}, false},
      {"PRST factory",
       ChunkBytes().Sub("PRST", ChunkBytes().U32(1).Text("Telephone")),
       dv,
       da,
       {kPresetFactory, "Telephone"},
       false},
      {"ABSL valid", ChunkBytes().Sub("ABSL", Abs(7, 2, "A/B", goodList)), dv, da, {}, true},
      {"ABSL NaN",
       ChunkBytes().Sub("ABSL", Abs(1, 2, "A", ValueList({{1, kNaN}}))),
       dv,
       da,
       {},
       false},
      {"ABSL kind 3", ChunkBytes().Sub("ABSL", Abs(1, 3, "A", goodList)), dv, da, {}, false},
      {"ABSL of 11",
       ChunkBytes().Sub("ABSL", ChunkBytes().U32(1).U32(1).Text("abc")),
       dv,
       da,
       {},
       false},
      {"ABSL name past payload",
       ChunkBytes().Sub("ABSL", ChunkBytes().U32(1).U32(1).U32(100).Raw(goodList.bytes)),
       dv,
       da,
       {},
       false},
      {"ABSL list length wrong",
       ChunkBytes().Sub("ABSL", Abs(1, 1, "A", ChunkBytes().Raw(goodList.bytes).Text("x"))),
       dv,
       da,
       {},
       false},
  };
  for (const Case& c : cases) {
    ChunkBytes body = Parm({{0, 2}});
    body.Raw(c.extra.bytes);
    Outputs out;
    // A damaged optional part must not shorten the result or disturb the values, so the full
    // length is expected in every case.
    EXPECT_EQ(out.Read(StateChunkOf(body).bytes), static_cast<int64_t>(12 + body.size())) << c.what;
    EXPECT_EQ(out.view, c.view) << c.what;
    EXPECT_EQ(out.analyzer, c.analyzer) << c.what;
    EXPECT_EQ(out.preset, c.preset) << c.what;
    EXPECT_EQ(out.slot.has_value(), c.slot) << c.what;
    EXPECT_EQ(out.values, (ParamValueList{{0, 2}})) << c.what;
  }
  Outputs out;
  ChunkBytes body = Parm({});
  body.Sub("ABSL", Abs(7, 2, "Drums/Kick", ValueList({{1, 1}, {3, -2}})));
  ASSERT_GT(out.Read(StateChunkOf(body).bytes), 0);
  ASSERT_TRUE(out.slot.has_value());
  // The live-side word 7 reads as true: any non-zero value counts. The slash is an ordinary part
  // of the name.
  EXPECT_EQ(*out.slot, (ABSlot{true, {kPresetUser, "Drums/Kick", {{1, 1}, {3, -2}}}}));
}

// Tags of the sub-chunks a writer emitted, in order (walked here, not by the reader).
std::string TagsOf(const std::vector<uint8_t>& chunk) {
  std::string tags;
  // Skips the tag, version and body length.
  size_t pos = 12;
  while (pos + 8 <= chunk.size()) {
    if (!tags.empty()) tags += ' ';
    tags.append(reinterpret_cast<const char*>(&chunk[pos]), 4);
    // The length is stored low byte first. The top byte is widened to unsigned before the shift,
    // because a promoted int could be shifted into its sign bit.
    const uint32_t length = chunk[pos + 4] | chunk[pos + 5] << 8 | chunk[pos + 6] << 16 |
                            static_cast<uint32_t>(chunk[pos + 7]) << 24;
    pos += 8 + length;
  }
  return tags;
}

TEST(StateChunk, WriterOmitsDefaultSubChunks) {
  const ParamValueList values{{0, 1}, {1, 0}};
  // Empty on purpose: ABSL is written whenever a slot is passed, even if the slot holds nothing.
  const ABSlot slot{false, {kPresetNone, "", {}}};
  struct Case {
    const char* what;
    ViewRecord view;
    PresetRef preset;
    AnalyzerSettings analyzer;
    bool withSlot;
    const char* tags;
  };
  AnalyzerSettings frozen;
  frozen.freeze = 1;
  AnalyzerSettings nonZeroFlag;
  // The default for pre is on, and 5 also means on. The writer has to compare the flags as on or
  // off, not as bytes, to see that nothing changed.
  nonZeroFlag.pre = 5;
  AnalyzerSettings peakHold;
  peakHold.peakHold = 1;
  AnalyzerSettings fast;
  fast.speed = 3;
  // Values are cleaned before they are compared with the defaults, so a range of 40 becomes 12,
  // NaN becomes the default, and a width without a height counts as no size. None of these is
  // worth a VIEW. The last case fixes the order of the sub-chunks.
  const Case cases[] = {
      {"all defaults", {}, {}, {}, false, "PARM"},
      {"all defaults with A/B", {}, {}, {}, true, "PARM ABSL"},
      {"range 40 counts as 12", {0, 0, 0, 40}, {}, {}, false, "PARM"},
      {"NaN range and warp", {0, 0, kNaN, kNaN}, {}, {}, false, "PARM"},
      {"width without height", {800, 0}, {}, {}, false, "PARM"},
      {"size", {800, 600}, {}, {}, false, "PARM VIEW"},
      {"warp", {0, 0, 0.1}, {}, {}, false, "PARM VIEW"},
      {"range 6", {0, 0, 0, 6}, {}, {}, false, "PARM VIEW"},
      {"panelMini", {0, 0, 0, 12, 0, 0, 0, 1}, {}, {}, false, "PARM VIEW"},
      {"freeze is never stored", {}, {}, frozen, false, "PARM"},
      {"a non-zero flag byte is on", {}, {}, nonZeroFlag, false, "PARM"},
      {"peak hold", {}, {}, peakHold, false, "PARM ANLZ"},
      {"speed", {}, {}, fast, false, "PARM ANLZ"},
      {"preset", {}, {kPresetFactory, "De-Mud"}, {}, false, "PARM PRST"},
      {"everything",
       {1, 1, 0, 12, 1},
       {kPresetUser, "x"},
       peakHold,
       true,
       "PARM PRST ABSL VIEW ANLZ"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> chunk =
        WriteStateChunk(values, c.view, c.preset, c.analyzer, c.withSlot ? &slot : nullptr);
    EXPECT_EQ(TagsOf(chunk), c.tags) << c.what;
  }
}

TEST(StateChunk, WriterBytesAsLaidOut) {
  const ParamValueList values{{0, -1.5}, {229, 150}};
  const ViewRecord view{1200, 800, 3.5, 17.5, 1, 0, 1, 0};
  const PresetRef preset{kPresetUser, "Drums/Kick"};
  AnalyzerSettings analyzer;
  analyzer.speed = 0;
  analyzer.pre = 0;
  // Any non-zero byte must be written as a single flag bit, so 9 may not spill into other bits.
  analyzer.peakHold = 9;
  analyzer.freeze = 1;
  const ABSlot slot{true, {kPresetFactory, "Air", {{4, 50}}}};

  ChunkBytes body = Parm({{0, -1.5}, {229, 150}});
  body.Sub("PRST", ChunkBytes().U32(2).Text("Drums/Kick"));
  body.Sub("ABSL", Abs(1, 1, "Air", ValueList({{4, 50}})));
  // Warp 3.5 is limited to 1.0. The range 17.5 is written twice, rounded to 18 in the integer
  // field and exact in the double.
  body.Sub("VIEW",
           ChunkBytes().U32(1200).U32(800).F64(1.0).U32(18).U32(1).U32(0).U32(1).F64(17.5).U32(0));
  // Flag bits from the lowest up are pre, post, sidechain and peakHold: 0, 1, 1, 1 gives 0b1110.
  // Freeze has no bit here.
  body.Sub("ANLZ", ChunkBytes().U32(0).U32(2).U32(1).U32(0b1110));
  EXPECT_EQ(WriteStateChunk(values, view, preset, analyzer, &slot), StateChunkOf(body).bytes);
}

// Writes, reads back, compares each part, then writes what was read and expects identical bytes.
// It suits only views that are already within range, because the writer would change others. A
// failed ASSERT leaves just this helper, so the caller's next round trip still runs.
void ExpectRoundTrip(const ParamValueList& values, const ViewRecord& view, const PresetRef& preset,
                     const AnalyzerSettings& analyzer, const std::optional<ABSlot>& slot) {
  const std::vector<uint8_t> chunk =
      WriteStateChunk(values, view, preset, analyzer, slot ? &*slot : nullptr);
  Outputs out;
  ASSERT_EQ(out.Read(chunk), static_cast<int64_t>(chunk.size()));
  EXPECT_EQ(out.values, values);
  EXPECT_EQ(out.view, view);
  EXPECT_EQ(out.preset, preset);
  AnalyzerSettings expected = analyzer;
  // The one analyzer field that does not survive, as it is not stored.
  expected.freeze = 0;
  EXPECT_EQ(out.analyzer, expected);
  EXPECT_EQ(out.slot, slot);
  EXPECT_EQ(WriteStateChunk(out.values, out.view, out.preset, out.analyzer,
                            out.slot ? &*out.slot : nullptr),
            chunk);
}

TEST(StateChunk, WriteThenReadRoundTripsByteForByte) {
  ParamValueList full;
  for (uint32_t i = 0; i < 230; ++i) full.push_back({i, i * 0.37 - 20});
  ParamValueList abValues = full;
  // Gives the slot 229 entries, so the two lists in one chunk differ in length and cannot be mixed
  // up unnoticed.
  abValues.erase(abValues.begin() + 2);
  const AnalyzerSettings analyzer{1, 4, 2, 0, 1, 0, 1, 1};
  ExpectRoundTrip({}, {}, {}, {}, std::nullopt);
  ExpectRoundTrip(full, ViewRecord{1920, 1080, -0.75, 24, 1, 1, 1, 1},
                  PresetRef{kPresetUser, "Drums/Kick 2"}, analyzer,
                  ABSlot{true, {kPresetUser, "Other", abValues}});
  // Repeated and unknown indices must keep their order and count. The slot is default but present,
  // and must come back as present, not as missing.
  ExpectRoundTrip({{2, 1}, {2, 0}, {4000000000u, 5}}, ViewRecord{0, 0, 0.3, 12},
                  PresetRef{kPresetFactory, "Default"}, {}, ABSlot{});
}

TEST(StateChunk, RoundTripNormalisesTheView) {
  // The height of 0 discards the width, warp 3.5 becomes 1, range 40 becomes 12 and the flag 3
  // becomes 1. Dropping the width is the writer's doing: the reader, given 800 and 0, keeps both.
  const ViewRecord written{640, 0, 3.5, 40, 3, 0, 0, 0};
  const std::vector<uint8_t> chunk = WriteStateChunk({}, written, {}, {}, nullptr);
  Outputs out;
  ASSERT_GT(out.Read(chunk), 0);
  EXPECT_EQ(out.view, (ViewRecord{0, 0, 1, 12, 1, 0, 0, 0}));
}

TEST(StateChunk, ClampWarp) {
  // Finite values are limited to -1 to 1. Infinity gives 0, the neutral warp, and not the nearest
  // limit, so it is treated like NaN.
  const std::pair<double, double> cases[] = {{0.25, 0.25}, {-1, -1},  {3.5, 1},
                                             {-2, -1},     {kNaN, 0}, {kInf, 0}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ClampWarp(in), out) << in;
}

}  // namespace
}  // namespace kestin
