/*
 * Checks the preset format: a 12-byte header with tag, version and name length, then the name,
 * then a complete state chunk. Expected bytes are assembled by hand, so writer and reader are each
 * held to the layout and not just to each other. The reader returns the bytes it consumed, or -1
 * with its outputs untouched, and takes only the values from the inner chunk. Bypass, index 2, is
 * left out in both directions.
 */
#include "plugin/state/preset_chunk.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/plugin/chunk_bytes.h"

namespace kestin {
namespace {

using test::ChunkBytes;
using test::StateChunkOf;
using test::ValueList;

// Takes the inner chunk as raw bytes, so tests can put in something that is not a state chunk. The
// version defaults to 1, the one the reader accepts.
ChunkBytes PresetChunkOf(std::string_view name, const ChunkBytes& state, uint32_t version = 1) {
  ChunkBytes b;
  b.Text("KSPR").U32(version).U32(static_cast<uint32_t>(name.size())).Text(name);
  return b.Raw(state.bytes);
}

TEST(PresetChunk, ThreeLetterNameAndSevenValues) {
  ParamValueList values;
  for (uint32_t k = 0; k < 7; ++k) values.push_back({5 + k, k * 1.25});
  const std::vector<uint8_t> chunk = WritePresetChunk("Air", values);
  EXPECT_EQ(chunk.size(), 123u);  // 12 + 3 + 12 + 8 + 4 + 84
  std::vector<std::pair<uint32_t, double>> entries;
  for (const ParamValue& v : values) entries.push_back({v.index, v.value});
  EXPECT_EQ(chunk,
            PresetChunkOf("Air", StateChunkOf(ChunkBytes().Sub("PARM", ValueList(entries)))).bytes);
  std::string name;
  ParamValueList read;
  EXPECT_EQ(ReadPresetChunk(chunk.data(), chunk.size(), &name, &read), 123);
  EXPECT_EQ(name, "Air");
  EXPECT_EQ(read, values);
}

TEST(PresetChunk, BypassIsNeverWrittenNorRead) {
  const ParamValueList values{{1, 1}, {2, 1}, {3, 1}, {2, 0}};
  const std::vector<uint8_t> chunk = WritePresetChunk("B", values);
  // Two 12-byte entries remain of the four, because both entries for index 2 are dropped, whatever
  // their value.
  EXPECT_EQ(chunk.size(), 12u + 1 + 12 + 8 + 4 + 24);
  ParamValueList read;
  ASSERT_GT(ReadPresetChunk(chunk.data(), chunk.size(), nullptr, &read), 0);
  EXPECT_EQ(read, (ParamValueList{{1, 1}, {3, 1}}));
  // A chunk written elsewhere with a Bypass entry reads without it.
  const ChunkBytes foreign =
      PresetChunkOf("F", StateChunkOf(ChunkBytes().Sub("PARM", ValueList({{2, 1}, {7, 3}}))));
  // The list still holds the previous result here, so the check also shows that a read replaces
  // the list and does not append to it.
  ASSERT_GT(ReadPresetChunk(foreign.bytes.data(), foreign.size(), nullptr, &read), 0);
  EXPECT_EQ(read, (ParamValueList{{7, 3}}));
}

TEST(PresetChunk, RejectedChunksChangeNothing) {
  const ChunkBytes state = StateChunkOf(ChunkBytes().Sub("PARM", ValueList({{7, 3}})));
  const std::vector<uint8_t> good = PresetChunkOf("Kick", state).bytes;
  // Offsets count from the start of the preset chunk: 0 is the tag, 4 the version and 8 to 11 the
  // name length, low byte first. Setting byte 11 to 0xFF turns length 4 into 0xFF000004.
  auto with = [&](size_t offset, uint8_t byte) {
    std::vector<uint8_t> b = good;
    b[offset] = byte;
    return b;
  };
  // A valid container except for its missing PARM, so this case fails for that reason alone.
  ChunkBytes noParmState = StateChunkOf(ChunkBytes().Sub("VIEW", ChunkBytes().U32(800).U32(600)));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"11 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
      {"magic", with(0, 'X')},
      {"version", with(4, 2)},
      {"name past the data", with(8, 200)},
      {"name length huge", with(11, 0xFF)},
      {"no inner chunk", PresetChunkOf("Kick", ChunkBytes()).bytes},
      {"inner chunk without PARM", PresetChunkOf("Kick", noParmState).bytes},
      {"inner chunk cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"inner chunk is another preset chunk",
       PresetChunkOf("Kick", PresetChunkOf("x", state)).bytes},
  };
  for (const Case& c : cases) {
    // Fresh non-default outputs for each case, so a partial write by the reader would show. A good
    // name before a bad inner chunk must not leak out.
    std::string name = "before";
    ParamValueList values{{1, 2}};
    EXPECT_EQ(ReadPresetChunk(c.bytes.data(), c.bytes.size(), &name, &values), -1) << c.what;
    EXPECT_EQ(name, "before") << c.what;
    EXPECT_EQ(values, (ParamValueList{{1, 2}})) << c.what;
  }
  EXPECT_EQ(ReadPresetChunk(nullptr, 50, nullptr, nullptr), -1);
}

TEST(PresetChunk, ReportsOnlyItsOwnLength) {
  std::vector<uint8_t> chunk = WritePresetChunk("Trail", {{9, 4}});
  const int64_t length = static_cast<int64_t>(chunk.size());
  // The extra bytes begin like another state chunk but are incomplete. The reader must stop at the
  // inner chunk's stated length and leave them to the caller.
  chunk.insert(chunk.end(), {'K', 'S', 'E', 'Q', 1, 2, 3});
  std::string name;
  EXPECT_EQ(ReadPresetChunk(chunk.data(), chunk.size(), &name, nullptr), length);
  EXPECT_EQ(name, "Trail");
  // Any valid state chunk may sit inside; only its values are used.
  ChunkBytes body = ChunkBytes().Sub("PRST", ChunkBytes().U32(2).Text("x"));
  body.Sub("PARM", ValueList({{6, 1}}));
  body.Sub("VIEW", ChunkBytes().U32(800).U32(600));
  const ChunkBytes rich = PresetChunkOf("", StateChunkOf(body));
  ParamValueList values;
  // The name still holds "Trail" from the read above, so an empty preset name must overwrite it.
  EXPECT_EQ(ReadPresetChunk(rich.bytes.data(), rich.size(), &name, &values),
            static_cast<int64_t>(rich.size()));
  EXPECT_EQ(name, "");
  EXPECT_EQ(values, (ParamValueList{{6, 1}}));
}

}  // namespace
}  // namespace kestin
