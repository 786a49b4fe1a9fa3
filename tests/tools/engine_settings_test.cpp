/*
 * Checks that text assignments such as bands[3].q=40 change the engine's Params record only when
 * field, index and value are all acceptable. ApplySetting gets single assignments, first one per
 * fresh record, then several in a row on the same one. LoadSettingsFile reads small files that
 * WriteFile puts in the test temp folder, and DescribeSettingsFields is read back as text whose
 * names are fed to ApplySetting. Refusals are judged by their error text and by the record staying
 * as it was. Each test builds its own Params and error string, so the tests can run in any order.
 */
#include "tools/render/engine_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace kestin::tools {
namespace {

// Field by field: the records have padding, which memcmp would compare too.
void ExpectSameParams(const Params& a, const Params& b, const char* what) {
  // Exact comparison suits the doubles too: both sides hold untouched defaults or the same exactly
  // stored value. A field added to Params needs a line here, or a stray write to it goes
  // unnoticed.
  EXPECT_EQ(a.outputGainDb, b.outputGainDb) << what;
  EXPECT_EQ(a.autoGain, b.autoGain) << what;
  EXPECT_EQ(a.bypass, b.bypass) << what;
  EXPECT_EQ(a.phaseMode, b.phaseMode) << what;
  EXPECT_EQ(a.wetPercent, b.wetPercent) << what;
  EXPECT_EQ(a.gainScalePercent, b.gainScalePercent) << what;
  for (int i = 0; i < kNumBands; ++i) {
    const BandParams &x = a.bands[i], &y = b.bands[i];
    // One combined check per band: a failure names the band but not the field, and the remaining
    // bands are still compared.
    EXPECT_TRUE(x.active == y.active && x.type == y.type && x.frequencyHz == y.frequencyHz &&
                x.gainDb == y.gainDb && x.q == y.q && x.slopeDbPerOct == y.slopeDbPerOct &&
                x.placement == y.placement && x.dynamics == y.dynamics &&
                x.thresholdDb == y.thresholdDb && x.rangeDb == y.rangeDb && x.ratio == y.ratio &&
                x.attackMs == y.attackMs && x.releaseMs == y.releaseMs &&
                x.sidechain == y.sidechain && x.gainScale == y.gainScale)
        << what << ": band " << i;
  }
}

// The ranges a user reads on the plug-in's controls, written out here as the reference.
struct SettingCase {
  const char* assignment;
  bool ok;
  // Matched as a substring, so a row can give just the telling words. Accepted rows leave it empty
  // and it is not looked at.
  const char* errorPart;  // part of the error text when refused
};

TEST(EngineSettings, AcceptsEachFieldAtItsEndsAndRefusesBeyond) {
  // Many rows pair a value on a limit with one just past it: q=0.025 passes and q=0.0249 does not,
  // so the limits are inclusive. type=1.5 lies within 0 to 7 and is refused for its fraction
  // alone. The last row shows that blanks around name and value and a leading plus are allowed.
  const SettingCase cases[] = {
      {"outputGainDb=-30", true, ""},
      {"outputGainDb=30", true, ""},
      {"outputGainDb=30.001", false, "within -30 and 30"},
      {"autoGain=1", true, ""},
      {"autoGain=2", false, "within 0 and 1"},
      {"bypass=0.5", false, "whole number"},
      {"phaseMode=1", true, ""},
      {"phaseMode=2", false, "within 0 and 1"},
      {"wetPercent=100", true, ""},
      {"wetPercent=-0.1", false, "within 0 and 100"},
      {"gainScalePercent=200", true, ""},
      {"gainScalePercent=201", false, "within 0 and 200"},
      {"bands[0].active=1", true, ""},
      {"bands[15].type=7", true, ""},
      {"bands[15].type=8", false, "within 0 and 7"},
      {"bands[3].type=1.5", false, "whole number"},
      {"bands[3].frequencyHz=15", true, ""},
      {"bands[3].frequencyHz=30000", true, ""},
      {"bands[3].frequencyHz=14.99", false, "within 15 and 30000"},
      {"bands[3].gainDb=-30", true, ""},
      {"bands[3].q=0.025", true, ""},
      {"bands[3].q=0.0249", false, "within 0.025 and 40"},
      {"bands[3].q=40", true, ""},
      {"bands[3].slopeDbPerOct=96", true, ""},
      {"bands[3].slopeDbPerOct=6", true, ""},
      {"bands[3].slopeDbPerOct=60", false, "one of 6, 12, 18, 24, 30, 36, 48, 72, 96"},
      {"bands[3].slopeDbPerOct=1", false, "one of"},  // a choice index is not a slope
      {"bands[3].placement=4", true, ""},
      {"bands[3].placement=5", false, "within 0 and 4"},
      {"bands[3].dynamics=1", true, ""},
      {"bands[3].thresholdDb=-60", true, ""},
      {"bands[3].thresholdDb=0.5", false, "within -60 and 0"},
      {"bands[3].rangeDb=30", true, ""},
      {"bands[3].ratio=1", true, ""},
      {"bands[3].ratio=0.99", false, "within 1 and 100"},
      {"bands[3].attackMs=0.1", true, ""},
      {"bands[3].attackMs=0.09", false, "within 0.1 and 500"},
      {"bands[3].releaseMs=5000", true, ""},
      {"bands[3].releaseMs=5001", false, "within 1 and 5000"},
      {"bands[3].sidechain=1", true, ""},
      {"bands[3].sidechain=2", false, "within 0 and 1"},
      {"bands[3].gainScale=1", false, "unknown band field"},  // engine-only, not a setting
      {"bands[16].active=1", false, "band index must be 0 to 15"},
      {"bands[-1].active=1", false, "band index"},
      {"bands[x].active=1", false, "band index"},
      {"bands[1]active=1", false, "band index"},
      {"output=1", false, "unknown field 'output'"},
      {"outputGainDb", false, "expected field=value"},
      {"outputGainDb=", false, "not a number"},
      {"outputGainDb=nan", false, "not a number"},
      {"outputGainDb=inf", false, "not a number"},
      {"outputGainDb=1dB", false, "not a number"},
      {"  outputGainDb = +3 ", true, ""},
  };
  for (const SettingCase& c : cases) {
    Params params;
    // Taken before the call, so that a refused assignment which wrote something first is caught
    // below.
    const Params before = params;
    std::string error;
    EXPECT_EQ(ApplySetting(params, c.assignment, error), c.ok) << c.assignment << ": " << error;
    // Accepted rows are checked by the return value alone; where a value lands is for the next
    // test.
    if (!c.ok) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.assignment << ": " << error;
      ExpectSameParams(params, before, c.assignment);
    }
  }
}

