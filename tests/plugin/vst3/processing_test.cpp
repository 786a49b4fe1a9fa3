// Audio through the module: set-up and latency by rate and mode, 32 against 64 bits, block sizes,
// the side-chain bus, silence, odd call orders, and instances processing on parallel threads.
#include <algorithm>
#include <cmath>
#include <thread>

#include "plugin/params/param_ids.h"
#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

constexpr ParamID Band(int band, int offset) {
  return static_cast<ParamID>(kFirstBandParam + band * kParamsPerBand + offset);
}

// Band 1 a +6 dB Bell at 1 kHz, band 2 a Low Cut at 100 Hz.
void Configure(host::Vst3Plugin& p) {
  std::string error;
  auto set = [&](ParamID id, const char* text) {
    ASSERT_TRUE(p.SetParamText(id, text, error)) << error;
  };
  set(Band(0, kBandActive), "On");
  set(Band(0, kBandType), "Bell");
  set(Band(0, kBandFrequency), "1 kHz");
  set(Band(0, kBandGain), "6 dB");
  set(Band(1, kBandActive), "On");
  set(Band(1, kBandType), "Low Cut");
  set(Band(1, kBandFrequency), "100");
}

TEST(Vst3ModuleProcessing, LatencyByRateAndMode) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  std::string error;
  host::ProcessConfig config;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  EXPECT_EQ(p->LatencySamples(), 0u);
  EXPECT_EQ(p->Context().latencyRestarts, 0);
  p->Deactivate();
  p->Controller()->setParamNormalized(kParamPhaseMode, 1.0);  // Natural Phase
  struct Case {
    double rate;
    std::uint32_t latency;
    int restarts;  // cumulative
  };
  const Case cases[] = {{44100, 32, 1},   {48000, 32, 1},   {64000, 64, 2}, {96000, 64, 2},
                        {128000, 128, 3}, {192000, 128, 3}, {44100, 32, 4}};
  for (const Case& c : cases) {
    config.sampleRate = c.rate;
    ASSERT_TRUE(p->Activate(config, error)) << error;
    EXPECT_EQ(p->LatencySamples(), c.latency) << c.rate;
    // The restart is told from the tick, not from inside setupProcessing.
    EXPECT_TRUE(test::IdleUntil(*p, [&] { return p->Context().latencyRestarts >= c.restarts; }));
    EXPECT_EQ(p->Context().latencyRestarts, c.restarts) << c.rate;
    p->Deactivate();
  }
  p->Controller()->setParamNormalized(kParamPhaseMode, 0.0);
  ASSERT_TRUE(p->Activate(config, error)) << error;
  EXPECT_EQ(p->LatencySamples(), 0u);
  EXPECT_TRUE(test::IdleUntil(*p, [&] { return p->Context().latencyRestarts >= 5; }));
  EXPECT_EQ(p->Context().latencyRestarts, 5);
}

// A Phase Mode change completes in every host: one that offers its Linux run loop on the
// context, one that offers it only on its component handler, and one that offers none (the
// module then ticks on a thread of its own). Each fades out, hands over, reports the latency
// once, holds silence and fades back in with the new mode.
class PhaseModeInEveryHost : public ::testing::TestWithParam<host::RunLoopPlace> {
 protected:
  // Renders blocks and idles until the host has heard of a latency change. Where the module's
  // timer runs on real time (Windows, our own thread) that takes as long as the timer thread
  // needs to be scheduled: waited for, up to the generous limit.
  static testing::AssertionResult RenderUntilLatencyRestart(host::Vst3Plugin& p,
                                                            const test::Stereo& block) {
    return test::WaitUntil([&] { return p.Context().latencyRestarts > 0; },
                           "the host never heard of the latency change",
                           [&] {
                             test::Render(p, block, 256);
                             p.Idle();
                           });
  }
};

TEST_P(PhaseModeInEveryHost, ChangeFadesHandsOverHoldsAndReportsLatency) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module, test::LockingHost(GetParam()));
  ASSERT_TRUE(p);
