// The VST3 wrapper in-process around the tests' tiny plug-in: what the plug-in tells the host
// (edits, latency, dirty marks, restores), the idle timer, the program list and the generic
// state stream.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/vst3/vst3_effect.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/protocol_capture.h"
#include "tests/support/test_plugin.h"
#include "tools/hosting/vst3_host_objects.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace kestin;
using namespace kestin::vst3;
using framework::vst3::Vst3Effect;

// One host object serves as both application context and component handler, so its counters show
// what the effect reports. The effect owns the plug-in; the raw pointer kept beside it is valid
// only as long as the effect lives.
struct Wrapped {
  Wrapped() {
    auto owned = std::make_unique<test::TestPlugin>();
    plugin = owned.get();
    // Each preset chunk is a four-byte tag and two doubles, gain first: program 0 restores gain
    // 0.5 and program 1 gain 2.0, the values the program test looks for.
    framework::ByteChunk a, b;
    a.PutBytes("TSTP", 4);
    double va[2] = {0.5, 0.0}, vb[2] = {2.0, 1.0};
    a.PutBytes(va, sizeof(va));
    b.PutBytes("TSTP", 4);
    b.PutBytes(vb, sizeof(vb));
    plugin->MakePresetFromChunk("Half", a);
    plugin->MakePresetFromChunk("Loud Mute", b);
    effect = new Vst3Effect(std::move(owned));
    effect->initialize(static_cast<IHostApplication*>(&host));
    effect->setComponentHandler(static_cast<IComponentHandler*>(&host));
  }
  // terminate comes before release, which gives back the reference held since new. Members are
  // destroyed after this body, so the host is still there during the shutdown. A test may have
  // called terminate already, so a second call must do no harm.
  ~Wrapped() {
    effect->terminate();
    effect->release();
  }
  host::HostContext host;
  test::TestPlugin* plugin = nullptr;
  Vst3Effect* effect = nullptr;
};

// performed starts at -1, outside the normalised range 0..1, so a missing performEdit can't pass
// for a value. The effect itself must also show 0.75 without the host sending the edit back.
TEST(Vst3Wrapper, EditorEditsReachTheComponentHandler) {
  Wrapped w;
  double performed = -1;
  w.host.onPerformEdit = [&](ParamID, double v) { performed = v; };
  w.plugin->BeginInformHostOfParamChangeFromUI(test::TestPlugin::kGain);
  w.plugin->SendParameterValueFromUI(test::TestPlugin::kGain, 0.75);
  w.plugin->EndInformHostOfParamChangeFromUI(test::TestPlugin::kGain);
  EXPECT_EQ(w.host.beginEdits, 1);
  EXPECT_EQ(w.host.performEdits, 1);
  EXPECT_EQ(w.host.endEdits, 1);
  EXPECT_DOUBLE_EQ(performed, 0.75);
  EXPECT_DOUBLE_EQ(w.effect->getParamNormalized(test::TestPlugin::kGain), 0.75);
}

// SetLatency only gathers a notice; FlushHostNotifications does the tick's part and delivers it.
// The count goes from 0 to 1 after 32, to 2 after the return to 0, and to 3 after the pair 64 and
// 0, where the second flush finds nothing left.
TEST(Vst3Wrapper, LatencyRestartOnlyOnARealChangeAndOnlyFromTheTick) {
  Wrapped w;
  w.plugin->SetLatency(32);
  w.plugin->SetLatency(32);
  EXPECT_EQ(w.effect->getLatencySamples(), 32u);  // the value at once
  EXPECT_EQ(w.host.latencyRestarts, 0);           // the host hears of it from the tick
  w.effect->FlushHostNotifications();
  EXPECT_EQ(w.host.latencyRestarts, 1);
  w.plugin->SetLatency(0);
  w.effect->FlushHostNotifications();
  EXPECT_EQ(w.host.latencyRestarts, 2);
  // A change and its undoing before the tick still tell the host once: it may have read either.
  w.plugin->SetLatency(64);
  w.plugin->SetLatency(0);
  w.effect->FlushHostNotifications();
  w.effect->FlushHostNotifications();
  EXPECT_EQ(w.host.latencyRestarts, 3);
  w.plugin->SetTailSize(1000);
  w.effect->FlushHostNotifications();
  EXPECT_EQ(w.effect->getTailSamples(), 1000u);
  EXPECT_EQ(w.host.restartCount, 3);
}

