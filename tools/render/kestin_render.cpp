// kestin-render: runs the DSP engine over a WAV file or a generated signal (usage: --help).
// --phase sets phaseMode as a reset applies it; --switch-phase-at flips the mode mid-file, and
// the tool then plays the plug-in core's idle hook: every 20 ms of audio it hands the new mode
// over once the engine reports that it is silent and waiting. --automate changes a field at a
// time into the file, at the first block boundary at or after it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/render/engine_settings.h"
#include "tools/render/render_options.h"
#include "tools/render/render_run.h"
#include "tools/render/signals.h"
#include "tools/render/stereo_audio.h"
#include "tools/render/wav_files.h"

namespace {

using namespace kestin::tools;

int Refuse(const std::string& why) {
  std::fprintf(stderr, "kestin-render: %s\n", why.c_str());
  PrintUsage(stderr, false);
  return 2;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "kestin-render: %s\n", why.c_str());
  return 1;
}

bool IsRenderRate(uint32_t rate) {
  return rate >= kMinRenderRate && rate <= kMaxRenderRate;
}

// Reads one file the engine is to hear; mono becomes two equal channels.
bool ReadAudioFile(const std::string& path, StereoAudio& audio, std::string& error) {
  std::string warning;
  if (!ReadWav(path, audio, warning, error)) return false;
  if (!warning.empty()) std::fprintf(stderr, "kestin-render: warning: %s\n", warning.c_str());
  if (!IsRenderRate(audio.sampleRate)) {
    error = path + ": " + std::to_string(audio.sampleRate) + " Hz is outside 8000 to 384000 Hz";
    return false;
  }
  return true;
}

// The --in file, or the generated --signal (stereo, equal channels).
bool LoadInput(const RenderOptions& options, StereoAudio& input, std::string& error) {
  if (!options.inPath.empty()) return ReadAudioFile(options.inPath, input, error);
  input.left = GenerateSignal(options.signal);
  input.right = input.left;
  input.sampleRate = static_cast<uint32_t>(options.signal.sampleRate);
  return true;
}

// The side-chain file at the input's rate, cut or padded with silence to the input's length.
bool LoadSidechain(const std::string& path, const StereoAudio& input, StereoAudio& sidechain,
                   std::string& error) {
  if (!ReadAudioFile(path, sidechain, error)) return false;
  if (sidechain.sampleRate != input.sampleRate) {
    error = path + ": side-chain at " + std::to_string(sidechain.sampleRate) + " Hz, input at " +
            std::to_string(input.sampleRate) + " Hz";
    return false;
  }
  sidechain.left.resize(input.Frames(), 0.0);
  sidechain.right.resize(input.Frames(), 0.0);
  return true;
}

void PrintLevels(const char* label, const StereoAudio& audio) {
  for (int c = 0; c < 2; ++c) {
    const std::vector<double>& x = c == 0 ? audio.left : audio.right;
    double peak = 0.0, sum = 0.0;
    for (double v : x) {
      peak = std::max(peak, std::fabs(v));
      sum += v * v;
    }
    const double rms = x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
    auto db = [](double v) { return v > 0 ? 20.0 * std::log10(v) : -INFINITY; };
    std::printf("%-6s %-5s peak %9.3f dBFS  rms %9.3f dBFS\n", label, c == 0 ? "left" : "right",
                db(peak), db(rms));
  }
}

void PrintSummary(const RenderOptions& options, const StereoAudio& input,
                  const RenderResult& result) {
  const double rate = static_cast<double>(input.sampleRate);
  std::printf("rendered %zu frames at %u Hz, block %d -> %s\n", input.Frames(), input.sampleRate,
              options.block, options.outPath.c_str());
  std::printf("latency %d samples\n", result.endLatency);
  PrintLevels("input", input);
  PrintLevels("output", result.output);
  const double perFrame =
      input.Frames() ? result.processSeconds * 1e9 / static_cast<double>(input.Frames()) : 0.0;
  std::printf("time %.3f ms, %.1f ns per frame (%.4f%% of real time)\n",
              result.processSeconds * 1e3, perFrame, perFrame * rate / 1e9 * 100.0);
}

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  switch (ParseRenderOptions(argc, argv, options, error)) {
    case ParseOutcome::kHelp:
      PrintUsage(stdout, true);
      return 0;
    case ParseOutcome::kFields:
      std::fputs(DescribeSettingsFields().c_str(), stdout);
      return 0;
    case ParseOutcome::kRefused:
      return Refuse(error);
    case ParseOutcome::kRender:
      break;
  }

  kestin::Params params;
  if (!BuildParams(options, params, error)) return Fail(error);
  StereoAudio input, sidechain;
  if (!LoadInput(options, input, error)) return Fail(error);
  const bool useSidechain = !options.sidechainPath.empty();
  if (useSidechain && !LoadSidechain(options.sidechainPath, input, sidechain, error))
    return Fail(error);

  const RenderPlan plan = PlanRender(options, params, input.sampleRate);
  const RenderResult result =
      RenderThroughEngine(plan, input, useSidechain ? &sidechain : nullptr, stdout);
  if (!WriteWav(options.outPath, result.output, error)) return Fail(error);
  PrintSummary(options, input, result);
  return 0;
}
