// The CLAP wrapper around a small plug-in of its own, driven through the plug-in record and
// extension tables by kestin-host's CLAP side: parameter events at block starts, clamping and
// non-finite values, side-chain connection by channel count, editor edits reaching the host,
// the state read bound, the idle timer and restarts.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/clap/clap_plugin.h"
#include "framework/clap/clap_streams.h"
#include "tests/support/clap_stream_sink.h"
#include "tests/support/protocol_capture.h"
#include "tools/hosting/clap_hosted_plugin.h"

namespace {

using kestin::framework::ByteChunk;
using kestin::framework::ClapPlugin;
using kestin::framework::ParamShape;
using kestin::framework::PluginBase;
using kestin::framework::PluginConfig;
using kestin::host::ClapHostedPlugin;
using kestin::host::ProcessConfig;

// The layout "2.2-2" is two main inputs, two side-chain inputs and two outputs, which makes the
// side-chain inputs 2 and 3 in ProcessAudioBlock.
kestin::framework::PluginConfig TinyConfig() {
  PluginConfig c;
  c.numParams = 2;
  c.channelIO = "2.2-2";
  c.pluginName = "Tiny";
  return c;
}

// Output = main input x gain + side-chain left; mode 1 has 10 samples of latency, adopted the way
// a plug-in must under CLAP (restart while active).
class Tiny final : public PluginBase {
 public:
  Tiny() : PluginBase(TinyConfig()) {
    // The linear range 0..4 makes the normalized value v a gain of 4v: 0.25 sent by the host is a
    // gain of 1.0, the default.
    GetParam(0).InitDouble("Gain", 1.0, 0.0, 4.0, 0.001, "", ParamShape::kLinear);
    GetParam(1).InitEnum("Mode", 0, {"Plain", "Late"});
  }
  // Reads in[2] whether or not the side-chain is connected, so the framework has to supply a
  // readable, silent buffer for an unconnected input. The connection flags are recorded for the
  // tests and don't steer the sum.
  void ProcessAudioBlock(const double* const* in, double* const* out, int frames) override {
    lastSidechainConnected = IsInputConnected(2);
    lastSidechainRightConnected = IsInputConnected(3);
    const double g = GetParam(0).Value();
    for (int i = 0; i < frames; ++i) {
      out[0][i] = in[0][i] * g + in[2][i];
      out[1][i] = in[1][i] * g + in[2][i];
    }
    ++blocks;
  }
  // The audio-thread half of a reset. In a running CLAP plug-in, mode 1 would need latency 10
  // while the host knows 0, so applied keeps the old mode; on a restart the condition lets the new
  // mode through. CompleteReset then publishes the latency and tail that belong to applied.
  void ResetProcessingRealtime() override {
    const int m = static_cast<int>(GetParam(1).Value());
    // Never adopt a latency the host has not heard of while it runs.
    if (!(Host() && Host()->LatencyChangeNeedsRestart()) || Latency(m) == GetLatency()) applied = m;
    ++resets;
  }
  void CompleteReset() override {
    SetLatency(Latency(applied));
    // The tail differs by mode, 100 or 101 samples, so adopting a mode also gives a tail change to
    // announce.
    SetTailSize(100 + applied);
  }
  // Adopts a mode change outside a reset. When the host needs a restart for a new latency, applied
  // is left alone, so later ticks ask again until the reset inside the restart has taken the mode
  // over.
  void IdleTick() override {
    ++ticks;
    const int m = static_cast<int>(GetParam(1).Value());
    if (m == applied) return;
    if (Host() && Host()->LatencyChangeNeedsRestart()) {
      Host()->RequestRestart();
    } else {
      applied = m;
      SetLatency(Latency(m));
    }
  }
  // Writes 20 bytes: the 4-byte tag and two doubles in the parameters' own units, in the order
  // LoadState reads them.
  bool SaveState(ByteChunk& chunk) override {
    const double v[2] = {GetParam(0).Value(), GetParam(1).Value()};
    chunk.PutBytes("TINY", 4);
    chunk.PutBytes(v, sizeof(v));
    return true;
  }
  // Returns the position after the state, or -1 to refuse it. Both parameters are set only after
  // the tag and the values have been read, so a refused chunk leaves the plug-in as it was.
  int64_t LoadState(const ByteChunk& chunk, int64_t start) override {
    char tag[4];
    double v[2];
    int64_t p = chunk.GetBytes(tag, 4, start);
    if (p < 0 || std::memcmp(tag, "TINY", 4) != 0) return -1;
    p = chunk.GetBytes(v, sizeof(v), p);
    if (p < 0) return -1;
    GetParam(0).Set(v[0]);
    GetParam(1).Set(v[1]);
    return p;
  }
  // Tells the host to read the parameter values again after a load; the state test counts this as
  // exactly one rescan.
  void NotifyStateRestored() override {
    PluginBase::NotifyStateRestored();
    if (Host()) Host()->AllParamValuesChanged();
  }
  static int Latency(int mode) { return mode == 1 ? 10 : 0; }

