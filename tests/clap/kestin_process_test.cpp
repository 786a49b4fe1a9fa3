// KestinEQ.clap processing through the module: the Phase Mode change by restart, the reset on
// the audio thread, automation at block starts, the side-chain port, and instances on threads.
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "tests/clap/kestin_module_fixture.h"
#include "tests/support/alloc_counter.h"

namespace kestin::test {
namespace {

constexpr clap_id kPhaseMode = 3;
constexpr clap_id kOutputGain = 0;

host::ProcessConfig Config(double rate, int block, bool sidechain = false) {
  host::ProcessConfig c;
  c.sampleRate = rate;
  c.maxBlockFrames = block;
  c.sidechain = sidechain;
  return c;
}

TEST_F(KestinModuleTest, PhaseModeChangeRestartsOnceAndReportsTheNewLatency) {
  const struct {
    double rate;
    std::uint32_t latency;
  } rows[] = {{48000.0, 32}, {96000.0, 64}, {192000.0, 128}};
  for (const auto& r : rows) {
    auto p = NewInstance();
    std::string error;
    ASSERT_TRUE(p->Activate(Config(r.rate, 480), error)) << error;
    ASSERT_TRUE(Render(*p, 10, 480, r.rate));
    EXPECT_EQ(p->LatencySamples(), 0u);
    ASSERT_TRUE(p->SetParamValue(kPhaseMode, 1.0, error));
    // A second of audio with the UI ticking every 20 ms: the fade, one request, the restart.
    ASSERT_TRUE(Render(*p, static_cast<int>(r.rate / 480), 480, r.rate));
    auto& host = p->HostContext();
    EXPECT_EQ(host.restartRequests(), 1) << r.rate;
    EXPECT_EQ(p->Activations(), 2) << r.rate;
    EXPECT_EQ(p->LatencySamples(), r.latency) << r.rate;
    EXPECT_EQ(host.latencyChanges(), 1) << r.rate;
    EXPECT_EQ(host.threadViolations(), 0) << r.rate;
    // And back: one more request, latency 0 again.
    ASSERT_TRUE(p->SetParamValue(kPhaseMode, 0.0, error));
    ASSERT_TRUE(Render(*p, static_cast<int>(r.rate / 480), 480, r.rate));
    EXPECT_EQ(host.restartRequests(), 2) << r.rate;
    EXPECT_EQ(p->LatencySamples(), 0u) << r.rate;
  }
}

// A host without timer-support: the plug-in asks for main-thread callbacks while audio runs and
// ticks from them, so the change still fades, restarts once and reports the new latency.
TEST_F(KestinModuleTest, PhaseModeChangeCompletesWithoutTimerSupport) {
  std::string error;
  host::HostOptions options;
  options.clapTimerSupport = false;
  auto p = host::ClapHostedPlugin::Create(module, "com.Quenlow.KestinEQ", error, options);
  ASSERT_TRUE(p) << error;
  EXPECT_TRUE(p->HostContext().Timers().empty());
  ASSERT_TRUE(p->Activate(Config(48000.0, 480), error)) << error;
  ASSERT_TRUE(Render(*p, 10, 480, 48000.0));
  ASSERT_TRUE(p->SetParamValue(kPhaseMode, 1.0, error));
  ASSERT_TRUE(Render(*p, 100, 480, 48000.0));  // one second
  EXPECT_EQ(p->HostContext().restartRequests(), 1);
  EXPECT_EQ(p->LatencySamples(), 32u);
  EXPECT_EQ(p->HostContext().threadViolations(), 0);
}

// While the host has not yet restarted, the plug-in does not ask again.
TEST_F(KestinModuleTest, OneRequestWhileTheRestartWaits) {
  std::string error;
  ASSERT_TRUE(plugin->Activate(Config(48000.0, 480), error));
  plugin->honourRestarts = false;
  ASSERT_TRUE(plugin->SetParamValue(kPhaseMode, 1.0, error));
  ASSERT_TRUE(Render(*plugin, 200, 480, 48000.0));  // 2 s, 100 idle ticks
  auto& host = plugin->HostContext();
  EXPECT_EQ(host.restartRequests(), 1);
  EXPECT_EQ(plugin->LatencySamples(), 0u);
  plugin->honourRestarts = true;
  plugin->Idle();
  EXPECT_EQ(plugin->Activations(), 2);
  EXPECT_EQ(plugin->LatencySamples(), 32u);
  ASSERT_TRUE(Render(*plugin, 50, 480, 48000.0));
  EXPECT_EQ(host.restartRequests(), 1);
  EXPECT_EQ(host.threadViolations(), 0);
}

TEST_F(KestinModuleTest, NoRestartWhileBypassedOrWhenSwitchedBack) {
  std::string error;
  ASSERT_TRUE(plugin->Activate(Config(48000.0, 480), error));
  ASSERT_TRUE(plugin->SetParamValue(2, 1.0, error));  // Bypass
  ASSERT_TRUE(plugin->SetParamValue(kPhaseMode, 1.0, error));
  ASSERT_TRUE(Render(*plugin, 50, 480, 48000.0));
  EXPECT_EQ(plugin->HostContext().restartRequests(), 0);
  EXPECT_EQ(plugin->LatencySamples(), 0u);
  ASSERT_TRUE(plugin->SetParamValue(kPhaseMode, 0.0, error));
  ASSERT_TRUE(plugin->SetParamValue(2, 0.0, error));
  ASSERT_TRUE(Render(*plugin, 50, 480, 48000.0));
  EXPECT_EQ(plugin->HostContext().restartRequests(), 0);
}

TEST_F(KestinModuleTest, ResetOnTheAudioThreadKeepsTheReportedLatency) {
  std::string error;
  ASSERT_TRUE(plugin->Activate(Config(48000.0, 480), error));
  ASSERT_TRUE(Render(*plugin, 4, 480, 48000.0));
  ASSERT_TRUE(plugin->SetParamValue(kPhaseMode, 1.0, error));
  ASSERT_TRUE(Render(*plugin, 1, 480, 48000.0));
  auto& host = plugin->HostContext();
  plugin->ResetOnAudioThread();
  EXPECT_EQ(plugin->LatencySamples(), 0u);
  EXPECT_EQ(host.latencyChanges(), 0);
  EXPECT_EQ(host.threadViolations(), 0);
  // The restart still comes, once, and the activation adopts the mode.
  ASSERT_TRUE(Render(*plugin, 100, 480, 48000.0));
  EXPECT_EQ(host.restartRequests(), 1);
  EXPECT_EQ(plugin->LatencySamples(), 32u);
  // A reset with the mode already applied changes nothing.
  plugin->ResetOnAudioThread();
  ASSERT_TRUE(Render(*plugin, 20, 480, 48000.0));
  EXPECT_EQ(plugin->LatencySamples(), 32u);
  EXPECT_EQ(host.restartRequests(), 1);
  EXPECT_EQ(host.threadViolations(), 0);
}

TEST_F(KestinModuleTest, PhaseModeChangedWhileDeactivatedIsAnnouncedByTheNextActivation) {
  std::string error;
  ASSERT_TRUE(plugin->Activate(Config(48000.0, 256), error));
  ASSERT_TRUE(plugin->Process(nullptr, nullptr, nullptr, 0, error));
  plugin->Deactivate();
  ASSERT_TRUE(plugin->SetParamValue(kPhaseMode, 1.0, error));
  ASSERT_TRUE(plugin->Activate(Config(48000.0, 256), error));
  ASSERT_TRUE(plugin->Process(nullptr, nullptr, nullptr, 0, error));  // the flush delivers it
  plugin->Deactivate();
  auto& host = plugin->HostContext();
  // No audio: after 15 idle ticks the plug-in takes the mode; nobody runs, so no restart.
  for (int i = 0; i < 20; ++i) plugin->Idle();
  EXPECT_EQ(host.restartRequests(), 0);
  EXPECT_EQ(plugin->LatencySamples(), 32u);
  EXPECT_EQ(host.latencyChanges(), 0);
  ASSERT_TRUE(plugin->Activate(Config(48000.0, 256), error));
  EXPECT_EQ(host.latencyChanges(), 1);
  EXPECT_EQ(plugin->LatencySamples(), 32u);
  EXPECT_EQ(host.threadViolations(), 0);
}

// A value event anywhere in a block takes effect for the whole block: two instances that get
// the same change at different times within a block render the same samples.
TEST_F(KestinModuleTest, AutomationAppliesAtTheBlockStart) {
  auto a = NewInstance();
  auto b = NewInstance();
  std::string error;
  ASSERT_TRUE(a->Activate(Config(48000.0, 512), error));
  ASSERT_TRUE(b->Activate(Config(48000.0, 512), error));
  std::vector<double> outA, outB;
  const long start = rendered;
  ASSERT_TRUE(Render(*a, 4, 512, 48000.0, &outA));
  rendered = start;
  ASSERT_TRUE(Render(*b, 4, 512, 48000.0, &outB));
  for (int frame : {0, 300, 511}) {
    clap_event_param_value_t ev{};
    ev.header.size = sizeof(ev);
    ev.header.type = CLAP_EVENT_PARAM_VALUE;
    ev.header.time = static_cast<std::uint32_t>(frame);
    ev.param_id = kOutputGain;
    ev.note_id = -1;
    ev.value = 0.25;  // -15 dB
    (frame == 0 ? a : b)->QueueEvent(&ev.header);
    if (frame == 0) continue;
    std::vector<double> tailA, tailB;
    const long at = rendered;
    ASSERT_TRUE(Render(*a, 3, 512, 48000.0, &tailA));
    rendered = at;
    ASSERT_TRUE(Render(*b, 3, 512, 48000.0, &tailB));
    EXPECT_EQ(tailA, tailB) << frame;
    double before = 0.0, after = 0.0;
    for (size_t i = 0; i < 512; ++i) before += std::fabs(outA[outA.size() - 512 + i]);
    for (size_t i = tailA.size() - 512; i < tailA.size(); ++i) after += std::fabs(tailA[i]);
    EXPECT_LT(after, before * 0.5) << frame;
  }
}

TEST_F(KestinModuleTest, SidechainReachesTheEngineThroughTheSecondPort) {
  std::string error;
  // Band 1: a dynamic Bell keyed by the external side-chain.
  const struct {
    clap_id id;
    const char* text;
  } settings[] = {{5, "On"},   {6, "Bell"}, {7, "440"}, {8, "0"},  {12, "On"},
                  {13, "-60"}, {14, "-24"}, {15, "10"}, {16, "1"}, {18, "External"}};
  auto run = [&](bool connect, double level) {
    auto p = NewInstance();
    for (const auto& s : settings)
      EXPECT_TRUE(p->SetParamText(s.id, s.text, error)) << s.text << " " << error;
    EXPECT_TRUE(p->Activate(Config(48000.0, 256, connect), error));
    std::vector<double> aux(256 * 60, level), out;
    EXPECT_TRUE(Render(*p, 60, 256, 48000.0, &out, connect ? &aux : nullptr));
    double sum = 0.0;
    for (size_t i = out.size() - 4800; i < out.size(); ++i) sum += out[i] * out[i];
    return sum;
  };
  const double quiet = run(true, 0.0);
  const double loud = run(true, 0.5);
  const double none = run(false, 0.5);
  // The loud key moves the band; without the port connected the same signal reaches nothing.
  EXPECT_GT(std::fabs(loud - quiet), 0.2 * quiet) << loud << " " << quiet;
  EXPECT_GT(std::fabs(loud - none), 0.2 * quiet) << loud << " " << none;
}

TEST_F(KestinModuleTest, InstancesOnSeveralThreads) {
  constexpr int kThreads = 4;
  std::vector<std::vector<double>> outputs(kThreads);
  std::vector<std::thread> threads;
  std::shared_ptr<host::ClapModule> shared = module;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::string error;
      auto p = host::ClapHostedPlugin::Create(shared, "", error);
      if (!p) return;
      p->SetParamText(5, "On", error);
      p->SetParamText(8, "6", error);
      if (!p->Activate(Config(44100.0, 128), error)) return;
      std::vector<double> in(128), out(128), out2(128);
      for (int b = 0; b < 100; ++b) {
        for (int i = 0; i < 128; ++i) in[static_cast<size_t>(i)] = std::sin(0.01 * (b * 128 + i));
        const double* ins[2] = {in.data(), in.data()};
        double* outs[2] = {out.data(), out2.data()};
        if (!p->Process(ins, nullptr, outs, 128, error)) return;
        outputs[static_cast<size_t>(t)].insert(outputs[static_cast<size_t>(t)].end(), out.begin(),
                                               out.end());
        if (b % 8 == 0) p->Idle();
      }
      p->Deactivate();
    });
  }
  for (auto& th : threads) th.join();
  ASSERT_EQ(outputs[0].size(), 12800u);
  for (double x : outputs[0]) ASSERT_TRUE(std::isfinite(x));
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(outputs[static_cast<size_t>(t)], outputs[0]) << t;
}

}  // namespace
}  // namespace kestin::test

