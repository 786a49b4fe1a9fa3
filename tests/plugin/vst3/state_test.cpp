// Host state through IBStream: the chunk and its bypass word, restored by a fresh instance from
// streams that deliver it in small pieces, and streams that must be refused with nothing changed.
#include <atomic>
#include <thread>

#include "plugin/params/param_ids.h"
#include "plugin/state/preset_chunk.h"
#include "plugin/state/state_chunk.h"
#include "tests/plugin/vst3/module_fixture.h"
#include "tests/support/bounded_wait.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

std::vector<double> AllValues(host::Vst3Plugin& p) {
  std::vector<double> v;
  for (ParamID id = 0; id < static_cast<ParamID>(kNumParams); ++id)
    v.push_back(p.Controller()->getParamNormalized(id));
  return v;
}

void SetSome(host::Vst3Plugin& p) {
  IEditController* c = p.Controller();
  c->setParamNormalized(kParamOutputGain, 0.6);
  c->setParamNormalized(kFirstBandParam + kBandActive, 1.0);
  c->setParamNormalized(kFirstBandParam + kBandGain, 0.8);
  c->setParamNormalized(kFirstBandParam + kBandFrequency, 0.42);
  c->setParamNormalized(kParamGainScale, 0.3);
}

std::vector<std::uint8_t> Save(host::Vst3Plugin& p) {
  host::ComPtr<host::MemoryStream> s(new host::MemoryStream);
  EXPECT_EQ(p.Component()->getState(s.Get()), kResultOk);
  return s->bytes;
}

tresult Restore(host::Vst3Plugin& p, const std::vector<std::uint8_t>& bytes, int piece) {
  host::ComPtr<host::MemoryStream> s(new host::MemoryStream(bytes));
  s->readPiece = piece;
  return p.Component()->setState(s.Get());
}

std::uint32_t LastWord(const std::vector<std::uint8_t>& b) {
  std::size_t n = b.size();
  return static_cast<std::uint32_t>(b[n - 4]) | static_cast<std::uint32_t>(b[n - 3]) << 8 |
         static_cast<std::uint32_t>(b[n - 2]) << 16 | static_cast<std::uint32_t>(b[n - 1]) << 24;
}

TEST(Vst3ModuleState, ChunkThenBypassWord) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  std::vector<std::uint8_t> off = Save(*p);
  ASSERT_GT(off.size(), 16u);
  EXPECT_EQ(std::string(off.begin(), off.begin() + 4), "KSEQ");
  EXPECT_EQ(LastWord(off), 0u);
  p->Controller()->setParamNormalized(kParamBypass, 1.0);
  std::vector<std::uint8_t> on = Save(*p);
  EXPECT_EQ(LastWord(on), 1u);
  EXPECT_EQ(p->Component()->getState(nullptr), kInvalidArgument);
}

TEST(Vst3ModuleState, FreshInstanceRestoresFromSmallPieces) {
  auto module = test::LoadKestinModule();
  auto a = test::NewInstance(module);
  ASSERT_TRUE(a);
  SetSome(*a);
  const std::vector<std::uint8_t> saved = Save(*a);
  const std::vector<double> expected = AllValues(*a);
  for (int piece : {128, 7, 1}) {
    auto b = test::NewInstance(module);
    ASSERT_TRUE(b);
    ASSERT_EQ(Restore(*b, saved, piece), kResultOk) << piece;
    EXPECT_EQ(AllValues(*b), expected) << piece;
    // The host hears of the restore from the next tick.
    EXPECT_TRUE(test::IdleUntil(*b, [&] { return b->Context().paramValueRestarts > 0; }));
    EXPECT_EQ(b->Context().paramValueRestarts, 1) << piece;
    // Saving right after loading gives the same state.
    EXPECT_EQ(Save(*b), saved) << piece;
  }
}