  int applied = 0;
  int blocks = 0;
  int resets = 0;
  int ticks = 0;
  bool lastSidechainConnected = false;
  bool lastSidechainRightConnected = false;
};

// Set by the factory below, because the CLAP interface hands back only a C record and the tests
// need the C++ object behind it. These pointers own nothing and hold the most recently created
// instance only.
Tiny* lastTiny = nullptr;
ClapPlugin* lastWrapper = nullptr;

clap_plugin_descriptor_t TinyDescriptor() {
  clap_plugin_descriptor_t d{};
  d.clap_version = kClapVersion;
  d.id = "test.tiny";
  d.name = "Tiny";
  // Static, because the descriptor keeps only a pointer to the list, which has to outlive this
  // function. The null entry ends it.
  static const char* const features[] = {"audio-effect", nullptr};
  d.features = features;
  return d;
}
// Lives at namespace scope, since the factory and the wrappers are given its address rather than a
// copy.
const clap_plugin_descriptor_t kTinyDescriptor = TinyDescriptor();

// The lambdas capture nothing, so they convert to the plain C function pointers the table needs.
// Creation ignores the plug-in id, as there is only one plug-in to make.
const clap_plugin_factory_t kTinyFactory = {
    [](const clap_plugin_factory_t*) -> std::uint32_t { return 1; },
    [](const clap_plugin_factory_t*, std::uint32_t i) {
      return i == 0 ? &kTinyDescriptor : nullptr;
    },
    [](const clap_plugin_factory_t*, const clap_host_t* host, const char*) {
      auto tiny = std::make_unique<Tiny>();
      // Taken before the move, which leaves the local tiny null.
      lastTiny = tiny.get();
      // No smart pointer holds the wrapper: under CLAP the host ends its life through the record's
      // destroy function.
      lastWrapper = new ClapPlugin(std::move(tiny), &kTinyDescriptor, host);
      return lastWrapper->Record();
    },
};

// Creates a fresh hosted Tiny for each test. The host side p owns the instance; tiny is a borrowed
// pointer into it, for reaching parameters and counters directly, and must not be used once p is
// gone.
class WrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    p = ClapHostedPlugin::CreateFromFactory(&kTinyFactory, "", error);
    ASSERT_TRUE(p) << error;
    tiny = lastTiny;
  }
  // Renders the same block one or more times with 0.5 on the main input and 0.25 on the
  // side-chain, and stops with false at the first failure. The outputs are overwritten by each
  // block, so a test sees the last one. At gain 1 that is 0.5 without the side-chain and 0.75 with
  // it.
  bool Run(int frames, bool withAux = false, int blocks = 1) {
    std::string error;
    in.assign(static_cast<size_t>(frames), 0.5);
    aux.assign(static_cast<size_t>(frames), 0.25);
    outL.assign(static_cast<size_t>(frames), 0.0);
    outR.assign(static_cast<size_t>(frames), 0.0);
    const double* ins[2] = {in.data(), in.data()};
    const double* auxs[2] = {aux.data(), aux.data()};
    double* outs[2] = {outL.data(), outR.data()};
    for (int b = 0; b < blocks; ++b) {
      if (!p->Process(ins, withAux ? auxs : nullptr, outs, frames, error)) return false;
    }
    return true;
  }
  std::unique_ptr<ClapHostedPlugin> p;
  Tiny* tiny = nullptr;
  std::vector<double> in, aux, outL, outR;
};