#if !defined(_WIN32)
  EXPECT_EQ(p->Context().TimerCount(), GetParam() == host::RunLoopPlace::kNone ? 0u : 1u);
#endif
  std::string error;
  host::ProcessConfig config;
  config.maxBlockFrames = 256;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  ASSERT_TRUE(p->SetParamText(kParamPhaseMode, "Natural Phase", error)) << error;
  const test::Stereo in = test::Sine(375, 48000, 256);  // two whole periods a block
  EXPECT_TRUE(RenderUntilLatencyRestart(*p, in));
  EXPECT_EQ(p->LatencySamples(), 32u);
  EXPECT_EQ(p->Context().latencyRestarts, 1);
  // 0.1 s of held silence and a 10 ms fade later the (delayed) sine is back at full level.
  test::Stereo out;
  for (int i = 0; i < 40; ++i) out = test::Render(*p, in, 256);
  EXPECT_NEAR(test::Rms(out.l), 0.25 / std::sqrt(2.0), 1e-3);
  EXPECT_EQ(p->LatencySamples(), 32u);
  EXPECT_EQ(p->Context().latencyRestarts, 1);
}

// A session saved in Natural Phase and loaded into a running instance (a render after the
// project opened) plays in Natural Phase.
TEST_P(PhaseModeInEveryHost, StateLoadedWhileActiveEngagesItsMode) {
  auto module = test::LoadKestinModule();
  auto a = test::NewInstance(module, test::LockingHost(GetParam()));
  ASSERT_TRUE(a);
  std::string error;
  ASSERT_TRUE(a->SetParamText(kParamPhaseMode, "Natural Phase", error)) << error;
  std::vector<std::uint8_t> saved;
  ASSERT_TRUE(a->SaveState(saved, error)) << error;
  auto b = test::NewInstance(module, test::LockingHost(GetParam()));
  ASSERT_TRUE(b);
  host::ProcessConfig config;
  config.maxBlockFrames = 256;
  ASSERT_TRUE(b->Activate(config, error)) << error;
  ASSERT_TRUE(b->LoadState(saved, error)) << error;
  EXPECT_TRUE(RenderUntilLatencyRestart(*b, test::Sine(440, 48000, 256)));
  EXPECT_EQ(b->LatencySamples(), 32u);
}

INSTANTIATE_TEST_SUITE_P(RunLoop, PhaseModeInEveryHost,
                         ::testing::Values(host::RunLoopPlace::kContext,
                                           host::RunLoopPlace::kHandler, host::RunLoopPlace::kNone),
                         [](const ::testing::TestParamInfo<host::RunLoopPlace>& place) {
                           return place.param == host::RunLoopPlace::kContext   ? "OnContext"
                                  : place.param == host::RunLoopPlace::kHandler ? "OnHandler"
                                                                                : "Nowhere";
                         });

// The output's silence flags are set exactly when a channel's block is all zero.
TEST(Vst3ModuleProcessing, SilenceFlagsOnlyForExactlyZeroBlocks) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  for (host::Precision precision : {host::Precision::k64, host::Precision::k32}) {
    std::string error;
    host::ProcessConfig config;
    config.maxBlockFrames = 256;
    config.precision = precision;
    ASSERT_TRUE(p->Activate(config, error)) << error;
    const test::Stereo zeros{std::vector<double>(256, 0.0), std::vector<double>(256, 0.0)};
    test::Stereo lastOnly = zeros;
    lastOnly.r.back() = 0.5;  // the right channel's last sample only
    struct Case {
      const char* what;
      test::Stereo in;
      std::uint64_t flags;
    };
    const Case cases[] = {{"silence", zeros, 3u},
                          {"a sine", test::Sine(375, 48000, 256), 0u},
                          {"silence again", zeros, 3u},
                          {"one sample on the right", lastOnly, 1u},
                          {"silence once more", zeros, 3u}};
    for (const Case& c : cases) {
      const test::Stereo out = test::Render(*p, c.in, 256);
      EXPECT_EQ(p->outputSilenceFlags, c.flags) << c.what;
      const bool leftSilent =
          std::all_of(out.l.begin(), out.l.end(), [](double x) { return x == 0; });
      const bool rightSilent =
          std::all_of(out.r.begin(), out.r.end(), [](double x) { return x == 0; });
      EXPECT_EQ(p->outputSilenceFlags, (leftSilent ? 1u : 0u) | (rightSilent ? 2u : 0u)) << c.what;
    }
    p->Deactivate();
  }
}