TEST(Vst3ModuleState, BadStreamsChangeNothing) {
  auto module = test::LoadKestinModule();
  auto a = test::NewInstance(module);
  ASSERT_TRUE(a);
  SetSome(*a);
  const std::vector<std::uint8_t> saved = Save(*a);

  auto b = test::NewInstance(module);
  ASSERT_TRUE(b);
  b->Controller()->setParamNormalized(kParamOutputGain, 0.1);
  const std::vector<double> before = AllValues(*b);
  const std::vector<std::uint8_t> bBefore = Save(*b);

  // The chunk without its last byte, with or without a word after it.
  std::vector<std::uint8_t> shortChunk(saved.begin(), saved.end() - 5);
  std::vector<std::uint8_t> shortChunkWord = shortChunk;
  shortChunkWord.insert(shortChunkWord.end(), {0, 0, 0, 0});
  std::vector<std::uint8_t> halfWord(saved.begin(), saved.end() - 2);
  std::vector<std::uint8_t> truncated(saved.begin(),
                                      saved.begin() + static_cast<long>(saved.size() / 2));
  std::vector<std::uint8_t> garbage(300, 0x5A);
  std::vector<std::uint8_t> badMagic = saved;
  badMagic[0] = 'X';
  const std::vector<std::uint8_t> cases[] = {{},        shortChunk, shortChunkWord, halfWord,
                                             truncated, garbage,    badMagic};
  for (const auto& bytes : cases) {
    EXPECT_EQ(Restore(*b, bytes, 128), kResultFalse) << bytes.size();
    EXPECT_EQ(AllValues(*b), before) << bytes.size();
  }
  EXPECT_EQ(Save(*b), bBefore);
  EXPECT_EQ(b->Context().paramValueRestarts, 0);
  EXPECT_EQ(b->Component()->setState(nullptr), kInvalidArgument);
}

// A complete, valid chunk without the bypass word after it (the CLAP module's state, a preset
// file handed over as a state) is applied: the word only repeats Bypass, which the chunk holds.
TEST(Vst3ModuleState, ChunkWithoutItsBypassWordIsApplied) {
  auto module = test::LoadKestinModule();
  auto a = test::NewInstance(module);
  ASSERT_TRUE(a);
  SetSome(*a);
  a->Controller()->setParamNormalized(kParamBypass, 1.0);
  const std::vector<std::uint8_t> saved = Save(*a);
  const std::vector<double> expected = AllValues(*a);
  ParamValueList presetValues;
  for (ParamID id = 0; id < static_cast<ParamID>(kNumParams); ++id)
    presetValues.push_back(kestin::ParamValue{
        id, a->Controller()->normalizedParamToPlain(id, a->Controller()->getParamNormalized(id))});
  const std::vector<std::uint8_t> preset = WritePresetChunk("Handed Over", presetValues);
  ASSERT_FALSE(preset.empty());

  const std::vector<std::uint8_t> chunkAlone(saved.begin(), saved.end() - 4);
  for (int piece : {128, 1}) {
    auto b = test::NewInstance(module);
    ASSERT_TRUE(b);
    ASSERT_EQ(Restore(*b, chunkAlone, piece), kResultOk) << piece;
    EXPECT_EQ(AllValues(*b), expected) << piece;
    EXPECT_EQ(Save(*b), saved) << piece;  // Bypass (on) came from the chunk
    EXPECT_TRUE(test::IdleUntil(*b, [&] { return b->Context().paramValueRestarts > 0; }));
  }
  // A preset chunk carries the values but not Bypass.
  auto c = test::NewInstance(module);
  ASSERT_TRUE(c);
  ASSERT_EQ(Restore(*c, preset, 128), kResultOk);
  for (ParamID id : {ParamID(kParamOutputGain), ParamID(kFirstBandParam + kBandGain),
                     ParamID(kFirstBandParam + kBandFrequency)})
    EXPECT_NEAR(c->Controller()->getParamNormalized(id), expected[id], 1e-9) << id;
  EXPECT_EQ(c->Controller()->getParamNormalized(kParamBypass), 0.0);
}