TEST(EngineSettings, StoresIntoTheNamedFieldAndNoOther) {
  Params params;
  std::string error;
  // The assignments pile up on one record and mix whole-record fields with a middle band and the
  // last one, index 15. A refusal ends the test, since the comparison below would then mean
  // little.
  for (const char* assignment :
       {"bands[5].frequencyHz=440", "bands[5].slopeDbPerOct=48", "bands[5].active=1",
        "bands[5].type=4", "wetPercent=25", "bands[15].releaseMs=2500", "bypass=1"})
    ASSERT_TRUE(ApplySetting(params, assignment, error)) << assignment << ": " << error;
  // Starts from the same defaults and sets the same seven fields directly, so a value that strayed
  // into a neighbouring field or band shows as a difference. slopeDbPerOct holds the slope 48
  // itself, not its place in the list of choices.
  Params expected;
  expected.bands[5].frequencyHz = 440.0;
  expected.bands[5].slopeDbPerOct = 48;
  expected.bands[5].active = 1;
  expected.bands[5].type = kTypeHighCut;
  expected.wetPercent = 25.0;
  expected.bands[15].releaseMs = 2500.0;
  expected.bypass = 1;
  ExpectSameParams(params, expected, "after the assignments");
}

// Binary mode keeps \r\n and the mark's bytes as given on every platform. The unnamed stream
// closes at the end of its statement, so the text is written out before the path is returned. A
// file of the same name is overwritten, hence a different name in each test.
std::string WriteFile(const char* name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(EngineSettings, FileMayStartWithAByteOrderMark) {
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows: \xBF would swallow the b and a of bands. Both line endings, a # line and an empty
  // line are covered as well.
  const std::string path = WriteFile("bom.settings",
                                     "\xEF\xBB\xBF"
                                     "bands[0].type=1\r\n# note\n\nbands[0].active=1\n");
  Params params;
  std::string error;
  ASSERT_TRUE(LoadSettingsFile(params, path, error)) << error;
  EXPECT_EQ(params.bands[0].type, kTypeLowShelf);
  EXPECT_EQ(params.bands[0].active, 1);
}

TEST(EngineSettings, ByteOrderMarkOnlyCountsAtTheStart) {
  const std::string path = WriteFile("bom2.settings",
                                     "bypass=1\n\xEF\xBB\xBF"
                                     "autoGain=1\n");
  Params params;
  std::string error;
  EXPECT_FALSE(LoadSettingsFile(params, path, error));
  // Lines count from 1, and the stray mark opens the second.
  EXPECT_NE(error.find(":2: "), std::string::npos) << error;
}

TEST(EngineSettings, FileIsAllOrNothingAndNamesTheLine) {
  // The first line is valid by itself; the second fails because 99 is above 40.
  const std::string path = WriteFile("bad.settings", "outputGainDb=-3\nbands[2].q=99\n");
  Params params;
  std::string error;
  EXPECT_FALSE(LoadSettingsFile(params, path, error));
  EXPECT_EQ(error, path + ":2: q must be within 0.025 and 40");
  // The -3 of the valid first line must not have reached the record, which still holds its
  // default.
  EXPECT_EQ(params.outputGainDb, 0.0);
}

TEST(EngineSettings, FieldListShowsRangesAndNames) {
  const std::string text = DescribeSettingsFields();
  for (const char* part : {"outputGainDb", "-30 to 30 dB", "bands[B].type", "1 Low Shelf", "7 Tilt",
                           "0.025 to 40", "15 to 30000 Hz", "4 Side", "1 External",
                           "6, 12, 18, 24, 30, 36, 48, 72, 96", "0.1 to 500 ms"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Every field the list names is one a settings line accepts.
  size_t at = 0;
  int fields = 0;
  // A field line is known by its two-blank indent, and its name runs to the next blank. Changing
  // that layout in the description breaks this loop.
  while ((at = text.find("\n  ", at)) != std::string::npos) {
    at += 3;
    std::string name = text.substr(at, text.find(' ', at) - at);
    // Character 6 is the B between the brackets, so bands[B].type becomes bands[9].type, a real
    // index.
    if (name.rfind("bands[B]", 0) == 0) name.replace(6, 1, "9");
    Params params;
    std::string error;
    // The result is ignored on purpose: 0 is out of range for some fields, such as frequencyHz,
    // and only an "unknown" error means that the name was not recognised.
    ApplySetting(params, name + "=0", error);
    EXPECT_EQ(error.find("unknown"), std::string::npos) << name << ": " << error;
    ++fields;
  }
  // Six whole-record fields and fourteen per band. Without the count, a list in which no name was
  // found would pass.
  EXPECT_EQ(fields, 6 + 14);
}

}  // namespace
}  // namespace kestin::tools
