/*
 * Gives a test a live plug-in instance and a way to run audio through it. SetUp fills plugin
 * through NewInstance, which loads the module on first use and shares it with later instances.
 * Render advances counters kept in the fixture, so signal phase and idle rhythm carry on from one
 * call to the next.
 */
#pragma once
// KestinEQ.clap loaded through its exported entry, one instance per test, driven by kestin-host's
// CLAP side; preset and settings folders in a fresh temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tests/clap/module_path.h"
#include "tests/support/headless_host.h"
#include "tools/hosting/clap_hosted_plugin.h"

namespace kestin::test {

class KestinModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { plugin = NewInstance(); }

  std::unique_ptr<host::ClapHostedPlugin> NewInstance() {
    std::string error;
    if (!module) module = host::ClapModule::Load(ClapModulePath(), error);
    // EXPECT and a null return, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(module) << error;
    if (!module) return nullptr;
    auto p = host::ClapHostedPlugin::Create(module, "com.Quenlow.KestinEQ", error);
    EXPECT_TRUE(p) << error;
    return p;
  }

  const clap_plugin_t* Raw() const { return plugin->Plugin(); }
  template <typename T>
  const T* Ext(const char* id) const {
    return static_cast<const T*>(Raw()->get_extension(Raw(), id));
  }

  // Blocks of a steady two-tone signal; Idle() after every 20 ms of audio, as a host's UI does.
  bool Render(host::ClapHostedPlugin& p, int blocks, int frames, double rate,
              std::vector<double>* outLeft = nullptr, const std::vector<double>* aux = nullptr) {
    std::vector<double> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
    std::vector<double> ol(static_cast<size_t>(frames)), orr(static_cast<size_t>(frames));
    std::string error;
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(rendered + i) / rate;
        l[static_cast<size_t>(i)] = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * t);
        r[static_cast<size_t>(i)] = 0.3 * std::sin(2.0 * std::numbers::pi * 1250.0 * t);
      }
      const double* in[2] = {l.data(), r.data()};
      const double* sc[2] = {nullptr, nullptr};
      // One mono signal feeds both side-chain channels and must hold blocks * frames samples: with
      // 256 frames, block 2 starts at 512.
      if (aux) sc[0] = sc[1] = aux->data() + static_cast<size_t>(b) * static_cast<size_t>(frames);
      double* out[2] = {ol.data(), orr.data()};
      if (!p.Process(in, aux ? sc : nullptr, out, frames, error)) {
        ADD_FAILURE() << error;
        return false;
      }
      if (outLeft) outLeft->insert(outLeft->end(), ol.begin(), ol.end());
      rendered += frames;
      untilIdle -= frames;
      if (untilIdle <= 0) {
        p.Idle();
        // Added rather than assigned, so the overshoot counts. At 48000 Hz and 512 frames the
        // first block leaves -512, ticks and goes to 448; the second leaves -64 and ticks again;
        // the third leaves 384 and does not.
        untilIdle += static_cast<long>(rate * 0.02);
      }
    }
    return true;
  }

  TempFolder presetFolder{"clap-presets"};
  ScopedEnv presetDir{"KESTIN_PRESET_DIR", presetFolder.Utf8().c_str()};
  // Declared before plugin, so that it is destroyed after it.
  std::shared_ptr<host::ClapModule> module;
  std::unique_ptr<host::ClapHostedPlugin> plugin;
  long rendered = 0;
  long untilIdle = 0;
};

}  // namespace kestin::test
