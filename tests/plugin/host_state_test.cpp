// Saving and restoring the host state through the plug-in's state hooks.
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/presets/factory_presets.h"
#include "plugin/state/preset_chunk.h"
#include "plugin/state/state_chunk.h"
#include "tests/plugin/chunk_bytes.h"
#include "tests/plugin/kestin_eq_fixture.h"

namespace kestin::test {
namespace {

class HostStateTest : public KestinEQTest {
 protected:
  // A state that differs from a fresh one in every part the chunk carries.
  void MakeRichState() {
    KestinEQ& eq = Eq();
    host.SetParam(BandParamIndex(3, kBandActive), 1.0);
    host.SetParam(BandParamIndex(3, kBandGain), 4.5);
    host.SetParam(BandParamIndex(3, kBandFrequency), 812.25);
    host.SetParam(kParamBypass, 1.0);
    host.SetParam(kParamWet, 70.0);
    eq.viewState.frequencyWarp.exchange(0.25);
    eq.viewState.dbRange.exchange(24.0);
    eq.viewState.panelTop.exchange(true);
    AnalyzerSettings a;
    a.speed = 3;
    a.peakHold = 1;
    eq.viewState.SetAnalyzer(a);
    eq.SetEditorSize(1500, 900);
    // The slot gets a preset reference and a short value list that differ from the live
    // parameters, so a save that mixed up the two sides would show.
    eq.presetSlots.SetABSlot(
        ABSlot{true, PresetState{kPresetFactory, "Telephone", {{0, -3.0}, {4, 50.0}}}});
    eq.presetSlots.SetCurrentPreset(PresetRef{kPresetFactory, "Air"}, {});
  }
  std::vector<double> Values() {
    std::vector<double> v(kNumParams);
    for (int i = 0; i < kNumParams; ++i) v[i] = host.Value(i);
    return v;
  }
};

TEST_F(HostStateTest, SaveLoadSaveGivesTheSameBytes) {
  MakeRichState();
  const std::vector<uint8_t> first = host.SaveState();
  ASSERT_FALSE(first.empty());
  // Into a fresh instance, then saved again.
  HeadlessHost other(MakeKestinEQ());
  // The return value is the number of bytes consumed. Equality with the whole size shows that the
  // loader read the chunk to its end.
  ASSERT_EQ(other.LoadState(first), static_cast<int64_t>(first.size()));
  EXPECT_EQ(other.SaveState(), first);
  // The host hears of a load once, however many parameters it changed.
  EXPECT_EQ(other.host.valuesChanged, 1);
  auto& eq2 = other.As<KestinEQ>();
  EXPECT_EQ(eq2.GetEditorState().width, 1500);
  EXPECT_EQ(eq2.viewState.dbRange.load(), 24.0);
  EXPECT_TRUE(eq2.viewState.panelTop.load());
  EXPECT_EQ(eq2.viewState.GetAnalyzer().speed, 3);
  EXPECT_EQ(eq2.presetSlots.GetCurrentPreset().name, "Air");
  EXPECT_TRUE(eq2.presetSlots.GetABSlot().bLive);
  EXPECT_EQ(other.Value(kParamBypass), 1.0);
  EXPECT_EQ(other.Value(BandParamIndex(3, kBandFrequency)), 812.25);
}

TEST_F(HostStateTest, SavedStateAppendsToWhatTheChunkHolds) {
  framework::ByteChunk chunk;
  chunk.PutBytes("abc", 3);
  ASSERT_TRUE(Eq().SaveState(chunk));
  ASSERT_GT(chunk.Size(), 3u);
  // The three bytes already in the chunk stay in front, so the state's "KSEQ" tag begins at offset
  // 3. The load below has to start there, and it returns an absolute position, not a length.
  EXPECT_EQ(chunk.Data()[3], 'K');
  // And loads from a start position, returning the position after it.
  EXPECT_EQ(Eq().LoadState(chunk, 3), static_cast<int64_t>(chunk.Size()));
}

TEST_F(HostStateTest, UnparseableDataChangesNothing) {
  MakeRichState();
  const std::vector<uint8_t> good = host.SaveState();
  ASSERT_GT(good.size(), 1u);
  std::vector<uint8_t> truncated = good;
  truncated.resize(good.size() - 1);
  // The cases are no data, too few bytes for a tag, a body one byte shorter than its header says,
  // and a complete header that announces an empty body.
  const std::vector<std::vector<uint8_t>> bad = {
      {}, {1, 2, 3}, truncated, ChunkBytes().Text("KSEQ").U32(1).U32(0).bytes};
  const std::vector<double> before = Values();
  // The counter is compared as well as the values: a load that wrote the old values back and
  // raised the counter would leave the values equal but still count as a change.
  const int changesBefore = Eq().paramChangeCounter.load();
  for (const auto& bytes : bad) {
    EXPECT_EQ(host.LoadState(bytes), -1);
    EXPECT_EQ(Values(), before);
    EXPECT_EQ(Eq().paramChangeCounter.load(), changesBefore);
    EXPECT_EQ(host.SaveState(), good);
  }
  EXPECT_EQ(host.host.valuesChanged, 0);
  framework::ByteChunk chunk;
  chunk.PutBytes(good.data(), good.size());
  EXPECT_EQ(Eq().LoadState(chunk, static_cast<int64_t>(good.size())), -1);  // nothing left
  EXPECT_EQ(Eq().LoadState(chunk, -1), -1);
}

TEST_F(HostStateTest, EveryCutOfAStateIsRefusedWhole) {
  MakeRichState();
  const std::vector<uint8_t> good = host.SaveState();
  HeadlessHost other(MakeKestinEQ());
  const std::vector<uint8_t> fresh = other.SaveState();
  // Lengths 0 and 7 end inside the 12-byte header (tag, version, body length), and later ones end
  // at varying places in the body. One instance takes all the cuts, so anything a refused load
  // left behind would add up and show in the final save.
  for (size_t length = 0; length < good.size(); length += 7) {
    const std::vector<uint8_t> cut(good.begin(),
                                   good.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_EQ(other.LoadState(cut), -1) << length;
  }
  EXPECT_EQ(other.SaveState(), fresh);
  EXPECT_EQ(other.host.valuesChanged, 0);
  // Bytes after a whole chunk are not part of it.
  std::vector<uint8_t> longer = good;
  longer.push_back(0xAB);
  // The header's body length decides where the chunk ends, so the extra byte is neither an error
  // nor included in the returned position.
  EXPECT_EQ(other.LoadState(longer), static_cast<int64_t>(good.size()));
}

TEST_F(HostStateTest, BarePresetChunkChangesOnlyValuesAndTheCurrentPreset) {
  MakeRichState();
  KestinEQ& eq = Eq();
  const ABSlot slot = eq.presetSlots.GetABSlot();
  // The preset carries Bypass as 0 while the instance has it at 1, so the load has to ignore that
  // entry. The name alone makes it the factory preset "Telephone" below, although its single gain
  // value was made up here.
  const std::vector<uint8_t> preset =
      WritePresetChunk("Telephone", {{static_cast<uint32_t>(BandParamIndex(0, kBandGain)), 7.0},
                                     {static_cast<uint32_t>(kParamBypass), 0.0}});
  ASSERT_EQ(host.LoadState(preset), static_cast<int64_t>(preset.size()));
  EXPECT_EQ(host.Value(BandParamIndex(0, kBandGain)), 7.0);
  EXPECT_EQ(host.Value(BandParamIndex(3, kBandGain)), 0.0);  // everything else at its default
  EXPECT_EQ(host.Value(kParamBypass), 1.0);                  // Bypass kept
  EXPECT_EQ(eq.viewState.dbRange.load(), 24.0);
  EXPECT_EQ(eq.viewState.GetAnalyzer().speed, 3);
  EXPECT_EQ(eq.GetEditorState().width, 1500);
  EXPECT_EQ(eq.presetSlots.GetABSlot(), slot);
  EXPECT_EQ(eq.presetSlots.GetCurrentPreset(), (PresetRef{kPresetFactory, "Telephone"}));
  // This name matches no factory preset, so the current preset becomes an empty reference and does
  // not keep "Telephone" from the load before.
  const std::vector<uint8_t> unnamed = WritePresetChunk("My Own", {});
  ASSERT_GT(host.LoadState(unnamed), 0);
  EXPECT_EQ(eq.presetSlots.GetCurrentPreset(), (PresetRef{kPresetNone, ""}));
}

TEST_F(HostStateTest, StateWithoutABSlotStoresTheRestoredValuesAsTheOtherSide) {
  KestinEQ& eq = Eq();
  // The null last argument leaves the A/B slot out of the chunk. The loader then has to fill the
  // slot from the values it has just restored.
  const std::vector<uint8_t> bytes =
      WriteStateChunk({{0, 5.0}, {2, 1.0}}, ViewRecord{}, PresetRef{kPresetFactory, "Air"},
                      AnalyzerSettings{}, nullptr);
  ASSERT_GT(host.LoadState(bytes), 0);
  const ABSlot slot = eq.presetSlots.GetABSlot();
  EXPECT_FALSE(slot.bLive);
  EXPECT_EQ(slot.stored.name, "Air");
  // The sparse list of two entries is stored expanded: 230 parameters less Bypass. Since Bypass
  // has index 2, position 2 of the list holds index 3, and positions from there on run one behind
  // the parameter index.
  ASSERT_EQ(slot.stored.values.size(), 229u);
  EXPECT_EQ(slot.stored.values[0], (ParamValue{0, 5.0}));
  EXPECT_EQ(slot.stored.values[2].index, 3u);  // no Bypass entry
}

struct SizeCase {
  uint32_t width, height;
  int expectedWidth, expectedHeight;
};

TEST_F(HostStateTest, RestoredEditorSizeIsClamped) {
  KestinEQ& eq = Eq();
  // The rows run in order on one instance. 1024x600 in the rows with a zero is the size set by the
  // row before them, not the 1280x720 of a fresh instance, so reordering the rows changes what
  // they expect. The last row needs clamping before any conversion to int: 0xFFFFFFFF turned into
  // -1 would end at the minimum of 800 and not at 16384.
  const SizeCase cases[] = {
      {200, 100, 800, 450}, {70000, 70000, 16384, 16384}, {1024, 600, 1024, 600},
      {0, 700, 1024, 600},  {900, 0, 1024, 600},          {0xFFFFFFFFu, 500, 16384, 500},
  };
  for (const SizeCase& c : cases) {
    ViewRecord view;
    view.editorWidth = c.width;
    view.editorHeight = c.height;
    ASSERT_GT(host.LoadState(WriteStateChunk({}, view, PresetRef{}, AnalyzerSettings{}, nullptr)),
              0);
    EXPECT_EQ(eq.GetEditorState().width, c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(eq.GetEditorState().height, c.expectedHeight) << c.width << "x" << c.height;
  }
  // A state without VIEW puts the view settings back to their defaults.
  eq.viewState.notes.exchange(true);
  ASSERT_GT(
      host.LoadState(WriteStateChunk({}, ViewRecord{}, PresetRef{}, AnalyzerSettings{}, nullptr)),
      0);
  EXPECT_FALSE(eq.viewState.notes.load());
  EXPECT_EQ(eq.viewState.dbRange.load(), 12.0);
}

TEST_F(HostStateTest, EveryFactoryPresetRecallsThroughThePresetSlots) {
  KestinEQ& eq = Eq();
  host.SetParam(kParamBypass, 1.0);
  ASSERT_EQ(eq.NumPresets(), kNumFactoryPresets);
  for (int p = 0; p < kNumFactoryPresets; ++p) {
    const FactoryPreset& preset = FactoryPresets()[static_cast<size_t>(p)];
    host.SetParam(BandParamIndex(15, kBandGain), 13.0);  // something the recall must undo
    // Taken after the stray gain edit, so the difference counts the notices of the recall alone.
    const int notices = host.host.valuesChanged;
    ASSERT_TRUE(eq.RestorePreset(p)) << preset.name;
    EXPECT_EQ(host.host.valuesChanged, notices + 1);
    EXPECT_EQ(eq.presetSlots.GetCurrentPreset(), (PresetRef{kPresetFactory, preset.name}));
    // A preset's list may be sparse. The expanded list has a value for each parameter, so the loop
    // also checks those the preset doesn't mention, such as band 16's gain set to 13 above.
    const std::vector<double> expected = eq.presetSlots.ExpandValues(preset.values);
    for (int i = 0; i < kNumParams; ++i) {
      if (i == kParamBypass) continue;
      EXPECT_EQ(host.Value(i), expected[static_cast<size_t>(i)]) << preset.name << " " << i;
    }
    // Bypass was switched on before the first recall and has to survive each one, whatever the
    // preset's expanded list says.
    EXPECT_EQ(host.Value(kParamBypass), 1.0);
    EXPECT_FALSE(eq.presetSlots.IsPresetModified()) << preset.name;
  }
}

TEST_F(HostStateTest, ApplyParamValuesConstrainsAndNotifiesEveryParameter) {
  KestinEQ& eq = Eq();
  std::vector<double> values(kNumParams);
  for (int i = 0; i < kNumParams; ++i) values[i] = ParamDefs()[static_cast<size_t>(i)].defaultValue;
  // Two inputs the parameters can't hold as they are: a stepped choice between two steps, rounded
  // to 2, and a gain above its maximum, cut to 30.
  values[BandParamIndex(0, kBandSlope)] = 2.4;
  values[kParamOutputGain] = 99.0;
  const int before = eq.paramChangeCounter.load();
  eq.ApplyParamValues(values.data());
  EXPECT_EQ(host.Value(BandParamIndex(0, kBandSlope)), 2.0);
  EXPECT_EQ(host.Value(kParamOutputGain), 30.0);
  // The counter rises by two per parameter, 460 in all, including those whose value did not
  // change.
  EXPECT_EQ(eq.paramChangeCounter.load(), before + 2 * kNumParams);
}

// Some hosts save from a worker thread while the UI thread resizes the editor: every save holds a
// size that was set as a whole, never the width of one resize with the height of another.
TEST_F(HostStateTest, SavesOnAnotherThreadSeeWholeEditorSizes) {
  KestinEQ& eq = Eq();
  constexpr int kResizes = 3000;
  std::atomic<bool> resized{false};
  // Plain ints are enough: the saver thread alone writes them, and the test reads them after the
  // join.
  int saves = 0, torn = 0, unreadable = 0;
  // Every save the saver makes is to find a size from this loop, the first one included: it is
  // set before the saver starts, not raced against the saver's first save.
  eq.SetEditorSize(800, 450);
  std::thread saver([&] {
    // At least a few saves, and on until the resizing is over.
    while (saves < 50 || !resized.load()) {
      const std::vector<uint8_t> bytes = host.SaveState();
      ViewRecord view;
      if (ReadStateChunk(bytes.data(), bytes.size(), nullptr, &view, nullptr, nullptr, nullptr) < 0)
        ++unreadable;
      else if (view.editorWidth - view.editorHeight != 350)
        ++torn;
      ++saves;
    }
  });
  // Width and height grow by the same amount, from 800x450 to 1499x1149. All of these lie within
  // the editor's limits, so clamping can't alter the difference the saver checks.
  for (int k = 0; k < kResizes; ++k) eq.SetEditorSize(800 + k % 700, 450 + k % 700);
  // This has to come before the join, because the saver loops until it sees the flag.
  resized.store(true);
  saver.join();
  EXPECT_EQ(unreadable, 0);
  EXPECT_EQ(torn, 0) << "of " << saves << " saves";
}

}  // namespace
}  // namespace kestin::test
