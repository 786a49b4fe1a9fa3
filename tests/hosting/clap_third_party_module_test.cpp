// kestin-host's CLAP side against a module written elsewhere (Debian's zam-plugins), when it is
// installed: listing and rendering must work through the same code that drives ours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "tools/hosting/clap_hosted_plugin.h"

namespace {

using kestin::host::HostedPlugin;
using kestin::host::OpenClap;
using kestin::host::ProcessConfig;

TEST(ThirdPartyClap, ListsAndRenders) {
#if defined(_WIN32)
  GTEST_SKIP() << "the third-party modules are Linux builds";
#else
  const char* kZamEq = "/usr/lib/clap/ZamEQ2.clap";
  if (!std::filesystem::exists(kZamEq)) GTEST_SKIP() << kZamEq << " is not installed";
  std::string error;
  std::unique_ptr<HostedPlugin> p = OpenClap(kZamEq, error);
  ASSERT_TRUE(p) << error;
  std::ostringstream info;
  p->PrintInfo(info);
  EXPECT_NE(info.str().find("Descriptor:"), std::string::npos) << info.str();
  EXPECT_NE(info.str().find("Audio outputs:"), std::string::npos);
  ASSERT_GT(p->ParamCount(), 0);
  if (std::getenv("KESTIN_SHOW_INFO")) std::cout << info.str();

  ProcessConfig config;
  config.sampleRate = 48000.0;
  config.maxBlockFrames = 256;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  std::vector<double> l(256), r(256), ol(256), orr(256);
  const double* in[2] = {l.data(), r.data()};
  double* out[2] = {ol.data(), orr.data()};
  double energy = 0.0;
  for (int block = 0; block < 40; ++block) {
    for (int i = 0; i < 256; ++i) {
      l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)] =
          0.25 * std::sin(0.05 * (block * 256 + i));
    }
    ASSERT_TRUE(p->Process(in, nullptr, out, 256, error)) << error;
    for (int i = 0; i < 256; ++i) {
      ASSERT_TRUE(std::isfinite(ol[static_cast<size_t>(i)]));
      energy += ol[static_cast<size_t>(i)] * ol[static_cast<size_t>(i)];
    }
    p->Idle();
  }
  EXPECT_GT(energy, 1.0);

  // A value set by name arrives with the next block, as the module's own value query shows.
  std::uint32_t gain = 0;
  ASSERT_TRUE(p->FindParam("master gain", gain));
  ASSERT_TRUE(p->SetParamValue(gain, -12.0, error)) << error;
  ASSERT_TRUE(p->Process(in, nullptr, out, 256, error)) << error;
  double value = 0.0;
  ASSERT_TRUE(p->GetParamValue(gain, value));
  EXPECT_DOUBLE_EQ(value, -12.0);
  // Not every module offers state; when it does, its own bytes must go back in.
  std::vector<std::uint8_t> state;
  if (p->SaveState(state, error)) {
    EXPECT_TRUE(p->LoadState(state, error)) << error;
  }
  p->Deactivate();
#endif
}

}  // namespace
