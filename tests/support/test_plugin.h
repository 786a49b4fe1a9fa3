#pragma once
// A tiny plug-in over the framework base for tests of the base and of format wrappers: one
// continuous "Gain" parameter (0..2, linear, default 1) and one boolean "Mute", stereo in with a
// stereo side-chain ("2.2-2"), out = in x gain (0 when muted); the side-chain samples are summed
// into sidechainSum so that feeding them can be checked. It records what its hooks saw.
// Audio-thread members are plain: tests read them after processing, on the same thread. The
// change lists are reserved, so the first 4,096 changes allocate nothing.
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/plugin_base.h"

namespace kestin::test {

inline framework::PluginConfig TestPluginConfig() {
  framework::PluginConfig config;
  config.numParams = 2;
  config.numPresets = 2;
  config.channelIO = "2.2-2";
  config.pluginName = "Test Plug";
  config.productName = "Test Plug";
  config.makerName = "Tests";
  config.versionNumber = 0x00010203;
  config.pluginCode = framework::FourCharCode("TsPl");
  config.makerCode = framework::FourCharCode("TSTS");
  config.hasEditor = true;
  config.editorWidth = 400;
  config.editorHeight = 300;
  config.minEditorWidth = 200;
  config.minEditorHeight = 100;
  return config;
}

class TestPlugin : public framework::PluginBase {
 public:
  static constexpr int kGain = 0;
  static constexpr int kMute = 1;

  TestPlugin() : PluginBase(TestPluginConfig()) {
    GetParam(kGain).InitDouble("Gain", 1.0, 0.0, 2.0, 0.01, "", framework::ParamShape::kLinear);
    GetParam(kMute).InitBool("Mute", false);
    hostChanges.reserve(4096);
    uiChanges.reserve(4096);
  }

  void ProcessAudioBlock(const double* const* in, double* const* out, int frames) override {
    ++blocks;
    lastFrames = frames;
    framesTotal += frames;
    const double g = GetParam(kMute).Value() >= 0.5 ? 0.0 : GetParam(kGain).Value();
    for (int i = 0; i < frames; ++i) {
      const double side = in[2][i] + in[3][i];
      sidechainSum += side;
      out[0][i] = in[0][i] * g;
      out[1][i] = in[1][i] * g;
    }
  }
  void ResetProcessing() override { ++resets; }
  void OnParamChange(int index, framework::ParamSource, int) override {
    hostChanges.push_back(index);
  }
  void OnParamChangeUI(int index, framework::ParamSource) override { uiChanges.push_back(index); }
  void IdleTick() override { ++idleTicks; }
  // State: the two values as raw doubles behind a 4-byte tag.
  bool SaveState(framework::ByteChunk& chunk) override {
    double values[2] = {GetParam(kGain).Value(), GetParam(kMute).Value()};
    chunk.PutBytes("TSTP", 4);
    chunk.PutBytes(values, sizeof(values));
    return !chunk.Empty();
  }
  int64_t LoadState(const framework::ByteChunk& chunk, int64_t start) override {
    char tag[4];
    double values[2];
    int64_t pos = chunk.GetBytes(tag, 4, start);
    if (pos < 0 || std::memcmp(tag, "TSTP", 4) != 0) return -1;
    pos = chunk.GetBytes(values, sizeof(values), pos);
    if (pos < 0) return -1;
    GetParam(kGain).Set(values[0]);
    GetParam(kMute).Set(values[1]);
    return pos;
  }
  void NotifyStateRestored() override {
    ++restoreNotices;
    PluginBase::NotifyStateRestored();
  }
  bool HandleEditorMessage(int msgTag, int, int dataSize, const void*) override {
    lastMessageTag = msgTag;
    return dataSize == 4;
  }

  int blocks = 0;
  int lastFrames = -1;
  long long framesTotal = 0;
  double sidechainSum = 0.0;
  int resets = 0;
  int idleTicks = 0;
  int restoreNotices = 0;
  int lastMessageTag = -1;
  std::vector<int> hostChanges;
  std::vector<int> uiChanges;
};

}  // namespace kestin::test