// The latency and parameter flags are joined by OR into a single restart, while the dirty mark
// reaches the host separately and adds no flag.
TEST(Vst3Wrapper, RestoreAndDirtyMarkGatheredIntoOneTick) {
  Wrapped w;
  w.effect->MarkDirty();
  w.effect->AllParamValuesChanged();
  w.plugin->SetLatency(32);
  EXPECT_EQ(w.host.restartCount, 0);
  EXPECT_EQ(w.host.dirtyMarks, 0);
  w.effect->RunIdleTick(nullptr);
  EXPECT_EQ(w.host.restartCount, 1);
  EXPECT_EQ(w.host.lastRestartFlags, kLatencyChanged | kParamValuesChanged);
  EXPECT_EQ(w.host.dirtyMarks, 1);
}

TEST(Vst3Wrapper, DirtyMarkThroughTheSecondHandler) {
  Wrapped w;
  w.effect->MarkDirty();
  w.effect->FlushHostNotifications();
  EXPECT_EQ(w.host.dirtyMarks, 1);
  w.effect->setComponentHandler(nullptr);
  w.effect->MarkDirty();  // no handler: nothing happens, not even later
  w.effect->FlushHostNotifications();
  // Setting the handler again and flushing shows that the mark was dropped, not queued: a kept one
  // would raise the count to 2.
  w.effect->setComponentHandler(static_cast<IComponentHandler*>(&w.host));
  w.effect->FlushHostNotifications();
  EXPECT_EQ(w.host.dirtyMarks, 1);
}

TEST(Vst3Wrapper, GenericStateStreamAndRestoreNotice) {
  Wrapped w;
  w.effect->setParamNormalized(test::TestPlugin::kGain, 0.25);
  host::ComPtr<host::MemoryStream> saved(new host::MemoryStream);
  ASSERT_EQ(w.effect->getState(saved.Get()), kResultOk);
  EXPECT_EQ(saved->bytes.size(), 4u + 16u + 4u);  // chunk, then the bypass word
  w.effect->setParamNormalized(test::TestPlugin::kGain, 1.0);
  // getState left the position behind the bytes it wrote, so the stream is rewound before it is
  // read back.
  saved->position = 0;
  saved->readPiece = 5;
  ASSERT_EQ(w.effect->setState(saved.Get()), kResultOk);
  EXPECT_DOUBLE_EQ(w.effect->getParamNormalized(test::TestPlugin::kGain), 0.25);
  EXPECT_EQ(w.plugin->restoreNotices, 1);
  // The tiny plug-in does not announce restores itself: the wrapper does, once, at the tick.
  EXPECT_EQ(w.host.paramValueRestarts, 0);
  w.effect->FlushHostNotifications();
  EXPECT_EQ(w.host.paramValueRestarts, 1);
}

// A program number travels as a normalised value: with two programs, 0.0 is the first (gain 0.5)
// and 1.0 the second (gain 2.0). process only notes the change; OnIdleTimer carries it out.
TEST(Vst3Wrapper, ProgramChangeFromTheQueueRecalledAtTheIdleTick) {
  Wrapped w;
  ASSERT_EQ(w.effect->getProgramListCount(), 1);
  host::HostParamChanges changes(4);
  int32 index = 0;
  changes.addParameterData(Vst3Effect::kPresetParamId, index)->addPoint(0, 1.0, index);
  // The zeroed data has no buses and no samples, yet process must still read the parameter queue.
  ProcessData data{};
  data.inputParameterChanges = &changes;
  ASSERT_EQ(w.effect->process(data), kResultOk);
  EXPECT_EQ(w.plugin->restoreNotices, 0);  // not on the audio thread
  w.effect->OnIdleTimer();
  EXPECT_EQ(w.plugin->restoreNotices, 1);
  EXPECT_DOUBLE_EQ(w.plugin->GetParam(test::TestPlugin::kGain).Value(), 2.0);
  EXPECT_DOUBLE_EQ(w.effect->getParamNormalized(Vst3Effect::kPresetParamId), 1.0);
  // The same program again changes nothing; another through the controller recalls at once.
  w.effect->setParamNormalized(Vst3Effect::kPresetParamId, 1.0);
  EXPECT_EQ(w.plugin->restoreNotices, 1);
  w.effect->setParamNormalized(Vst3Effect::kPresetParamId, 0.0);
  EXPECT_EQ(w.plugin->restoreNotices, 2);
  EXPECT_DOUBLE_EQ(w.plugin->GetParam(test::TestPlugin::kGain).Value(), 0.5);
}