TEST(Vst3ModuleProcessing, ThirtyTwoAndSixtyFourBitsAgree) {
  auto module = test::LoadKestinModule();
  const int frames = 9600;
  test::Stereo in = test::Sine(1000, 48000, frames);
  test::Stereo out[2];
  for (int k = 0; k < 2; ++k) {
    auto p = test::NewInstance(module);
    ASSERT_TRUE(p);
    Configure(*p);
    host::ProcessConfig config;
    config.precision = k == 0 ? host::Precision::k32 : host::Precision::k64;
    config.maxBlockFrames = 480;
    std::string error;
    ASSERT_TRUE(p->Activate(config, error)) << error;
    out[k] = test::Render(*p, in, 480);
  }
  double worst = 0.0;
  for (int i = 0; i < frames; ++i) {
    worst = std::max(worst, std::fabs(out[0].l[static_cast<std::size_t>(i)] -
                                      out[1].l[static_cast<std::size_t>(i)]));
    worst = std::max(worst, std::fabs(out[0].r[static_cast<std::size_t>(i)] -
                                      out[1].r[static_cast<std::size_t>(i)]));
  }
  EXPECT_LT(worst, 1e-6);  // single precision at a -12 dBFS level
  // +6 dB at 1 kHz after the gain has settled.
  EXPECT_NEAR(20 * std::log10(test::Rms(out[1].l, frames / 2) / test::Rms(in.l, frames / 2)), 6.0,
              0.3);
}

TEST(Vst3ModuleProcessing, AnyBlockSizeUpToTheMaximumGivesTheSameOutput) {
  auto module = test::LoadKestinModule();
  const int frames = 3000;
  test::Stereo in = test::Sine(250, 48000, frames);
  test::Stereo reference;
  for (int block : {512, 1, 7, 64, 333}) {
    auto p = test::NewInstance(module);
    ASSERT_TRUE(p);
    Configure(*p);
    host::ProcessConfig config;
    config.maxBlockFrames = 512;
    std::string error;
    ASSERT_TRUE(p->Activate(config, error)) << error;
    // A zero-frame flush between blocks changes nothing.
    double* none[2] = {nullptr, nullptr};
    const double* noIn[2] = {nullptr, nullptr};
    ASSERT_TRUE(p->Process(noIn, nullptr, none, 0, error)) << error;
    test::Stereo out = test::Render(*p, in, block);
    if (block == 512) {
      reference = out;
      continue;
    }
    double worst = 0;
    for (int i = 0; i < frames; ++i)
      worst = std::max(worst, std::fabs(out.l[static_cast<std::size_t>(i)] -
                                        reference.l[static_cast<std::size_t>(i)]));
    // The engine's parameter steps run every 32 frames whatever the host's blocks are.
    EXPECT_LT(worst, 1e-9) << block;
  }
}