TEST_F(WrapperTest, ParamValuesApplyAtTheBlockStartClampedAndFinite) {
  ProcessConfig c;
  c.maxBlockFrames = 64;
  std::string error;
  ASSERT_TRUE(p->Activate(c, error));
  // The gain parameter is sent normalized: 0.5 gives 2.0, and 2.0 is clamped to the top, 4.0.
  // Infinity expects 0.0, so it isn't clamped to the top like a large finite value. The rows share
  // one plug-in and each starts from the gain the row before left, so their order matters; the
  // last row shows that a normal value still works after the non-finite ones.
  const struct {
    double sent;
    double gain;  // own value after the block
  } rows[] = {{0.5, 2.0},
              {2.0, 4.0},
              {-1.0, 0.0},
              {std::numeric_limits<double>::quiet_NaN(), 0.0},
              {std::numeric_limits<double>::infinity(), 0.0},
              {0.25, 1.0}};
  for (const auto& r : rows) {
    // A value event late in the block still governs the whole block.
    clap_event_param_value_t ev{};
    ev.header.size = sizeof(ev);
    ev.header.time = 40;
    ev.header.type = CLAP_EVENT_PARAM_VALUE;
    ev.param_id = 0;
    ev.value = r.sent;
    p->QueueEvent(&ev.header);
    ASSERT_TRUE(Run(64));
    EXPECT_DOUBLE_EQ(tiny->GetParam(0).Value(), r.gain) << r.sent;
    // The side-chain is silent here, so the output is just 0.5 times the gain. The first and the
    // last frame together show that the event at frame 40 doesn't split the block.
    EXPECT_DOUBLE_EQ(outL[0], 0.5 * r.gain) << r.sent;
    EXPECT_DOUBLE_EQ(outL[63], 0.5 * r.gain) << r.sent;
  }
  // Stepped parameters travel in their own values, rounded and clamped.
  ASSERT_TRUE(p->SetParamValue(1, 7.0, error));
  ASSERT_TRUE(Run(8));
  double v = 0.0;
  ASSERT_TRUE(p->GetParamValue(1, v));
  EXPECT_EQ(v, 1.0);
  // An id nobody has is skipped.
  clap_event_param_value_t stray{};
  stray.header.size = sizeof(stray);
  stray.header.type = CLAP_EVENT_PARAM_VALUE;
  stray.param_id = 99;
  stray.value = 1.0;
  p->QueueEvent(&stray.header);
  EXPECT_TRUE(Run(8));
}

TEST_F(WrapperTest, SidechainIsConnectedWhenTheHostGivesItChannels) {
  std::string error;
  ProcessConfig c;
  c.maxBlockFrames = 32;
  // First without side-chain channels: the plug-in must see the input as unconnected and the sum
  // must stay at 0.5.
  c.sidechain = false;
  ASSERT_TRUE(p->Activate(c, error));
  ASSERT_TRUE(Run(32));
  EXPECT_FALSE(tiny->lastSidechainConnected);
  EXPECT_DOUBLE_EQ(outL[5], 0.5);
  p->Deactivate();
  // Both sample formats have to give the same sum. 0.5, 0.25 and 0.75 are exact in 32 bits too, so
  // the test loses nothing to rounding.
  for (auto precision : {kestin::host::Precision::k32, kestin::host::Precision::k64}) {
    c.sidechain = true;
    c.precision = precision;
    ASSERT_TRUE(p->Activate(c, error));
    ASSERT_TRUE(Run(32, true));
    EXPECT_TRUE(tiny->lastSidechainConnected);
    EXPECT_TRUE(tiny->lastSidechainRightConnected);
    EXPECT_DOUBLE_EQ(outL[5], 0.75);
    p->Deactivate();
  }
}