TEST(Vst3Wrapper, IdleTimerTicksOnTheUiThread) {
  Wrapped w;
#if defined(_WIN32)
  // The thread timer ticks on real time: its message is waited for, however late it comes.
  EXPECT_TRUE(test::WaitUntil([&] { return w.plugin->idleTicks > 0; },
                              "the thread timer never ticked",
                              [] {
                                // A thread timer's WM_TIMER reaches its callback only when this
                                // thread fetches and dispatches messages, so each wait step
                                // empties the queue. Without that loop the tick would never
                                // arrive.
                                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                                MSG msg;
                                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                                  DispatchMessageW(&msg);
                              }));
#else
  ASSERT_EQ(w.host.TimerCount(), 1u);
  // The host's time adds up between calls: 10 is too short for a tick, 20 in all gives exactly
  // one.
  w.host.RunTimers(10.0);
  EXPECT_EQ(w.plugin->idleTicks, 0);
  w.host.RunTimers(10.0);
  EXPECT_EQ(w.plugin->idleTicks, 1);
  w.effect->terminate();
  EXPECT_EQ(w.host.TimerCount(), 0u);
#endif
}

// setupProcessing and setProcessing(0) each reset the plug-in once, which takes the count to 1 and
// then 2; the calls between them add none.
TEST(Vst3Wrapper, ProcessesAndFollowsTheAuxBusActivation) {
  Wrapped w;
  ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
  ASSERT_EQ(w.effect->setupProcessing(setup), kResultOk);
  EXPECT_EQ(w.plugin->resets, 1);
  float inL[8], inR[8], sc[8], outL[8], outR[8];
  for (int i = 0; i < 8; ++i) inL[i] = inR[i] = sc[i] = 0.5f;
  float* mainPtrs[2] = {inL, inR};
  // Both side-chain channels point at the same buffer of 0.5, so the active bus sums to 8 frames x
  // 2 channels x 0.5 = 8.0.
  float* scPtrs[2] = {sc, sc};
  float* outPtrs[2] = {outL, outR};
  AudioBusBuffers ins[2] = {};
  ins[0].numChannels = 2;
  ins[0].channelBuffers32 = mainPtrs;
  ins[1].numChannels = 2;
  ins[1].channelBuffers32 = scPtrs;
  AudioBusBuffers out{};
  out.numChannels = 2;
  out.channelBuffers32 = outPtrs;
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.numSamples = 8;
  data.numInputs = 2;
  data.numOutputs = 1;
  data.inputs = ins;
  data.outputs = &out;
  ASSERT_EQ(w.effect->process(data), kResultOk);
  EXPECT_FLOAT_EQ(outL[3], 0.5f);
  EXPECT_EQ(w.plugin->sidechainSum, 0.0);  // the aux bus is off by default: zeros
  w.effect->activateBus(kAudio, kInput, 1, 1);
  ASSERT_EQ(w.effect->process(data), kResultOk);
  EXPECT_DOUBLE_EQ(w.plugin->sidechainSum, 8.0);
  EXPECT_EQ(w.effect->setProcessing(0), kResultOk);
  EXPECT_EQ(w.plugin->resets, 2);
}

// A mono plug-in with a mono side-chain: out = main + 10 x side-chain.
class MonoPlugin final : public framework::PluginBase {
 public:
  static framework::PluginConfig Config() {
    framework::PluginConfig c;
    c.channelIO = "1.1-1";
    return c;
  }
  MonoPlugin() : PluginBase(Config()) {}
  // in[1] is read for each frame, so it must point at samples even while the aux bus is off; the
  // wrapper supplies zeros then. The factor 10 keeps the two inputs apart in the result.
  void ProcessAudioBlock(const double* const* in, double* const* out, int frames) override {
    for (int i = 0; i < frames; ++i) out[0][i] = in[0][i] + 10.0 * in[1][i];
  }
};

