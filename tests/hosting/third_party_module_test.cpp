// kestin-host's library against a VST3 module nobody here wrote: Debian's zam-plugins bundle
// ZamEQ2 (a separate controller class, mono buses, 32-bit processing). Skipped when not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "tools/hosting/vst3_plugin.h"

namespace {

using namespace kestin::host;

const char* kZamEq2 = "/usr/lib/vst3/ZamEQ2.vst3";

#if defined(_WIN32)
bool Installed() {
  return false;
}
#else
bool Installed() {
  return std::filesystem::exists(kZamEq2);
}
#endif

TEST(ThirdPartyModule, ListsAndRendersThroughZamEq2) {
  if (!Installed()) GTEST_SKIP() << "zam-plugins is not installed";
  std::string error;
  std::unique_ptr<HostedPlugin> plugin = OpenModule(kZamEq2, error);
  ASSERT_TRUE(plugin) << error;
  std::ostringstream listing;
  plugin->PrintInfo(listing);
  EXPECT_NE(listing.str().find("Audio Module Class"), std::string::npos);
  EXPECT_NE(listing.str().find("Master Gain"), std::string::npos);

  std::uint32_t gain = 0;
  ASSERT_TRUE(plugin->FindParam("master gain", gain));  // case-insensitive name lookup
  ASSERT_TRUE(plugin->SetParamText(gain, "-6", error)) << error;

  ProcessConfig config;
  config.precision = Precision::k32;
  config.maxBlockFrames = 256;
  ASSERT_TRUE(plugin->Activate(config, error)) << error;
  const int frames = 4800;
  std::vector<double> in(frames), outL(frames), outR(frames);
  for (int i = 0; i < frames; ++i)
    in[static_cast<std::size_t>(i)] =
        0.5 * std::sin(2 * 3.14159265358979323846 * 1000.0 * i / 48000.0);
  for (int pos = 0; pos < frames; pos += 256) {
    const double* inPtr[2] = {in.data() + pos, in.data() + pos};
    double* outPtr[2] = {outL.data() + pos, outR.data() + pos};
    ASSERT_TRUE(plugin->Process(inPtr, nullptr, outPtr, std::min(256, frames - pos), error))
        << error;
    plugin->Idle();
  }
  // Master gain -6 dB on a flat EQ: the settled output is half the input (within the gain's
  // smoothing).
  double peak = 0;
  for (int i = frames / 2; i < frames; ++i)
    peak = std::max(peak, std::fabs(outL[static_cast<std::size_t>(i)]));
  EXPECT_NEAR(20 * std::log10(peak / 0.5), -6.0, 0.3);

  std::vector<std::uint8_t> state;
  ASSERT_TRUE(plugin->SaveState(state, error)) << error;
  EXPECT_FALSE(state.empty());
  plugin->Deactivate();
}

}  // namespace
