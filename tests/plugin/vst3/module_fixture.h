#pragma once
// Shared pieces of the module tests: the bundle's path, a private preset folder, instances made
// through the module's factory, and block-by-block rendering through the real interfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/bounded_wait.h"
#include "tests/support/signals.h"
#include "tools/hosting/vst3_plugin.h"

namespace kestin::test {

inline void UsePrivatePresetFolder() {
  static const bool done = [] {
    std::string dir = std::string(KESTIN_TEST_TMP) + "/presets";
#if defined(_WIN32)
    dir = "Z:" + dir;  // KESTIN_TEST_TMP is a Linux path
    _putenv_s("KESTIN_PRESET_DIR", dir.c_str());
#else
    setenv("KESTIN_PRESET_DIR", dir.c_str(), 1);
#endif
    return true;
  }();
  (void)done;
}

inline std::shared_ptr<host::Vst3Module> LoadKestinModule() {
  UsePrivatePresetFolder();
  std::string error;
  std::shared_ptr<host::Vst3Module> module = host::Vst3Module::Load(KESTIN_TEST_VST3_BUNDLE, error);
  EXPECT_TRUE(module) << error;
  return module;
}

// The host the module tests play: one that holds a non-recursive lock across every call into
// the plug-in, so that a call back into the host from inside one fails the test (such hosts
// hang there).
inline host::HostOptions LockingHost(host::RunLoopPlace runLoop = host::RunLoopPlace::kContext) {
  host::HostOptions options;
  options.runLoop = runLoop;
  options.lockCalls = true;
  return options;
}

inline std::unique_ptr<host::Vst3Plugin> NewInstance(
    const std::shared_ptr<host::Vst3Module>& module,
    const host::HostOptions& options = LockingHost()) {
  std::string error;
  std::unique_ptr<host::Vst3Plugin> plugin = host::Vst3Plugin::Create(module, -1, error, options);
  EXPECT_TRUE(plugin) << error;
  if (plugin) plugin->Context().onReentry = [](const std::string& what) { ADD_FAILURE() << what; };
  return plugin;
}

// Idles as a host's UI loop does until done() holds: the tick that tells the host what changed
// comes from a timer, which on Windows and on our own thread runs on real time, so it is waited
// for (up to the generous limit), never assumed within a number of idle calls.
template <class Done>
inline ::testing::AssertionResult IdleUntil(host::Vst3Plugin& plugin, Done done) {
  return WaitUntil(done, "the plug-in's idle tick never brought it about", [&] { plugin.Idle(); });
}

struct Stereo {
  std::vector<double> l, r;
};

inline Stereo Sine(double hz, double rate, int frames, double amplitude = 0.25) {
  Stereo s;
  s.l.resize(static_cast<std::size_t>(frames));
  s.r.resize(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    s.l[static_cast<std::size_t>(i)] =
        amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * i / rate);
    s.r[static_cast<std::size_t>(i)] = 0.5 * s.l[static_cast<std::size_t>(i)];
  }
  return s;
}

// Renders in through an activated plug-in in blocks of block frames (aux optional).
inline Stereo Render(host::HostedPlugin& plugin, const Stereo& in, int block,
                     const Stereo* aux = nullptr) {
  Stereo out;
  const int frames = static_cast<int>(in.l.size());
  out.l.resize(in.l.size());
  out.r.resize(in.r.size());
  std::string error;
  for (int pos = 0; pos < frames; pos += block) {
    int n = std::min(block, frames - pos);
    const double* i[2] = {in.l.data() + pos, in.r.data() + pos};
    const double* a[2] = {aux ? aux->l.data() + pos : nullptr, aux ? aux->r.data() + pos : nullptr};
    double* o[2] = {out.l.data() + pos, out.r.data() + pos};
    EXPECT_TRUE(plugin.Process(i, aux ? a : nullptr, o, n, error)) << error;
  }
  return out;
}

}  // namespace kestin::test