namespace kestin::test {
namespace {

// The audio thread's calls through the module allocate nothing: blocks with automation, the
// side-chain connected, 64 and 32 bits, flushes and a reset. (On Windows the module carries its
// own allocator, so only the Linux build can see into it.)
TEST_F(KestinModuleTest, AudioThreadCallsAllocateNothing) {
  std::string error;
  for (int b = 0; b < 16; ++b) {
    ASSERT_TRUE(plugin->SetParamText(5 + 14 * b, "On", error));
    ASSERT_TRUE(plugin->SetParamText(5 + 14 * b + 2, std::to_string(100 * (b + 1)), error));
    ASSERT_TRUE(plugin->SetParamText(5 + 14 * b + 3, "4", error));
  }
  for (auto precision : {host::Precision::k64, host::Precision::k32}) {
    host::ProcessConfig c = Config(48000.0, 256, true);
    c.precision = precision;
    ASSERT_TRUE(plugin->Activate(c, error));
    std::vector<double> aux(256 * 80, 0.1);
    ASSERT_TRUE(Render(*plugin, 20, 256, 48000.0, nullptr, &aux));
    std::vector<double> l(256, 0.2), r(256, -0.2), ol(256), orr(256);
    const double* in[2] = {l.data(), r.data()};
    const double* sc[2] = {aux.data(), aux.data()};
    double* out[2] = {ol.data(), orr.data()};
    std::size_t allocations = 0;
    for (int b = 0; b < 40; ++b) {
      ASSERT_TRUE(plugin->SetParamValue(0, 0.3 + 0.01 * b, error));  // queued outside the count
      AllocationScope scope;
      const bool ok = plugin->Process(in, sc, out, b % 10 == 9 ? 0 : 256, error);
      if (b == 20) plugin->ResetOnAudioThread();
      allocations += scope.Take();
      ASSERT_TRUE(ok) << error;
    }
    EXPECT_EQ(allocations, 0u);
    plugin->Deactivate();
  }
#if !defined(_WIN32)
  // The counter does see the module's own allocations (a state save builds a chunk).
  const auto* state = Ext<clap_plugin_state_t>(CLAP_EXT_STATE);
  clap_ostream_t sink{nullptr, [](const clap_ostream_t*, const void*, std::uint64_t size) {
                        return static_cast<std::int64_t>(size);
                      }};
  AllocationScope scope;
  EXPECT_TRUE(state->save(Raw(), &sink));
  EXPECT_GT(scope.Take(), 0u);
#endif
}

}  // namespace
}  // namespace kestin::test

