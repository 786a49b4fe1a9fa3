#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/render/render_options.h"
#include "tools/render/render_run.h"
#include "tools/render/signals.h"

namespace kestin::tools {
namespace {

// White noise: no sample is zero, so a change shows from its first sample.
StereoAudio Noise(uint32_t rate, double seconds) {
  SignalDescription signal;
  signal.kind = "white";
  signal.seconds = seconds;
  signal.sampleRate = rate;
  StereoAudio audio;
  audio.left = GenerateSignal(signal);
  audio.right = audio.left;
  audio.sampleRate = rate;
  return audio;
}

RenderOptions Options(const std::string& extra) {
  std::vector<std::string> words{"kestin-render", "--signal", "white", "--out", "o.wav"};
  for (size_t at = 0; at < extra.size();) {
    const size_t space = extra.find(' ', at);
    words.push_back(extra.substr(at, space - at));
    at = space == std::string::npos ? extra.size() : space + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  RenderOptions options;
  std::string error;
  EXPECT_EQ(ParseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, error),
            ParseOutcome::kRender)
      << extra << ": " << error;
  return options;
}

RenderResult Render(const std::string& extra, const StereoAudio& input) {
  const RenderOptions options = Options(extra);
  Params params;
  std::string error;
  EXPECT_TRUE(BuildParams(options, params, error)) << error;
  return RenderThroughEngine(PlanRender(options, params, input.sampleRate), input, nullptr,
                             nullptr);
}

size_t FirstDifference(const StereoAudio& a, const StereoAudio& b) {
  for (size_t i = 0; i < a.Frames(); ++i)
    if (a.left[i] != b.left[i] || a.right[i] != b.right[i]) return i;
  return a.Frames();
}

struct ScheduleCase {
  uint32_t rate;
  int block;
  const char* time;
  size_t firstChangedFrame;  // the first block start at or after time x rate
};

// A gain change is heard from the first sample of the block it is applied in; everything before
// is the same render as without it.
TEST(RenderSchedule, AutomationLandsOnTheFirstBlockAtOrAfterItsSample) {
  const ScheduleCase cases[] = {
      {48000, 480, "0.07", 3360},    // 3360 exactly, a block start (a double product overshoots)
      {48000, 512, "0.544", 26112},  // 51 blocks of 512, the same trap
      {44100, 441, "0.07", 3087},   {96000, 480, "0.035", 3360},
      {48000, 512, "0.07", 3584},    // 3360 falls inside a block: the next block start
      {8000, 32, "0.0600625", 512},  // 480.5 samples round up to 481: the next start
      {8000, 32, "0.0600624", 480},  // 480.4992 samples round down to 480, a start
      {48000, 512, "0", 0},
  };
  for (const ScheduleCase& c : cases) {
    const StereoAudio input = Noise(c.rate, 0.6);
    const std::string block = "--block " + std::to_string(c.block);
    const RenderResult plain = Render(block, input);
    const RenderResult changed =
        Render(block + " --automate " + c.time + ":outputGainDb=-6", input);
    EXPECT_EQ(FirstDifference(plain.output, changed.output), c.firstChangedFrame)
        << c.time << " s at " << c.rate << " Hz, block " << c.block;
  }
}

// The phase switch starts a block of its own at its sample; an automation at the same time must
// land on that same block, by the same rounding.
TEST(RenderSchedule, SwitchAndAutomationShareOneRoundingRule) {
  const struct {
    const char* time;
    size_t frame;
  } cases[] = {{"0.07", 560}, {"0.0600625", 481}, {"0.0600624", 480}, {"0.25", 2000}};
  const StereoAudio input = Noise(8000, 0.5);
  for (const auto& c : cases) {
    const std::string switchAt = std::string("--block 512 --switch-phase-at ") + c.time;
    const RenderResult switched = Render(switchAt, input);
    const RenderResult both =
        Render(switchAt + " --automate " + c.time + ":outputGainDb=-6", input);
    EXPECT_EQ(FirstDifference(switched.output, both.output), c.frame) << c.time;
  }
}

}  // namespace
}  // namespace kestin::tools
