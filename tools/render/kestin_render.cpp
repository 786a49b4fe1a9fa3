// kestin-render: runs the DSP engine over a WAV file or a generated signal.
//   kestin-render [--settings FILE] [--set FIELD=VALUE]... (--in IN.wav | --signal KIND
//                 [--seconds S] [--level DBFS] [--rate HZ]) [--sidechain SC.wav] [--block N]
//                 [--phase natural|zero] [--switch-phase-at SECONDS]
//                 [--automate SECONDS:FIELD=VALUE]... --out OUT.wav
// --phase sets phaseMode as a reset applies it; --switch-phase-at flips the mode mid-file, and
// the tool then plays the plug-in core's idle hook: every 20 ms of audio it hands the new mode
// over once the engine reports that it is silent and waiting. --automate changes a field at a
// time into the file, at the next block boundary.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "dsp/natural_phase_latency.h"
#include "tools/render/engine_settings.h"
#include "tools/render/signals.h"

namespace {

using kestin::tools::SignalSpec;

struct Stereo {
  std::vector<double> left, right;
  double sampleRate = 48000.0;
  size_t Frames() const { return left.size(); }
};

int Usage(const char* why) {
  if (why) std::fprintf(stderr, "kestin-render: %s\n", why);
  std::fprintf(stderr,
               "usage: kestin-render [--settings FILE] [--set FIELD=VALUE]...\n"
               "         (--in IN.wav | --signal sine:HZ|sweep|white|pink|impulse [--seconds S]\n"
               "          [--level DBFS] [--rate HZ]) [--sidechain SC.wav] [--block N]\n"
               "         [--phase natural|zero] [--switch-phase-at SECONDS]\n"
               "         [--automate SECONDS:FIELD=VALUE]... --out OUT.wav\n");
  return 2;
}

bool ReadWav(const std::string& path, Stereo& audio, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
  if (info.channels < 1 || info.channels > 2) {
    error = path + ": only mono and stereo files are supported";
    return false;
  }
  std::vector<double> interleaved(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_double(file, interleaved.data(), info.frames);
  audio.sampleRate = info.samplerate;
  audio.left.resize(static_cast<size_t>(got));
  audio.right.resize(static_cast<size_t>(got));
  for (sf_count_t i = 0; i < got; ++i) {
    audio.left[i] = interleaved[i * info.channels];
    audio.right[i] = interleaved[i * info.channels + info.channels - 1];
  }
  return true;
}

bool WriteWav(const std::string& path, const Stereo& audio, std::string& error) {
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = static_cast<int>(std::lround(audio.sampleRate));
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::vector<double> interleaved(audio.Frames() * 2);
  for (size_t i = 0; i < audio.Frames(); ++i) {
    interleaved[2 * i] = audio.left[i];
    interleaved[2 * i + 1] = audio.right[i];
  }
  // Floats are written as they are: the engine's output level is what the file holds.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
  const sf_count_t wrote =
      sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(audio.Frames()));
  sf_close(file);
  if (wrote != static_cast<sf_count_t>(audio.Frames())) {
    error = path + ": short write";
    return false;
  }
  return true;
}

void PrintLevels(const char* label, const Stereo& audio) {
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

bool ParseDouble(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end && *end == 0 && std::isfinite(value);
}

}  // namespace

int main(int argc, char** argv) {
  std::string settingsPath, inPath, outPath, sidechainPath, signalText;
  std::vector<std::string> sets;
  struct Automation {
    double seconds;
    std::string assignment;
  };
  std::vector<Automation> automations;
  SignalSpec signal;
  int block = 512;
  bool generatorOptionGiven = false;
  int phase = -1;
  double switchAt = -1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        Usage((std::string(what) + " needs a value").c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    double v = 0;
    if (arg == "--settings")
      settingsPath = next("--settings");
    else if (arg == "--set")
      sets.emplace_back(next("--set"));
    else if (arg == "--automate") {
      // A settings change at a time into the file, applied at the next block boundary.
      const std::string text = next("--automate");
      const size_t colon = text.find(':');
      if (colon == std::string::npos || !ParseDouble(text.substr(0, colon).c_str(), v) || v < 0)
        return Usage("--automate takes SECONDS:FIELD=VALUE");
      automations.push_back({v, text.substr(colon + 1)});
    } else if (arg == "--in")
      inPath = next("--in");
    else if (arg == "--out")
      outPath = next("--out");
    else if (arg == "--sidechain")
      sidechainPath = next("--sidechain");
    else if (arg == "--signal")
      signalText = next("--signal");
    else if (arg == "--seconds") {
      generatorOptionGiven = true;
      if (!ParseDouble(next("--seconds"), v) || v <= 0 || v > 3600)
        return Usage("--seconds takes 0 to 3600");
      signal.seconds = v;
    } else if (arg == "--level") {
      generatorOptionGiven = true;
      if (!ParseDouble(next("--level"), v) || v > 24) return Usage("--level takes dBFS up to +24");
      signal.levelDbfs = v;
    } else if (arg == "--rate") {
      generatorOptionGiven = true;
      if (!ParseDouble(next("--rate"), v) || v < 8000 || v > 384000)
        return Usage("--rate takes 8000 to 384000");
      signal.sampleRate = v;
    } else if (arg == "--block") {
      if (!ParseDouble(next("--block"), v) || v < 1 || v > 65536 || v != std::floor(v))
        return Usage("--block takes 1 to 65536");
      block = static_cast<int>(v);
    } else if (arg == "--phase") {
      const std::string mode = next("--phase");
      if (mode == "natural")
        phase = kestin::kNaturalPhase;
      else if (mode == "zero")
        phase = kestin::kZeroLatency;
      else
        return Usage("--phase takes natural or zero");
    } else if (arg == "--switch-phase-at") {
      if (!ParseDouble(next("--switch-phase-at"), v) || v < 0)
        return Usage("--switch-phase-at takes seconds >= 0");
      switchAt = v;
    } else if (arg == "--help" || arg == "-h") {
      Usage(nullptr);
      return 0;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (outPath.empty()) return Usage("--out is required");
  if (inPath.empty() == signalText.empty()) return Usage("give exactly one of --in and --signal");
  if (!inPath.empty() && generatorOptionGiven)
    return Usage("--seconds, --level and --rate describe a generated --signal, not an --in file");

  kestin::Params params;
  std::string error;
  if (!settingsPath.empty() && !kestin::tools::LoadSettingsFile(params, settingsPath, error)) {
    std::fprintf(stderr, "kestin-render: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& s : sets) {
    if (!kestin::tools::ApplySetting(params, s, error)) {
      std::fprintf(stderr, "kestin-render: --set %s: %s\n", s.c_str(), error.c_str());
      return 1;
    }
  }

  for (const Automation& a : automations) {
    kestin::Params probe = params;
    if (!kestin::tools::ApplySetting(probe, a.assignment, error)) {
      std::fprintf(stderr, "kestin-render: --automate %s: %s\n", a.assignment.c_str(),
                   error.c_str());
      return 1;
    }
  }
  if (phase >= 0) params.phaseMode = phase;

  Stereo input;
  if (!inPath.empty()) {
    if (!ReadWav(inPath, input, error)) {
      std::fprintf(stderr, "kestin-render: %s\n", error.c_str());
      return 1;
    }
  } else {
    if (!kestin::tools::ParseSignalKind(signalText, signal, error)) return Usage(error.c_str());
    input.left = kestin::tools::GenerateSignal(signal);
    input.right = input.left;
    input.sampleRate = signal.sampleRate;
  }
  Stereo sidechain;
  if (!sidechainPath.empty()) {
    if (!ReadWav(sidechainPath, sidechain, error)) {
      std::fprintf(stderr, "kestin-render: %s\n", error.c_str());
      return 1;
    }
    if (sidechain.sampleRate != input.sampleRate) {
      std::fprintf(stderr, "kestin-render: %s: side-chain at %.0f Hz, input at %.0f Hz\n",
                   sidechainPath.c_str(), sidechain.sampleRate, input.sampleRate);
      return 1;
    }
    sidechain.left.resize(input.Frames(), 0.0);
    sidechain.right.resize(input.Frames(), 0.0);
  }

  auto engine = std::make_unique<kestin::DspEngine>();
  kestin::PrepareEngine(*engine, input.sampleRate);
  kestin::SetEngineParams(*engine, params);
  engine->requestedPhaseMode.exchange(params.phaseMode);  // as the reset hook hands it over
  int32_t appliedPhaseMode = params.phaseMode;
  const int startLatency = kestin::NaturalPhaseLatency(appliedPhaseMode, input.sampleRate);
  std::printf("phase mode %s, latency %d samples\n",
              appliedPhaseMode == kestin::kNaturalPhase ? "natural" : "zero", startLatency);

  Stereo output;
  output.sampleRate = input.sampleRate;
  output.left.resize(input.Frames());
  output.right.resize(input.Frames());

  // The switch lands on a block boundary of its own; idle ticks come every 20 ms of audio.
  const size_t switchFrame =
      switchAt >= 0 ? static_cast<size_t>(std::llround(switchAt * input.sampleRate)) : SIZE_MAX;
  const size_t tickFrames =
      std::max<size_t>(1, static_cast<size_t>(std::lround(0.02 * input.sampleRate)));
  size_t nextTick = tickFrames;
  bool switched = false;

  const auto start = std::chrono::steady_clock::now();
  {
    kestin::ScopedAudioFloatControl floatControl;
    for (size_t p = 0; p < input.Frames();) {
      if (!switched && p >= switchFrame) {
        switched = true;
        params.phaseMode = params.phaseMode == kestin::kNaturalPhase ? kestin::kZeroLatency
                                                                     : kestin::kNaturalPhase;
        kestin::SetEngineParams(*engine, params);
        std::printf("%.3f s: phase mode set to %s\n", static_cast<double>(p) / input.sampleRate,
                    params.phaseMode == kestin::kNaturalPhase ? "natural" : "zero");
      }
      size_t end = std::min(input.Frames(), p + static_cast<size_t>(block));
      if (!switched && switchFrame > p && switchFrame < end) end = switchFrame;
      const int n = static_cast<int>(end - p);
      bool changed = false;
      for (Automation& a : automations) {
        if (!a.assignment.empty() && static_cast<double>(p) >= a.seconds * input.sampleRate) {
          kestin::tools::ApplySetting(params, a.assignment, error);
          a.assignment.clear();
          changed = true;
        }
      }
      if (changed) kestin::SetEngineParams(*engine, params);
      const double* in[2] = {input.left.data() + p, input.right.data() + p};
      double* out[2] = {output.left.data() + p, output.right.data() + p};
      const double* sc[2] = {nullptr, nullptr};
      if (!sidechainPath.empty()) {
        sc[0] = sidechain.left.data() + p;
        sc[1] = sidechain.right.data() + p;
      }
      kestin::ProcessEngineBlock(*engine, in, out, n, sidechainPath.empty() ? nullptr : sc);
      p = end;
      // The idle hook's part of the hand-over: never while bypassed, only once the engine is
      // silent and waiting (audio keeps flowing here, so the no-audio fallback never applies).
      while (p >= nextTick) {
        nextTick += tickFrames;
        if (params.phaseMode == appliedPhaseMode || params.bypass) continue;
        if (!engine->phaseSwitchReady.load()) continue;
        appliedPhaseMode = params.phaseMode;
        engine->requestedPhaseMode.exchange(appliedPhaseMode);
        std::printf("%.3f s: hand-over to %s, latency %d samples\n",
                    static_cast<double>(p) / input.sampleRate,
                    appliedPhaseMode == kestin::kNaturalPhase ? "natural" : "zero",
                    kestin::NaturalPhaseLatency(appliedPhaseMode, input.sampleRate));
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (!WriteWav(outPath, output, error)) {
    std::fprintf(stderr, "kestin-render: %s\n", error.c_str());
    return 1;
  }

  const int latency = kestin::NaturalPhaseLatency(engine->activePhaseMode, input.sampleRate);
  std::printf("rendered %zu frames at %.0f Hz, block %d -> %s\n", input.Frames(), input.sampleRate,
              block, outPath.c_str());
  std::printf("latency %d samples\n", latency);
  PrintLevels("input", input);
  PrintLevels("output", output);
  const double perFrame =
      input.Frames() ? seconds * 1e9 / static_cast<double>(input.Frames()) : 0.0;
  std::printf("time %.3f ms, %.1f ns per frame (%.4f%% of real time)\n", seconds * 1e3, perFrame,
              perFrame * input.sampleRate / 1e9 * 100.0);
  return 0;
}