namespace kestin::test {
namespace {

// Host values through the module: non-finite ones are ignored, out-of-range ones clamped, in the
// CLAP exchange form (positions for continuous parameters, own values for stepped ones).
TEST_F(KestinModuleTest, HostValuesIgnoredWhenNotFiniteClampedOtherwise) {
  std::string error;
  ASSERT_TRUE(plugin->Activate(Config(48000.0, 64), error));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    clap_id id;
    double sent;
    double expected;
  } rows[] = {
      {0, 0.75, 0.75}, {0, nan, 0.75}, {0, inf, 0.75}, {0, -inf, 0.75},
      {0, 5.0, 1.0},   {0, -3.0, 0.0}, {3, 1.0, 1.0},  {3, nan, 1.0},
      {3, -2.0, 0.0},  {3, 3.7, 1.0},  {6, 6.6, 7.0},  {6, 99.0, 7.0},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(plugin->SetParamValue(r.id, r.sent, error));
    ASSERT_TRUE(Render(*plugin, 1, 64, 48000.0));
    double v = -1.0;
    ASSERT_TRUE(plugin->GetParamValue(r.id, v));
    EXPECT_EQ(v, r.expected) << r.id << " " << r.sent;
  }
}

}  // namespace
}  // namespace kestin::test

namespace kestin::test {
namespace {

// Hostile but legal host traffic through the module: random block sizes (0 included), values
// of every kind for ids in and out of range, resets between blocks, both sample sizes. The
// output stays finite.
TEST_F(KestinModuleTest, RandomHostTrafficKeepsTheOutputFinite) {
  std::mt19937 rng(1234);
  std::string error;
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e300,
                             -1e300,
                             0.5,
                             0.0,
                             1.0,
                             3.0};
  for (auto precision : {host::Precision::k64, host::Precision::k32}) {
    host::ProcessConfig c = Config(44100.0, 1024, true);
    c.precision = precision;
    ASSERT_TRUE(plugin->Activate(c, error));
    std::vector<double> l(1024), r(1024), a(1024), ol(1024), orr(1024);
    for (int b = 0; b < 600; ++b) {
      const int frames = static_cast<int>(rng() % 1025);
      for (int i = 0; i < frames; ++i) {
        l[static_cast<size_t>(i)] = std::sin(0.013 * (b * 1024 + i));
        r[static_cast<size_t>(i)] = (rng() % 1000) / 1000.0 - 0.5;
        a[static_cast<size_t>(i)] = (rng() % 1000) / 500.0 - 1.0;
      }
      const int events = static_cast<int>(rng() % 4);
      for (int e = 0; e < events; ++e) {
        clap_event_param_value_t ev{};
        ev.header.size = sizeof(ev);
        ev.header.type = CLAP_EVENT_PARAM_VALUE;
        ev.header.time =
            frames > 0 ? static_cast<std::uint32_t>(rng() % static_cast<unsigned>(frames)) : 0;
        ev.param_id = static_cast<clap_id>(rng() % 240);
        ev.note_id = -1;
        ev.value = rng() % 2 ? specials[rng() % 9] : (rng() % 10000) / 10000.0;
        if (ev.param_id == 2) ev.value = 0.0;  // keep the equalizer in the path
        plugin->QueueEvent(&ev.header);
      }
      const double* in[2] = {l.data(), r.data()};
      const double* sc[2] = {a.data(), a.data()};
      double* out[2] = {ol.data(), orr.data()};
      ASSERT_TRUE(plugin->Process(in, b % 3 ? sc : nullptr, out, frames, error)) << error;
      for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(std::isfinite(ol[static_cast<size_t>(i)]) &&
                    std::isfinite(orr[static_cast<size_t>(i)]))
            << "block " << b << " frame " << i;
      }
      if (rng() % 50 == 0) plugin->ResetOnAudioThread();
      if (b % 4 == 0) plugin->Idle();
    }
    EXPECT_EQ(plugin->HostContext().threadViolations(), 0);
    plugin->Deactivate();
  }
}

}  // namespace
}  // namespace kestin::test

