// The plug-in base with a tiny plug-in: parameters from the host and the editor, presets,
// latency and tail reports, editor state, idle timer, messages.
#include "framework/core/plugin_base.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/headless_host.h"
#include "tests/support/protocol_capture.h"
#include "tests/support/test_plugin.h"

namespace kestin::framework {
namespace {

using test::HeadlessHost;
using test::RecordingHost;
using test::TestPlugin;

TEST(PluginBase, HostValuesAreConstrainedAndNotified) {
  HeadlessHost h(std::make_unique<TestPlugin>());
  auto& p = h.As<TestPlugin>();
  // The gain runs from 0 to 2, so 5.0 is clamped to 2.0 and the position 0.25 below gives 0.5.
  EXPECT_TRUE(h.SetParam(TestPlugin::kGain, 5.0));
  EXPECT_EQ(h.Value(TestPlugin::kGain), 2.0);
  EXPECT_TRUE(h.SetParamNormalized(TestPlugin::kGain, 0.25));
  EXPECT_EQ(h.Value(TestPlugin::kGain), 0.5);
  EXPECT_TRUE(h.SetParamNormalized(TestPlugin::kMute, 1.7));  // clamped to 1
  EXPECT_EQ(h.Value(TestPlugin::kMute), 1.0);
  // Each accepted call leaves one notice, including the two whose value had to be clamped.
  EXPECT_EQ(p.hostChanges.size(), 3u);
  // Non-finite host values and unknown indices are ignored.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Param on its own would turn these into its default. The host path refuses them first, so the
  // value stays at 0.5 and no notice is added.
  for (double bad : {nan, inf, -inf}) {
    EXPECT_FALSE(h.SetParam(TestPlugin::kGain, bad));
    EXPECT_FALSE(h.SetParamNormalized(TestPlugin::kGain, bad));
  }
  // The valid indices are 0 and 1, so 2 is the first one past the end.
  EXPECT_FALSE(h.SetParam(2, 0.0));
  EXPECT_FALSE(h.SetParam(-1, 0.0));
  EXPECT_EQ(h.Value(TestPlugin::kGain), 0.5);
  EXPECT_EQ(p.hostChanges.size(), 3u);
}

TEST(PluginBase, EditorEditsTellTheHostInOrder) {
  HeadlessHost h(std::make_unique<TestPlugin>());
  auto& p = h.As<TestPlugin>();
  p.BeginInformHostOfParamChangeFromUI(TestPlugin::kGain);
  p.SendParameterValueFromUI(TestPlugin::kGain, 0.75);
  p.EndInformHostOfParamChangeFromUI(TestPlugin::kGain);
  p.SendParameterValueFromUI(7, 0.5);  // no such parameter: ignored
  ASSERT_EQ(h.host.edits.size(), 3u);
  EXPECT_EQ(h.host.edits[0].event, RecordingHost::Event::kBegin);
  EXPECT_EQ(h.host.edits[1].event, RecordingHost::Event::kPerform);
  // The host is told the position, 0.75, while the parameter holds the plain value, 0.75 * 2 =
  // 1.5.
  EXPECT_EQ(h.host.edits[1].normalized, 0.75);
  EXPECT_EQ(h.host.edits[2].event, RecordingHost::Event::kEnd);
  EXPECT_EQ(h.Value(TestPlugin::kGain), 1.5);
  // Editor edits and host changes are recorded apart, so an edit from the editor must not come
  // back as a host change.
  ASSERT_EQ(p.uiChanges.size(), 1u);
  EXPECT_TRUE(p.hostChanges.empty());
}

TEST(PluginBase, ProcessingRunsThroughTheAdapter) {
  HeadlessHost h(std::make_unique<TestPlugin>());
  auto& p = h.As<TestPlugin>();
  h.Setup(48000.0, 64);
  EXPECT_EQ(p.resets, 1);
  EXPECT_EQ(p.GetSampleRate(), 48000.0);
  EXPECT_EQ(p.GetMaxBlockFrames(), 64);
  h.SetParam(TestPlugin::kGain, 0.5);
  h.Fill(0, 1.0, 200);
  h.Fill(1, -1.0);
  h.Fill(2, 3.0);
  h.Process(200);  // split 64 + 64 + 64 + 8
  EXPECT_EQ(p.blocks, 4);
  EXPECT_EQ(p.lastFrames, 8);
  // Frame 199 is the last of the final piece, so the gain has been applied right to the end of the
  // split block.
  EXPECT_EQ(h.out[0][199], 0.5);
  EXPECT_EQ(h.out[1][199], -0.5);
  // Channel 2 was filled with 3.0, so the zero sum comes from the connection flag and not from the
  // data.
  EXPECT_EQ(p.sidechainSum, 0.0);  // side-chain not connected: zeros
  h.sidechainLeft = true;
  h.Process32(10);
  // Ten frames of 3.0 add up to 30, this time through the 32-bit path.
  EXPECT_EQ(p.sidechainSum, 30.0);
  EXPECT_EQ(h.out[0][9], 0.5);
  // An empty block still reaches the plug-in, which is why lastFrames moves from 10 to 0.
  h.Process(0);
  EXPECT_EQ(p.lastFrames, 0);
}

TEST(PluginBase, SetUpKeepsScratchAndRateSane) {
  TestPlugin p;
  // An oversized request is capped, which bounds the scratch memory whatever the host asks for.
  p.SetupProcessing(96000.0, 1 << 30);
  EXPECT_EQ(p.GetMaxBlockFrames(), PluginBase::kMaxScratchFrames);
  // A rate that is not usable keeps the last good one, and a block length of 0 is raised to 1.
  p.SetupProcessing(-1.0, 0);
  EXPECT_EQ(p.GetSampleRate(), 96000.0);
  EXPECT_EQ(p.GetMaxBlockFrames(), 1);
  // The rate and the block length are judged separately: NaN is dropped, but the 64 from the same
  // call takes effect.
  p.SetupProcessing(std::numeric_limits<double>::quiet_NaN(), 64);
  EXPECT_EQ(p.GetSampleRate(), 96000.0);
  EXPECT_EQ(p.GetMaxBlockFrames(), 64);
}

TEST(PluginBase, LatencyAndTailAreStoredAndReported) {
  HeadlessHost h(std::make_unique<TestPlugin>());
  auto& p = h.As<TestPlugin>();
  p.SetLatency(64);
  // Setting the same latency again still reports it, so the host sees 64 twice.
  p.SetLatency(64);
  p.SetTailSize(4800);
  EXPECT_EQ(p.GetLatency(), 64);
  EXPECT_EQ(p.GetTailSize(), 4800);
  EXPECT_EQ(h.host.latencies, (std::vector<int>{64, 64}));
  EXPECT_EQ(h.host.tails, (std::vector<int>{4800}));
  p.SetHost(nullptr);
  p.SetLatency(0);  // nobody listening: still stored
  EXPECT_EQ(p.GetLatency(), 0);
}

TEST(PluginBase, PresetSlotsFillInOrderAndRecallThroughTheStateHook) {
  HeadlessHost h(std::make_unique<TestPlugin>());
  auto& p = h.As<TestPlugin>();
  EXPECT_EQ(p.NumPresets(), 2);
  EXPECT_FALSE(p.RestorePreset(0));  // empty slot
  h.SetParam(TestPlugin::kGain, 0.25);
  ByteChunk quiet;
  p.SaveState(quiet);
  ByteChunk garbage;
  // These bytes are no valid state. Storing them as a preset succeeds all the same, because the
  // content is first examined when the preset is recalled.
  garbage.PutBytes("junk", 4);
  EXPECT_TRUE(p.MakePresetFromChunk("Quiet", quiet));
  EXPECT_TRUE(p.MakePresetFromChunk("Broken", garbage));
  // Both slots are taken, so a further preset is refused and neither name changes.
  EXPECT_FALSE(p.MakePresetFromChunk("Third", quiet));
  EXPECT_EQ(p.PresetName(0), "Quiet");
  EXPECT_EQ(p.PresetName(1), "Broken");
  EXPECT_EQ(p.PresetName(2), "");
  // Moves the gain away from the stored 0.25, so that the recall has something to change.
  h.SetParam(TestPlugin::kGain, 2.0);
  EXPECT_TRUE(p.RestorePreset(0));
  EXPECT_EQ(p.GetParam(TestPlugin::kGain).Value(), 0.25);
  EXPECT_EQ(p.CurrentPresetIndex(), 0);
  EXPECT_EQ(p.restoreNotices, 1);
  EXPECT_FALSE(p.RestorePreset(1));  // refused by LoadState: no notice
  EXPECT_EQ(p.restoreNotices, 1);
  EXPECT_FALSE(p.RestorePreset(5));
}

// Collects what the base sends to the editor's controls.
class Sink final : public EditorParamSink {
 public:
  void ParamValueFromDelegate(int index, double normalized) override {
    seen.emplace_back(index, normalized);
  }
  std::vector<std::pair<int, double>> seen;
};

TEST(PluginBase, RestoreNoticeReachesTheEditorOnlyWhenOneListens) {
  HeadlessHost h(std::make_unique<TestPlugin>());
  auto& p = h.As<TestPlugin>();
  p.NotifyStateRestored();  // no editor: nothing to do
  Sink sink;
  p.SetEditorParamSink(&sink);
  h.SetParam(TestPlugin::kGain, 1.0);
  p.NotifyStateRestored();
  // One entry for each parameter, in index order. The SetParam before the notice sent nothing to
  // the sink, or there would be three.
  ASSERT_EQ(sink.seen.size(), 2u);
  // The sink receives positions: a gain of 1.0 in the range 0 to 2 is 0.5.
  EXPECT_EQ(sink.seen[0], std::make_pair(0, 0.5));
  EXPECT_EQ(sink.seen[1], std::make_pair(1, 0.0));
}

TEST(PluginBase, EditorStateSerialisesAsTwelveBytes) {
  HeadlessHost h(std::make_unique<TestPlugin>());
  auto& p = h.As<TestPlugin>();
  EXPECT_EQ(p.GetEditorState(), (EditorState{400, 300, 1.0f}));
  ByteChunk chunk;
  // A byte already in the chunk shows that the state is appended, and that it can be read from an
  // offset other than 0.
  chunk.PutBytes("x", 1);
  p.SetEditorSize(1000, 600);
  p.SetEditorScale(2.0f);
  p.SerializeEditorState(chunk);
  ASSERT_EQ(chunk.Size(), 13u);
  // Two 32-bit integers and a float, low byte first: 1000 is 0x3E8, 600 is 0x258 and 2.0f is
  // 0x40000000.
  const uint8_t expected[12] = {0xE8, 0x03, 0, 0, 0x58, 0x02, 0, 0, 0, 0, 0, 0x40};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(chunk.Data()[1 + i], expected[i]) << i;
  p.SetEditorSize(1, 1);
  // The return value is the position just after the state, 1 + 12 = 13, where a caller would go on
  // reading.
  EXPECT_EQ(p.UnserializeEditorState(chunk, 1), 13);
  EXPECT_EQ(p.GetEditorState(), (EditorState{1000, 600, 2.0f}));
  // A short chunk is refused as a whole: the result is -1 and the size and scale keep their
  // earlier values.
  EXPECT_EQ(p.UnserializeEditorState(chunk, 2), -1);  // 11 bytes left
  EXPECT_EQ(p.GetEditorState(), (EditorState{1000, 600, 2.0f}));
}

TEST(PluginBase, IdleTimerTicksTheIdleHookUntilStopped) {
  HeadlessHost h(std::make_unique<TestPlugin>());
  auto& p = h.As<TestPlugin>();
  h.TickIdle(3);
  EXPECT_EQ(p.idleTicks, 3);
  // The base's own timer before a host installs one.
  TestPlugin bare;
  // The cast is unchecked and holds only while the base's default timer is a ManualIdleTimer.
  auto& own = static_cast<ManualIdleTimer&>(bare.GetIdleTimer());
  EXPECT_TRUE(own.Running());
  own.Tick();
  EXPECT_EQ(bare.idleTicks, 1);
  bare.StopIdleTimer();
  // A tick after the stop must not reach the hook, so the count stays at 1.
  own.Tick();
  EXPECT_EQ(bare.idleTicks, 1);
}

TEST(PluginBase, EditorMessagesEndInTheHook) {
  TestPlugin p;
  const uint8_t data[4] = {};
  EXPECT_TRUE(p.SendArbitraryMsgFromUI(9, 0, 4, data));
  EXPECT_EQ(p.lastMessageTag, 9);
  // Only the size differs from the call above, so the hook's own answer is what the caller gets
  // back.
  EXPECT_FALSE(p.SendArbitraryMsgFromUI(9, 0, 3, data));
}

TEST(PluginBase, EditorWindowHooks) {
  TestPlugin p;
  EXPECT_FALSE(p.EditorIsOpen());
  p.EditorWindowOpened();
  EXPECT_TRUE(p.EditorIsOpen());
  p.EditorWindowClosing();
  EXPECT_FALSE(p.EditorIsOpen());
  p.SetLayoutFunc([](EditorGraphics*) {});
  EXPECT_TRUE(static_cast<bool>(p.GetLayoutFunc()));
  // The two functions are set independently, so giving a layout leaves this one empty.
  EXPECT_FALSE(static_cast<bool>(p.GetMakeGraphicsFunc()));
}

TEST(PluginBase, EditorGesturesOutOfOrderAreReported) {
  // b: begin, p: perform, e: end, x: the plug-in goes away.
  struct Case {
    // The "x" has to come last, since a later step would use the null pointer that reset leaves. A
    // single end closes a doubled begin, and a perform without a begin opens nothing, so neither
    // case adds a "still open" report.
    const char* steps;
    std::vector<std::string> reports;
  } cases[] = {
      {"bpex", {}},
      {"bppex", {}},
      {"px", {"editor edit performed without a begin"}},
      {"bbpex", {"editor edit begun twice"}},
      {"ex", {"editor edit ended without a begin"}},
      {"bpx", {"editor edit still open when the plug-in goes away"}},
      {"bpepx", {"editor edit performed without a begin"}},
  };
  for (const Case& c : cases) {
    // The capture is in place before the plug-in exists and is read after the reset, so reports
    // made during destruction are included.
    test::ProtocolCapture capture;
    auto plugin = std::make_unique<test::TestPlugin>();
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'b') plugin->BeginInformHostOfParamChangeFromUI(test::TestPlugin::kGain);
      if (*s == 'p') plugin->SendParameterValueFromUI(test::TestPlugin::kGain, 0.25);
      if (*s == 'e') plugin->EndInformHostOfParamChangeFromUI(test::TestPlugin::kGain);
      if (*s == 'x') plugin.reset();
    }
    EXPECT_EQ(capture.Take(), c.reports) << c.steps;
  }
}

}  // namespace
}  // namespace kestin::framework