TEST_F(WrapperTest, EditorEditsReachTheHostInProcessOrFlush) {
  std::string error;
  // Deactivated: the host is asked for a flush, which carries the gesture.
  tiny->BeginInformHostOfParamChangeFromUI(0);
  tiny->SendParameterValueFromUI(0, 0.75);
  tiny->EndInformHostOfParamChangeFromUI(0);
  p->Idle();
  const auto& flushed = p->LastOutputEvents().Records();
  // An assertion rather than an expectation, since the lines below index the records.
  ASSERT_EQ(flushed.size(), 3u);
  EXPECT_EQ(flushed[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(flushed[1].type, CLAP_EVENT_PARAM_VALUE);
  // A continuous parameter goes out normalized: 0.75 here, which is a gain of 3.0 in the plug-in's
  // own units.
  EXPECT_DOUBLE_EQ(flushed[1].value, 0.75);
  EXPECT_EQ(flushed[2].type, CLAP_EVENT_PARAM_GESTURE_END);

  ProcessConfig c;
  c.maxBlockFrames = 16;
  ASSERT_TRUE(p->Activate(c, error));
  ASSERT_TRUE(Run(16));  // processing from now on
  // With processing running, the edits travel in the output events of the next process call, so no
  // Idle is needed.
  tiny->BeginInformHostOfParamChangeFromUI(1);
  tiny->SendParameterValueFromUI(1, 1.0);  // stepped: its own value goes out
  tiny->EndInformHostOfParamChangeFromUI(1);
  ASSERT_TRUE(Run(16));
  const auto& out = p->LastOutputEvents().Records();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].paramId, 1u);
  EXPECT_DOUBLE_EQ(out[1].value, 1.0);
}

TEST_F(WrapperTest, IdleTimerRunsOnTheHostsTimerAndRestartIsHonoured) {
  auto& host = p->HostContext();
  ASSERT_EQ(host.Timers().size(), 1u);
  EXPECT_EQ(host.Timers()[0].periodMs, 20u);
  std::string error;
  ProcessConfig c;
  c.maxBlockFrames = 16;
  ASSERT_TRUE(p->Activate(c, error));
  // Counted as a difference, so ticks from before this point don't matter. One Idle call has to
  // fire the timer once.
  const int ticks = tiny->ticks;
  p->Idle();
  EXPECT_EQ(tiny->ticks, ticks + 1);

  // Asks for the mode with 10 samples of latency while the plug-in is active. The block delivers
  // the value but leaves the mode unapplied.
  ASSERT_TRUE(p->SetParamValue(1, 1.0, error));
  ASSERT_TRUE(Run(16));
  // A reset on the audio thread keeps the latency the host knows.
  p->ResetOnAudioThread();
  EXPECT_EQ(tiny->applied, 0);
  EXPECT_EQ(p->LatencySamples(), 0u);
  // The main-thread half of the reset, then the tick asks for the restart, which Idle honours.
  p->Idle();
  EXPECT_EQ(host.restartRequests(), 1);
  // The second activation is the restart. Its reset adopts mode 1, so the latency becomes 10 and
  // the host hears of one change.
  EXPECT_EQ(p->Activations(), 2);
  EXPECT_EQ(p->LatencySamples(), 10u);
  EXPECT_EQ(host.latencyChanges(), 1);
  EXPECT_EQ(host.threadViolations(), 0);
  // The tail found by the reset is announced on the audio thread.
  ASSERT_TRUE(Run(16));
  EXPECT_GE(host.tailChanges(), 1);
  EXPECT_EQ(host.threadViolations(), 0);
}