namespace kestin::test {
namespace {

// Non-finite values through the host's event path never reach a parameter, so the state saved
// afterwards loads into a fresh instance, with the defaults there.
TEST_F(KestinModuleTest, StateAfterNonFiniteHostValuesReloadsWithDefaults) {
  std::string error;
  ASSERT_TRUE(plugin->Activate(Config(48000.0, 64), error));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const clap_id ids[] = {0, 3, 7, 8, 9, 229};
  std::vector<double> defaults;
  for (clap_id id : ids) {
    double v = 0.0;
    ASSERT_TRUE(plugin->GetParamValue(id, v));
    defaults.push_back(v);
    for (double bad : {nan, inf, -inf}) ASSERT_TRUE(plugin->SetParamValue(id, bad, error));
  }
  ASSERT_TRUE(Render(*plugin, 2, 64, 48000.0));
  std::vector<std::uint8_t> state;
  ASSERT_TRUE(plugin->SaveState(state, error)) << error;
  plugin->Deactivate();

  auto fresh = NewInstance();
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(fresh->LoadState(state, error)) << error;
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    double v = -1.0;
    ASSERT_TRUE(fresh->GetParamValue(ids[i], v));
    EXPECT_EQ(v, defaults[i]) << "parameter " << ids[i];
  }
}

}  // namespace
}  // namespace kestin::test