TEST(Vst3ModuleProcessing, SidechainThroughTheAuxBus) {
  auto module = test::LoadKestinModule();
  const int frames = 9600;
  test::Stereo in = test::Sine(1000, 48000, frames, 0.1);
  test::Stereo loud = test::Sine(1000, 48000, frames, 0.9);
  test::Stereo silent{std::vector<double>(frames), std::vector<double>(frames)};
  auto run = [&](bool connect, const test::Stereo* aux) {
    auto p = test::NewInstance(module);
    std::string error;
    auto set = [&](ParamID id, const char* text) {
      EXPECT_TRUE(p->SetParamText(id, text, error)) << error;
    };
    set(Band(0, kBandActive), "On");
    set(Band(0, kBandType), "Bell");
    set(Band(0, kBandFrequency), "1 kHz");
    set(Band(0, kBandGain), "0 dB");
    set(Band(0, kBandDynamics), "On");
    set(Band(0, kBandThreshold), "-40 dB");
    set(Band(0, kBandRange), "-12 dB");
    set(Band(0, kBandAttack), "1 ms");
    set(Band(0, kBandSidechain), "External");
    host::ProcessConfig config;
    config.sidechain = connect;
    EXPECT_TRUE(p->Activate(config, error)) << error;
    return test::Render(*p, in, 256, aux);
  };
  const double inRms = test::Rms(in.l, frames / 2);
  auto gainDb = [&](const test::Stereo& out) {
    return 20 * std::log10(test::Rms(out.l, frames / 2) / inRms);
  };
  const double keyed = gainDb(run(true, &loud));
  const double quiet = gainDb(run(true, &silent));
  const double unconnected = gainDb(run(false, &loud));  // the bus off: the key is not heard
  EXPECT_LT(keyed, -6.0);
  EXPECT_NEAR(quiet, 0.0, 0.1);
  EXPECT_NEAR(unconnected, 0.0, 0.1);
}

TEST(Vst3ModuleProcessing, BusesArrangementsAndOddCalls) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  IComponent* c = p->Component();
  IAudioProcessor* a = p->Processor();
  ASSERT_EQ(c->getBusCount(kAudio, kInput), 2);
  ASSERT_EQ(c->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(c->getBusCount(kEvent, kInput), 0);
  struct BusCase {
    BusDirection dir;
    int index;
    std::u16string name;
    BusType type;
    bool defaultActive;
  };
  const BusCase buses[] = {{kInput, 0, u"Main", kMain, true},
                           {kInput, 1, u"Aux", kAux, false},
                           {kOutput, 0, u"Output", kMain, true}};
  for (const BusCase& b : buses) {
    kestin::vst3::BusInfo info{};
    ASSERT_EQ(c->getBusInfo(kAudio, b.dir, b.index, info), kResultOk);
    EXPECT_EQ(std::u16string(info.name), b.name);
    EXPECT_EQ(info.busType, b.type);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ((info.flags & kestin::vst3::BusInfo::kDefaultActive) != 0, b.defaultActive);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(a->getBusArrangement(b.dir, b.index, arr), kResultOk);
    EXPECT_EQ(arr, kStereo);
  }
  kestin::vst3::BusInfo info{};
  EXPECT_NE(c->getBusInfo(kAudio, kInput, 2, info), kResultOk);
  EXPECT_NE(c->getBusInfo(kAudio, kOutput, -1, info), kResultOk);
  EXPECT_NE(c->activateBus(kAudio, kInput, 5, 1), kResultOk);
  SpeakerArrangement stereo2[2] = {kStereo, kStereo}, mono2[2] = {kSpeakerL, kStereo},
                     out1[1] = {kStereo};
  EXPECT_EQ(a->setBusArrangements(stereo2, 2, out1, 1), kResultOk);
  EXPECT_NE(a->setBusArrangements(mono2, 2, out1, 1), kResultOk);
  EXPECT_NE(a->setBusArrangements(stereo2, 1, out1, 1), kResultOk);
  EXPECT_NE(a->setBusArrangements(nullptr, 2, out1, 1), kResultOk);
  EXPECT_EQ(a->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(a->canProcessSampleSize(kSample64), kResultTrue);
  EXPECT_NE(a->canProcessSampleSize(7), kResultTrue);
  ProcessSetup bad{kRealtime, kSample64, 0, 48000};
  EXPECT_NE(a->setupProcessing(bad), kResultOk);
  bad = {kRealtime, kSample64, 512, std::nan("")};
  EXPECT_NE(a->setupProcessing(bad), kResultOk);
  // setActive / setProcessing in every order, with no set-up at all first.
  EXPECT_EQ(a->setProcessing(0), kResultOk);
  EXPECT_EQ(c->setActive(0), kResultOk);
  EXPECT_EQ(a->setProcessing(1), kResultOk);
  EXPECT_EQ(c->setActive(1), kResultOk);
  EXPECT_EQ(c->setActive(1), kResultOk);
  EXPECT_EQ(a->setProcessing(0), kResultOk);
  // process with nothing in it: no buffers, no changes, no context.
  ProcessData empty{};
  empty.numSamples = 64;
  EXPECT_EQ(a->process(empty), kResultOk);
  IPlugView* view = p->Controller()->createView("editor");
#if defined(_WIN32)
  ASSERT_NE(view, nullptr);  // the Win32 editor view
  EXPECT_EQ(p->Controller()->createView("other"), nullptr);
  view->release();
#else
  EXPECT_EQ(view, nullptr);  // no window here yet
#endif
  EXPECT_EQ(p->Component()->queryInterface(IPlugView::iid.bytes, nullptr), kInvalidArgument);
  auto mapping = host::QueryInterface<IMidiMapping>(p->Controller());
  ASSERT_TRUE(mapping);
  ParamID id = 0;
  EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 7, id), kResultFalse);
  auto requirements = host::QueryInterface<IProcessContextRequirements>(p->Component());
  ASSERT_TRUE(requirements);
  EXPECT_TRUE(requirements->getProcessContextRequirements() &
              IProcessContextRequirements::kNeedTransportState);
  EXPECT_TRUE(host::QueryInterface<IInfoListener>(p->Component()));
  EXPECT_TRUE(host::QueryInterface<IEditController2>(p->Component()));
  EXPECT_TRUE(host::QueryInterface<IConnectionPoint>(p->Component()));
}