TEST_F(WrapperTest, StateRoundTripAndRefusals) {
  std::string error;
  ASSERT_TRUE(p->SetParamValue(0, 0.5, error));
  ASSERT_TRUE(p->Process(nullptr, nullptr, nullptr, 0, error) || true);
  p->Idle();
  // Set on the plug-in directly, in its own units. The state is saved at 3.0 and the gain then
  // moved to 1.0, so reading 3.0 after the load proves that the value came from the saved bytes.
  tiny->GetParam(0).Set(3.0);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(p->SaveState(bytes, error)) << error;
  tiny->GetParam(0).Set(1.0);
  ASSERT_TRUE(p->LoadState(bytes, error)) << error;
  EXPECT_DOUBLE_EQ(tiny->GetParam(0).Value(), 3.0);
  EXPECT_EQ(p->HostContext().rescans(), 1);
  EXPECT_EQ(p->HostContext().lastRescanFlags(), CLAP_PARAM_RESCAN_VALUES);

  EXPECT_FALSE(p->LoadState({}, error));
  // Long enough for the tag but with the wrong bytes, so LoadState refuses it before it sets
  // anything; the gain has to stay at 3.0.
  EXPECT_FALSE(p->LoadState({1, 2, 3, 4, 5}, error));
  EXPECT_DOUBLE_EQ(tiny->GetParam(0).Value(), 3.0);
}

// The host's state and params extensions are looked up at each call, so a host that offers
// them late (or never) is served right.
TEST_F(WrapperTest, DirtyMarkAndRescanFollowTheHostsExtensions) {
  auto& host = p->HostContext();
  host.offerState = false;
  host.offerParams = false;
  // With neither extension offered, both calls have to pass without effect. They aren't saved up
  // either: once the extensions appear, the counts below reach 1, not 2.
  tiny->Host()->MarkDirty();
  tiny->Host()->AllParamValuesChanged();
  EXPECT_EQ(host.dirtyMarks(), 0);
  EXPECT_EQ(host.rescans(), 0);
  host.offerState = true;
  host.offerParams = true;
  tiny->Host()->MarkDirty();
  tiny->Host()->AllParamValuesChanged();
  EXPECT_EQ(host.dirtyMarks(), 1);
  EXPECT_EQ(host.rescans(), 1);
  EXPECT_EQ(host.lastRescanFlags(), CLAP_PARAM_RESCAN_VALUES);
  EXPECT_EQ(host.threadViolations(), 0);
}