// The effect is used without initialize or a component handler: bus queries, arrangements and
// processing must work without them.
TEST(Vst3Wrapper, BusesFollowThePluginsLayout) {
  auto* effect = new Vst3Effect(std::make_unique<MonoPlugin>());
  EXPECT_EQ(effect->getBusCount(kAudio, kInput), 2);
  EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
  struct Bus {
    BusDirection dir;
    int32 index;
    const char16_t* name;
    int32 type;
  } buses[] = {
      {kInput, 0, u"Main", kMain}, {kInput, 1, u"Aux", kAux}, {kOutput, 0, u"Output", kMain}};
  for (const Bus& b : buses) {
    kestin::vst3::BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kAudio, b.dir, b.index, info), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.name)), b.name);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, b.type);
    SpeakerArrangement arr = 0;
    ASSERT_EQ(effect->getBusArrangement(b.dir, b.index, arr), kResultOk);
    EXPECT_EQ(arr, kMono);
  }
  SpeakerArrangement mono[2] = {kMono, kMono}, mixed[2] = {kStereo, kMono};
  // Arrangements must match the layout in number and width: two mono inputs with one mono output
  // pass, while a stereo main input or a missing aux input is refused.
  EXPECT_EQ(effect->setBusArrangements(mono, 2, mono, 1), kResultOk);
  EXPECT_EQ(effect->setBusArrangements(mixed, 2, mono, 1), kResultFalse);
  EXPECT_EQ(effect->setBusArrangements(mono, 1, mono, 1), kResultFalse);

  // The setup and each ProcessData name the same sample size, and the buffers go with it:
  // channelBuffers64 here, channelBuffers32 in the test above.
  ProcessSetup setup{kRealtime, kSample64, 16, 48000.0};
  ASSERT_EQ(effect->setupProcessing(setup), kResultOk);
  double main[4] = {1, 1, 1, 1}, side[4] = {0.5, 0.5, 0.5, 0.5}, out[4] = {};
  double* mainPtr[1] = {main};
  double* sidePtr[1] = {side};
  double* outPtr[1] = {out};
  AudioBusBuffers ins[2] = {};
  ins[0].numChannels = 1;
  ins[0].channelBuffers64 = mainPtr;
  ins[1].numChannels = 1;
  ins[1].channelBuffers64 = sidePtr;
  AudioBusBuffers outs{};
  outs.numChannels = 1;
  outs.channelBuffers64 = outPtr;
  ProcessData data{};
  data.symbolicSampleSize = kSample64;
  data.numSamples = 4;
  data.numInputs = 2;
  data.numOutputs = 1;
  data.inputs = ins;
  data.outputs = &outs;
  ASSERT_EQ(effect->process(data), kResultOk);
  EXPECT_EQ(out[2], 1.0);  // the side-chain starts switched off
  effect->activateBus(kAudio, kInput, 1, 1);
  ASSERT_EQ(effect->process(data), kResultOk);
  // The same buffers now give 1 + 10 x 0.5 = 6; with the bus off they gave 1 + 10 x 0 = 1.
  EXPECT_EQ(out[2], 6.0);
  effect->release();
}

TEST(Vst3Wrapper, UiThreadCallsFromAnotherThreadAreReported) {
  Wrapped w;
  // The capture is in place before the thread starts, and join comes before Take, so the reports
  // are complete and in call order. The whole list is compared, so a report from the last call,
  // made on the thread that built the effect, would fail the test.
  test::ProtocolCapture capture;
  std::thread other([&] {
    w.effect->setParamNormalized(test::TestPlugin::kGain, 0.5);
    w.effect->BeginParamEdit(test::TestPlugin::kGain);
    w.effect->EndParamEdit(test::TestPlugin::kGain);
  });
  other.join();
  w.effect->setParamNormalized(test::TestPlugin::kGain, 0.25);  // the UI thread: fine
  const std::vector<std::string> expected = {"VST3 setParamNormalized off the host's UI thread",
                                             "VST3 beginEdit off the host's UI thread",
                                             "VST3 endEdit off the host's UI thread"};
  EXPECT_EQ(capture.Take(), expected);
}

}  // namespace