TEST(Vst3ModuleProcessing, SilentInputGivesSilentOutput) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  Configure(*p);
  std::string error;
  ASSERT_TRUE(p->Activate(host::ProcessConfig{}, error)) << error;
  p->inputSilenceFlags = 3;
  test::Stereo zero{std::vector<double>(2048), std::vector<double>(2048)};
  test::Stereo out = test::Render(*p, zero, 512);
  EXPECT_EQ(test::Rms(out.l), 0.0);
  EXPECT_EQ(test::Rms(out.r), 0.0);
}

TEST(Vst3ModuleProcessing, InstancesInParallelThreads) {
  auto module = test::LoadKestinModule();
  const int kThreads = 4;
  const int frames = 4800;
  test::Stereo in = test::Sine(700, 48000, frames);
  std::vector<test::Stereo> outs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread is the host's UI thread for its own instance; processing runs on a second one.
      auto p = test::NewInstance(module);
      if (!p) return;
      Configure(*p);
      std::string error;
      host::ProcessConfig config;
      config.maxBlockFrames = 256;
      if (!p->Activate(config, error)) return;
      std::thread audio([&] { outs[static_cast<std::size_t>(t)] = test::Render(*p, in, 256); });
      audio.join();
    });
  for (auto& th : threads) th.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(outs[static_cast<std::size_t>(t)].l, outs[0].l) << t;
  EXPECT_GT(test::Rms(outs[0].l), 0.01);
}

}  // namespace

namespace {

using namespace kestin;
using namespace kestin::vst3;

TEST(Vst3ModuleProcessing, TerminateReleasesTheHostObjects) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  EXPECT_GT(p->Context().refs.load(), 0);
  EXPECT_EQ(p->Component()->terminate(), kResultOk);
  EXPECT_EQ(p->Context().refs.load(), 0);
  EXPECT_EQ(p->Context().TimerCount(), 0u);
  EXPECT_EQ(p->Component()->terminate(), kResultOk);  // twice is harmless
}

}  // namespace