// Bypass toggled by automation while the host saves: the word after the chunk always says what
// the chunk's own parameter list says.
TEST(Vst3ModuleState, BypassWordAgreesWithTheChunkUnderAutomation) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  std::string error;
  host::ProcessConfig config;
  config.maxBlockFrames = 64;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  // The automation thread counts the blocks it has processed in each state; the saves go on
  // until it has processed plenty of both since they began, and until they have caught Bypass
  // both on and off, so that the check below never passes without having seen both.
  constexpr int kBlocksEach = 300;
  constexpr int kMinSaves = 2000;
  std::atomic<bool> stop{false};
  std::atomic<int> blocksOn{0}, blocksOff{0};
  std::thread automation([&] {
    // Automation playback: Bypass toggled through the parameter queue of every 64-frame block.
    test::Stereo in = test::Sine(1000, 48000, 64), out = in;
    const double* i[2] = {in.l.data(), in.r.data()};
    double* o[2] = {out.l.data(), out.r.data()};
    std::string e;
    for (int k = 0; !stop.load(); ++k) {
      p->QueueChange(kParamBypass, k & 1);
      p->Process(i, nullptr, o, 64, e);
      (k & 1 ? blocksOn : blocksOff).fetch_add(1);
    }
  });
  const int on0 = blocksOn.load(), off0 = blocksOff.load();
  int saves = 0, disagreements = 0, savedOn = 0, savedOff = 0;
  const testing::AssertionResult covered = test::WaitUntil(
      [&] {
        if (testing::Test::HasFatalFailure()) return true;  // a save failed: reported above
        return saves >= kMinSaves && blocksOn.load() - on0 >= kBlocksEach &&
               blocksOff.load() - off0 >= kBlocksEach && savedOn > 0 && savedOff > 0;
      },
      "the automation thread never processed enough blocks in both states during the saves, or "
      "no save caught both",
      [&] {
        const std::vector<std::uint8_t> bytes = Save(*p);
        ParamValueList values;
        ASSERT_EQ(ReadStateChunk(bytes.data(), bytes.size() - 4, &values, nullptr, nullptr, nullptr,
                                 nullptr),
                  static_cast<int64_t>(bytes.size() - 4));
        double bypass = -1;
        for (const kestin::ParamValue& v : values)
          if (v.index == kParamBypass) bypass = v.value;
        ++saves;
        (bypass >= 0.5 ? savedOn : savedOff) += 1;
        disagreements += (bypass >= 0.5 ? 1u : 0u) != LastWord(bytes);
      });
  stop.store(true);
  automation.join();
  EXPECT_TRUE(covered) << "saves " << saves << ", caught on " << savedOn << ", off " << savedOff
                       << "; blocks on " << blocksOn.load() - on0 << ", off "
                       << blocksOff.load() - off0;
  EXPECT_EQ(disagreements, 0);
}

TEST(Vst3ModuleState, StreamReadErrorsEndTheRead) {
  auto module = test::LoadKestinModule();
  auto a = test::NewInstance(module);
  ASSERT_TRUE(a);
  // A stream whose every read fails delivers nothing: refused.
  struct FailingStream final : public IBStream {
    tresult KESTIN_VST3_CALL queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32 KESTIN_VST3_CALL addRef() override { return 1; }
    uint32 KESTIN_VST3_CALL release() override { return 1; }
    tresult KESTIN_VST3_CALL read(void*, int32 n, int32* got) override {
      if (got) *got = n;  // claims bytes but reports failure
      return kInternalError;
    }
    tresult KESTIN_VST3_CALL write(void*, int32, int32*) override { return kInternalError; }
    tresult KESTIN_VST3_CALL seek(int64, int32, int64*) override { return kInternalError; }
    tresult KESTIN_VST3_CALL tell(int64*) override { return kInternalError; }
  } failing;
  EXPECT_EQ(a->Component()->setState(&failing), kResultFalse);
}

}  // namespace

namespace kestin::test {
namespace {

// Non-finite values from the host, through the controller and through the audio queues, never
// reach a parameter, so the state saved afterwards loads into a fresh instance, with the
// defaults there.
TEST(Vst3ModuleState, StateAfterNonFiniteHostValuesReloadsWithDefaults) {
  auto module = LoadKestinModule();
  auto plugin = NewInstance(module);
  ASSERT_TRUE(plugin);
  std::string error;
  host::ProcessConfig config;
  ASSERT_TRUE(plugin->Activate(config, error)) << error;
  const std::uint32_t ids[] = {0, 3, 7, 8, 9, 229};
  std::vector<double> defaults;
  const double* noIn[2] = {nullptr, nullptr};
  double* noOut[2] = {nullptr, nullptr};
  for (std::uint32_t id : ids) {
    defaults.push_back(plugin->Controller()->getParamNormalized(id));
    for (double bad : {std::nan(""), double{INFINITY}, -double{INFINITY}}) {
      plugin->Controller()->setParamNormalized(id, bad);
      plugin->SetParamValue(id, bad, error);
      plugin->Process(noIn, nullptr, noOut, 0, error);
    }
  }
  std::vector<std::uint8_t> state;
  ASSERT_TRUE(plugin->SaveState(state, error)) << error;
  plugin->Deactivate();

  auto fresh = NewInstance(module);
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(fresh->LoadState(state, error)) << error;
  for (std::size_t i = 0; i < std::size(ids); ++i)
    EXPECT_EQ(fresh->Controller()->getParamNormalized(ids[i]), defaults[i])
        << "parameter " << ids[i];
}

}  // namespace
}  // namespace kestin::test