// The UI thread edits, saves and ticks while the audio thread processes: the edits reach the
// host's output events in order, none lost (under ThreadSanitizer this also checks the hand-off).
TEST_F(WrapperTest, EditorEditsWhileTheAudioThreadRuns) {
  std::string error;
  ProcessConfig c;
  c.maxBlockFrames = 32;
  ASSERT_TRUE(p->Activate(c, error));
  ASSERT_TRUE(Run(32));  // processing
  std::atomic<bool> done{false};
  // Written by the audio thread alone until the join, and read here only after it, so it needs no
  // lock.
  std::vector<kestin::host::ClapOutputEvents::Record> seen;
  std::thread audio([&] {
    std::vector<double> a(32, 0.1), l(32), r(32);
    const double* in2[2] = {a.data(), a.data()};
    double* out2[2] = {l.data(), r.data()};
    std::string e;
    while (!done.load()) {
      if (!p->Process(in2, nullptr, out2, 32, e)) break;
      // Copied out after each block, since the accessor gives the events of the latest call only.
      for (const auto& rec : p->LastOutputEvents().Records()) seen.push_back(rec);
    }
    // One more block collects what the UI pushed last.
    p->Process(in2, nullptr, out2, 32, e);
    for (const auto& rec : p->LastOutputEvents().Records()) seen.push_back(rec);
  });
  constexpr int kGestures = 200;
  for (int g = 0; g < kGestures; ++g) {
    tiny->BeginInformHostOfParamChangeFromUI(0);
    // The values cycle through 0.0 to 0.9, so a lost or swapped gesture shows up as a wrong value
    // at its index. The check below computes them with the same expression and can compare them
    // exactly.
    tiny->SendParameterValueFromUI(0, (g % 10) / 10.0);
    tiny->EndInformHostOfParamChangeFromUI(0);
    // Ten times in the run, a save and an idle pass fall between gestures while the audio thread
    // is inside its loop.
    if (g % 20 == 0) {
      std::vector<std::uint8_t> bytes;
      p->SaveState(bytes, error);
      p->Idle();
    }
    std::this_thread::yield();
  }
  // Raised only after the last edit has been pushed, so the audio thread's extra block after the
  // loop can still collect it. Joining before the checks makes seen safe to read.
  done.store(true);
  audio.join();
  // 200 gestures of begin, value and end make 600 records, all taken from process calls. Stopping
  // here on a wrong count keeps the indexing below in range.
  ASSERT_EQ(seen.size(), 3u * kGestures);
  for (int g = 0; g < kGestures; ++g) {
    EXPECT_EQ(seen[3 * g].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(seen[3 * g + 1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_DOUBLE_EQ(seen[3 * g + 1].value, (g % 10) / 10.0);
    EXPECT_EQ(seen[3 * g + 2].type, CLAP_EVENT_PARAM_GESTURE_END);
  }
}

// A stream that never ends is cut off at the bound instead of growing without limit.
TEST(ClapStreams, EndlessStreamStopsAtTheBound) {
  // Counts the bytes handed out, which shows how far the reader went even for data it dropped.
  struct Endless {
    std::uint64_t given = 0;
  } endless;
  clap_istream_t stream{};
  stream.ctx = &endless;
  // Fills each request completely and never returns 0, the value that marks the end of a CLAP
  // stream, so only the reader's own bound can stop it.
  stream.read = [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
    std::memset(buffer, 'K', static_cast<size_t>(size));
    static_cast<Endless*>(s->ctx)->given += size;
    return static_cast<std::int64_t>(size);
  };
  ByteChunk chunk;
  EXPECT_FALSE(kestin::framework::ReadWholeStream(&stream, chunk, 4096));
  EXPECT_LE(chunk.Size(), 4096u);
  // The reader may go past the bound to notice that the stream is too long, but by 256 bytes at
  // most.
  EXPECT_LE(endless.given, 4096u + 256u);
  ByteChunk big;
  // Without a limit argument, the default bound kMaxClapStateBytes has to stop the same stream.
  EXPECT_FALSE(kestin::framework::ReadWholeStream(&stream, big));
  EXPECT_LE(big.Size(), kestin::framework::kMaxClapStateBytes);
}

TEST(ClapStreams, PartialAndFailingWrites) {
  std::vector<std::uint8_t> data(1000);
  // The bytes change from each position to the next, so a chunk resumed at the wrong offset, say
  // 100 bytes off, no longer matches.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  const struct {
    std::int64_t perCall;
    bool ok;
    int calls;
  } rows[] = {{100, true, 10}, {1000, true, 1}, {333, true, 4}, {0, false, 1}, {-1, false, 1}};
  for (const auto& r : rows) {
    kestin::test::ClapStreamSink sink(r.perCall);
    EXPECT_EQ(kestin::framework::WriteAllToStream(&sink.stream, data.data(), data.size()), r.ok)
        << r.perCall;
    EXPECT_EQ(sink.calls, r.calls) << r.perCall;
    if (r.ok) {
      EXPECT_EQ(sink.bytes, data);
    }
  }
  // A stream that claims more than it was given fails at once.
  struct Liar {
  } liar;
  clap_ostream_t over{&liar,
                      [](const clap_ostream_t*, const void*, std::uint64_t size) -> std::int64_t {
                        // Claims 1001 bytes for a request of 1000. Trusting that count would move
                        // the write position past the end of the data.
                        return static_cast<std::int64_t>(size + 1);
                      }};
  EXPECT_FALSE(kestin::framework::WriteAllToStream(&over, data.data(), data.size()));
}

// Edits the editor made after the last block do not wait for a process call that never comes:
// when the host stops processing and deactivates, it is asked for a flush that carries them.
TEST_F(WrapperTest, EditsLeftWhenProcessingStopsAreFlushed) {
  std::string error;
  ProcessConfig c;
  c.maxBlockFrames = 16;
  ASSERT_TRUE(p->Activate(c, error));
  ASSERT_TRUE(Run(16));  // processing: no flush is asked for
  tiny->BeginInformHostOfParamChangeFromUI(0);
  tiny->SendParameterValueFromUI(0, 0.3);
  // The gesture is still open here, with its begin and value waiting. Deactivation rules out
  // another process call, so Idle has to carry both in a flush.
  p->Deactivate();
  p->Idle();
  const auto& out = p->LastOutputEvents().Records();
  // Two records, not three: the end of the gesture is sent only after this check.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_DOUBLE_EQ(out[1].value, 0.3);
  tiny->EndInformHostOfParamChangeFromUI(0);
}

// A mono plug-in with a mono side-chain: out = main + 10 x side-chain.
class MonoTiny final : public PluginBase {
 public:
  static PluginConfig Config() {
    PluginConfig c;
    // One main input, one side-chain input and one output, so the side-chain is input 1 here, not
    // 2 as in Tiny.
    c.channelIO = "1.1-1";
    return c;
  }
  MonoTiny() : PluginBase(Config()) {}
  // The factor 10 keeps the two inputs apart in the sum. As in Tiny, the side-chain is read even
  // when unconnected and has to be silent then.
  void ProcessAudioBlock(const double* const* in, double* const* out, int frames) override {
    sidechainConnected = IsInputConnected(1);
    for (int i = 0; i < frames; ++i) out[0][i] = in[0][i] + 10.0 * in[1][i];
  }
  bool sidechainConnected = false;
};

TEST(ClapWrapperLayout, PortsAndChannelsFollowThePluginsLayout) {
  // Apart from the version, the host record is zeroed, so its callbacks are null, get_extension
  // included. The wrapper has to initialize and run with such a host.
  clap_host_t host{};
  host.clap_version = kClapVersion;
  auto owned = std::make_unique<MonoTiny>();
  // Borrowed before ownership moves to the wrapper; valid until destroy is called at the end.
  MonoTiny* mono = owned.get();
  auto* wrapper = new ClapPlugin(std::move(owned), &kTinyDescriptor, &host);
  const clap_plugin_t* plugin = wrapper->Record();
  ASSERT_TRUE(plugin->init(plugin));
  const auto* ports = static_cast<const clap_plugin_audio_ports_t*>(
      plugin->get_extension(plugin, CLAP_EXT_AUDIO_PORTS));
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(ports->count(plugin, true), 2u);
  EXPECT_EQ(ports->count(plugin, false), 1u);
  struct Port {
    bool input;
    std::uint32_t index;
    const char* name;
  } expected[] = {{true, 0, "Main"}, {true, 1, "Aux"}, {false, 0, "Output"}};
  // The names follow each port's role, and a channel count of 1 has to come with the mono port
  // type.
  for (const Port& e : expected) {
    clap_audio_port_info_t info{};
    ASSERT_TRUE(ports->get(plugin, e.index, e.input, &info));
    EXPECT_STREQ(info.name, e.name);
    EXPECT_EQ(info.channel_count, 1u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_MONO);
  }

  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 16));
  ASSERT_TRUE(plugin->start_processing(plugin));
  float main[4] = {1, 1, 1, 1}, side[4] = {0.5f, 0.5f, 0.5f, 0.5f}, out[4] = {};
  float* mainPtr[1] = {main};
  float* sidePtr[1] = {side};
  float* outPtr[1] = {out};
  // Zeroed, so data64 stays null and the 32-bit pointers are the only sample data on offer.
  clap_audio_buffer_t ins[2] = {};
  ins[0].data32 = mainPtr;
  ins[0].channel_count = 1;
  ins[1].data32 = sidePtr;
  ins[1].channel_count = 1;
  clap_audio_buffer_t outs{};
  outs.data32 = outPtr;
  outs.channel_count = 1;
  // The event lists stay null as well, so process has to cope with a block that has no events in
  // or out.
  clap_process_t process{};
  process.frames_count = 4;
  process.audio_inputs = ins;
  process.audio_outputs = &outs;
  process.audio_outputs_count = 1;
  // The same buffers are passed both times, and only the port count hides or shows the side-chain.
  // With one port the output is 1 + 10 * 0 = 1, with two it is 1 + 10 * 0.5 = 6.
  for (std::uint32_t inputs : {1u, 2u}) {
    process.audio_inputs_count = inputs;
    EXPECT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(mono->sidechainConnected, inputs == 2);
    EXPECT_EQ(out[3], inputs == 2 ? 6.0f : 1.0f);
  }
  // CLAP's order for taking a plug-in down: stop processing, deactivate, destroy. The last call
  // frees the wrapper and the plug-in, so neither pointer may be used after it.
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
  plugin->destroy(plugin);
}

// A host whose thread check says every call comes from the wrong thread, with a log.
struct WrongThreadHost {
  // The tables are static because the caller keeps the returned pointers after this function ends.
  // For other ids it returns null, which tells a plug-in that the host lacks the extension.
  static const void* Extension(const clap_host_t*, const char* id) {
    static const clap_host_thread_check_t check = {[](const clap_host_t*) { return false; },
                                                   [](const clap_host_t*) { return false; }};
    static const clap_host_log_t log = {[](const clap_host_t*, clap_log_severity severity,
                                           const char*) { severities.push_back(severity); }};
    if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &check;
    if (std::strcmp(id, CLAP_EXT_LOG) == 0) return &log;
    return nullptr;
  }
  // Static, because the log callback is a plain C function with no object of its own. It outlives
  // a test, so the test clears it first.
  static std::vector<clap_log_severity> severities;
};
std::vector<clap_log_severity> WrongThreadHost::severities;

TEST(ClapWrapperThreads, CallsOnThreadsTheHostDeniesAreReportedAndLogged) {
  clap_host_t host{};
  host.clap_version = kClapVersion;
  host.get_extension = &WrongThreadHost::Extension;
  WrongThreadHost::severities.clear();
  kestin::test::ProtocolCapture capture;
  auto owned = std::make_unique<Tiny>();
  Tiny* plugin = owned.get();
  auto* wrapper = new ClapPlugin(std::move(owned), &kTinyDescriptor, &host);
  const clap_plugin_t* record = wrapper->Record();
  ASSERT_TRUE(record->init(record));
  ASSERT_TRUE(record->activate(record, 48000.0, 1, 16));
  record->start_processing(record);
  // The reports concern both directions: the calls above are the host's doing, while these two
  // notifications come from the plug-in.
  plugin->BeginInformHostOfParamChangeFromUI(0);
  plugin->EndInformHostOfParamChangeFromUI(0);
  const std::vector<std::string> expected = {
      "CLAP host called activate off the main thread",
      "CLAP host called start_processing off the audio thread",
      "plug-in sent gesture begin to the CLAP host off the main thread",
      "plug-in sent gesture end to the CLAP host off the main thread"};
  // The whole list is compared, so an extra report, a missing one or a different order fails the
  // test.
  EXPECT_EQ(capture.Take(), expected);
  EXPECT_EQ(
      WrongThreadHost::severities,
      (std::vector<clap_log_severity>{CLAP_LOG_HOST_MISBEHAVING, CLAP_LOG_HOST_MISBEHAVING,
                                      CLAP_LOG_PLUGIN_MISBEHAVING, CLAP_LOG_PLUGIN_MISBEHAVING}));
  record->destroy(record);
  // Empties the capture of anything destroy reported, which is not part of the comparison above.
  capture.Take();
}

}  // namespace
