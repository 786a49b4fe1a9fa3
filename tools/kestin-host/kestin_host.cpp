// kestin-host: a command-line VST3 (and CLAP) host. Loads a module, creates its first audio
// effect, applies parameters, programs and state, renders a WAV file or a generated signal
// through it block by block, and reports latency, tail and levels.
//   kestin-host MODULE [--list] [--set NAME-OR-ID=TEXT]... [--set-normalized ID=X]...
//               [--program N] [--load-state FILE] [--save-state FILE] [--aux FILE.wav]
//               [--block N] [--precision 32|64] [--rate HZ]
//               [--in IN.wav | --signal KIND [--seconds S] [--level DBFS]] [--out OUT.wav]
//               [--run-loop context|handler|none] [--host-lock]
//               [--state-context preset|duplicate|project] [--no-timer-support]
//               [--editor SECONDS [--size WxH] [--scale S] [--screenshot FILE.png]
//                [--events FILE] [--no-audio] [--cycles N]]   (Windows builds; see editor_mode.h)
// --run-loop says where a Linux VST3 host offers its run loop (none: headless hosts, which then
// idle on real time); --host-lock holds one non-recursive lock across every call into the
// plug-in, as some hosts do, and fails when the plug-in calls the host from inside one.
// --state-context saves and loads a CLAP plug-in's state through its state-context extension
// with that purpose; --no-timer-support offers a CLAP plug-in no timer-support extension.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tools/hosting/clap_hosted_plugin.h"
#include "tools/hosting/hosted_plugin.h"
#include "tools/hosting/wav_file.h"
#include "tools/kestin-host/editor_mode.h"
#include "tools/render/signals.h"

namespace {

using kestin::host::HostedPlugin;
using kestin::host::WavData;

// Returns 2 so that a caller can write return Usage(...) and end main with the bad-command-line
// exit code; failures after parsing mostly end with 1 instead. An empty why prints the usage text
// alone, which is how --help and a call without arguments come here, so these also exit with 2.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "kestin-host: %s\n", why.c_str());
  std::fprintf(
      stderr,
      "usage: kestin-host MODULE [--list] [--set NAME-OR-ID=TEXT]... [--set-normalized ID=X]...\n"
      "         [--program N] [--load-state FILE] [--save-state FILE] [--aux FILE.wav]\n"
      "         [--block N] [--precision 32|64] [--rate HZ]\n"
      "         [--in IN.wav | --signal sine:HZ|sweep|white|pink|impulse [--seconds S] [--level "
      "DBFS]]\n"
      "         [--out OUT.wav] [--run-loop context|handler|none] [--host-lock]\n"
      "         [--state-context preset|duplicate|project] [--no-timer-support]\n"
      "         [--editor SECONDS [--size WxH] [--scale S] [--screenshot FILE.png] [--events "
      "FILE] [--no-audio] [--cycles N]]\n");
  return 2;
}

// True only when strtod consumed the whole text: "0.5" passes, "48k" stops at the k and fails, and
// empty text fails. out is written even on failure, so callers must test the result before using
// it. Ranges are left to the caller.
bool ParseDouble(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// Same whole-text rule as ParseDouble. The base is fixed at 10, so "010" is ten and "0x10" fails
// at the x.
bool ParseInt(const std::string& text, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end == text.c_str() + text.size();
}

// Going through u8string makes the path constructor read the bytes as UTF-8. A plain std::string
// would be read in the platform's narrow encoding, which on Windows can turn non-ASCII names into
// other ones.
std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// False means the file could not be opened. An empty file succeeds and leaves bytes empty. Binary
// mode matters because state is opaque data, and newline translation would alter it.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Replaces an existing file. If the open fails, the stream is already in its failed state, write
// does nothing and the result is false, so one check at the end covers both steps.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The input as two channels (a mono file feeds both).
std::vector<std::vector<double>> Stereo(const WavData& wav) {
  std::vector<std::vector<double>> ch(2);
  // No channels at all gives two empty ones, so callers can index [0] and [1] without a check.
  // Channels past the second are dropped.
  ch[0] = wav.channels.empty() ? std::vector<double>() : wav.channels[0];
  ch[1] = wav.channels.size() > 1 ? wav.channels[1] : ch[0];
  return ch;
}

// Reports its own errors and returns only success or failure; the returns use the comma operator
// to print and yield false in one statement. Both callers in main run it after Deactivate.
bool SaveStateTo(HostedPlugin& plugin, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!plugin.SaveState(bytes, error))
    return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), false;
  if (!WriteFile(path, bytes))
    return std::fprintf(stderr, "kestin-host: cannot write %s\n", path.c_str()), false;
  std::printf("state: %zu bytes to %s\n", bytes.size(), path.c_str());
  return true;
}

}  // namespace

// Works in a fixed order whatever the order of the options: parse everything, open the module,
// load state, prepare the input, activate, select the program, apply the edits, then run the
// editor or the render, and save last. Each stage can override what an earlier one set, so moving
// one changes the result.
int main(int argc, char** argv) {
  if (argc < 2) return Usage("");
  std::string modulePath = argv[1];
  if (modulePath == "--help" || modulePath == "-h") return Usage("");
  bool list = false;
  std::vector<std::pair<std::string, std::string>> textSets, normalizedSets;
  // -1 means no --program was given, as the parser accepts only 0 and up. Both are long because
  // ParseInt writes a long.
  long program = -1, block = 256;
  // The Given flags tell an explicit option from a default of the same value: precisionGiven
  // decides whether 64 bits may fall back to 32, and rateGiven whether the rate is compared with
  // the input file's.
  bool wide = true, precisionGiven = false, rateGiven = false, signalOptions = false;
  std::string loadState, saveState, auxPath, inPath, outPath, signalText;
  kestin::tools::SignalDescription signal;
  kestin::host::HostOptions hostOptions;
  // 0 stands for no --state-context; the three CLAP purposes are all nonzero.
  std::uint32_t stateContext = 0;
  kestin::host::EditorOptions editor;
  bool editorMode = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the following argument as the value and moves the loop's own i past it, so the value
    // is not parsed as an option. It exits directly because a lambda returning a string cannot
    // return from main.
    auto next = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        Usage(std::string(name) + " needs a value");
        std::exit(2);
      }
      return argv[++i];
    };
    auto splitAssign = [&](const std::string& text, const char* name) {
      // Splits at the first '=', so "Mode=a=b" gives the name "Mode" and the value "a=b". "Gain="
      // is accepted with an empty value, while "=x" has no name and is refused.
      std::size_t eq = text.find('=');
      if (eq == std::string::npos || eq == 0) {
        Usage(std::string(name) + " takes NAME=VALUE");
        std::exit(2);
      }
      return std::make_pair(text.substr(0, eq), text.substr(eq + 1));
    };
    double v = 0;
    if (arg == "--run-loop") {
      const std::string place = next("--run-loop");
      if (place == "context")
        hostOptions.runLoop = kestin::host::RunLoopPlace::kContext;
      else if (place == "handler")
        hostOptions.runLoop = kestin::host::RunLoopPlace::kHandler;
      else if (place == "none")
        hostOptions.runLoop = kestin::host::RunLoopPlace::kNone;
      else
        return Usage("--run-loop takes context, handler or none");
    } else if (arg == "--state-context") {
      const std::string purpose = next("--state-context");
      if (purpose == "preset")
        stateContext = CLAP_STATE_CONTEXT_FOR_PRESET;
      else if (purpose == "duplicate")
        stateContext = CLAP_STATE_CONTEXT_FOR_DUPLICATE;
      else if (purpose == "project")
        stateContext = CLAP_STATE_CONTEXT_FOR_PROJECT;
      else
        return Usage("--state-context takes preset, duplicate or project");
    } else if (arg == "--no-timer-support") {
      hostOptions.clapTimerSupport = false;
    } else if (arg == "--host-lock") {
      hostOptions.lockCalls = true;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--set") {
      textSets.push_back(splitAssign(next("--set"), "--set"));
    } else if (arg == "--set-normalized") {
      // The value stays text here. It is parsed as a number only after activation, when the name
      // is looked up, so a bad number is reported late.
      normalizedSets.push_back(splitAssign(next("--set-normalized"), "--set-normalized"));
    } else if (arg == "--program") {
      if (!ParseInt(next("--program"), program) || program < 0)
        return Usage("--program takes an index >= 0");
    } else if (arg == "--load-state") {
      loadState = next("--load-state");
    } else if (arg == "--save-state") {
      saveState = next("--save-state");
    } else if (arg == "--aux") {
      auxPath = next("--aux");
    } else if (arg == "--block") {
      if (!ParseInt(next("--block"), block) || block < 1 || block > 65536)
        return Usage("--block takes 1 to 65536");
    } else if (arg == "--precision") {
      std::string p = next("--precision");
      if (p != "32" && p != "64") return Usage("--precision takes 32 or 64");
      wide = p == "64";
      precisionGiven = true;
    } else if (arg == "--rate") {
      if (!ParseDouble(next("--rate"), v) || v < 8000 || v > 384000)
        return Usage("--rate takes 8000 to 384000");
      // Kept in the signal description even when no signal is generated: without any input, this
      // is the rate the plug-in is activated at.
      signal.sampleRate = v;
      rateGiven = true;
    } else if (arg == "--in") {
      inPath = next("--in");
    } else if (arg == "--signal") {
      signalText = next("--signal");
    } else if (arg == "--seconds") {
      if (!ParseDouble(next("--seconds"), v) || v <= 0 || v > 3600)
        return Usage("--seconds takes 0 to 3600");
      signal.seconds = v;
      // Remembered so that --in can refuse --seconds and --level. --rate does not set it, since it
      // may accompany --in when it equals the file's rate.
      signalOptions = true;
    } else if (arg == "--level") {
      if (!ParseDouble(next("--level"), v) || v > 24) return Usage("--level takes dBFS up to +24");
      signal.levelDbfs = v;
      signalOptions = true;
    } else if (arg == "--out") {
      outPath = next("--out");
    } else if (arg == "--editor") {
      if (!ParseDouble(next("--editor"), v) || v < 0 || v > 3600)
        return Usage("--editor takes 0 to 3600 seconds");
      editor.seconds = v;
      editorMode = true;
    } else if (arg == "--size") {
      const std::string s = next("--size");
      const std::size_t x = s.find('x');
      long ew = 0, eh = 0;
      // The npos test must come first, because the substr calls depend on a real position.
      // "800x600" gives 800 and 600; "800x" fails on the empty height, and "800x600x2" fails
      // because "600x2" is not wholly a number.
      if (x == std::string::npos || !ParseInt(s.substr(0, x), ew) ||
          !ParseInt(s.substr(x + 1), eh) || ew < 1 || eh < 1 || ew > 65536 || eh > 65536)
        return Usage("--size takes WxH");
      editor.width = static_cast<int>(ew);
      editor.height = static_cast<int>(eh);
    } else if (arg == "--scale") {
      // 0 is refused because a scale of 0 in EditorOptions means that none was given.
      if (!ParseDouble(next("--scale"), v) || v <= 0 || v > 8) return Usage("--scale takes 0 to 8");
      editor.scale = static_cast<float>(v);
    } else if (arg == "--screenshot") {
      editor.screenshot = next("--screenshot");
    } else if (arg == "--cycles") {
      long n = 0;
      if (!ParseInt(next("--cycles"), n) || n < 0 || n > 1000)
        return Usage("--cycles takes 0 to 1000");
      editor.cycles = static_cast<int>(n);
    } else if (arg == "--no-audio") {
      editor.audio = false;
    } else if (arg == "--events") {
      editor.events = next("--events");
    } else {
      return Usage("unknown option " + arg);
    }
  }
  // Checked after the loop, so conflicting options are caught in either order and before the
  // module is loaded.
  if (!inPath.empty() && !signalText.empty()) return Usage("give at most one of --in and --signal");
  if (!inPath.empty() && signalOptions)
    return Usage("--seconds and --level describe a generated --signal");

  std::string error;
  // The host options go in when the module is opened, so every option that changes them has to be
  // parsed by now.
  std::unique_ptr<HostedPlugin> plugin = kestin::host::OpenModule(modulePath, error, hostOptions);
  if (!plugin) {
    std::fprintf(stderr, "kestin-host: %s\n", error.c_str());
    return 1;
  }
  if (list) plugin->PrintInfo(std::cout);
  // Has to precede LoadState below, so that the purpose is in place for loading as well as for the
  // later save. The cast gives null for a plug-in that is not CLAP, which ends as a usage error.
  if (stateContext != 0) {
    auto* clap = dynamic_cast<kestin::host::ClapHostedPlugin*>(plugin.get());
    if (clap == nullptr) return Usage("--state-context is for CLAP plug-ins");
    clap->stateContext = stateContext;
  }

  // Loaded before activation, so that --program, --set and --set-normalized act on top of the
  // loaded state.
  if (!loadState.empty()) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(loadState, bytes))
      return std::fprintf(stderr, "kestin-host: cannot read %s\n", loadState.c_str()), 1;
    if (!plugin->LoadState(bytes, error))
      return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
  }

  // The input: a file, a generated signal, or nothing (then only the queries and state run).
  WavData input;
  // False when there is neither a file nor a signal. The two input channels then stay empty and
  // the render loop below makes no pass.
  bool render = !inPath.empty() || !signalText.empty();
  if (!inPath.empty()) {
    if (!kestin::host::ReadWav(inPath, input, error))
      return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
    // An exact comparison, since nothing here resamples: the file's own rate is used for
    // activation. The test needs rateGiven because signal.sampleRate otherwise holds only a
    // default.
    if (rateGiven && input.sampleRate != signal.sampleRate)
      return std::fprintf(stderr, "kestin-host: --rate differs from %s's rate\n", inPath.c_str()),
             1;
  } else if (!signalText.empty()) {
    if (!kestin::tools::ParseSignalKind(signalText, signal, error)) return Usage(error);
    std::vector<double> mono = kestin::tools::GenerateSignal(signal);
    input.sampleRate = signal.sampleRate;
    input.channels = {mono, mono};
  } else {
    input.sampleRate = signal.sampleRate;
  }
  std::vector<std::vector<double>> in = Stereo(input);
  std::vector<std::vector<double>> aux;
  if (!auxPath.empty()) {
    WavData auxWav;
    if (!kestin::host::ReadWav(auxPath, auxWav, error))
      return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
    // The render loop indexes the side-chain with the input's positions, so it must be as long as
    // the input. With 48000 input frames, a side-chain of 30000 gets 18000 zeros, and a longer one
    // is cut.
    aux = Stereo(auxWav);
    // A render takes the input's length; the editor loops the side-chain on its own.
    if (!editorMode)
      for (auto& c : aux) c.resize(in[0].size(), 0.0);
  }

  kestin::host::ProcessConfig config;
  config.sampleRate = input.sampleRate;
  // An upper limit for each Process call. The render loop keeps to it by never passing more than
  // block frames.
  config.maxBlockFrames = static_cast<int>(block);
  config.precision = wide ? kestin::host::Precision::k64 : kestin::host::Precision::k32;
  config.sidechain = !auxPath.empty();
  bool activated = plugin->Activate(config, error);
  // Only the default may fall back: an explicit --precision 64 that the plug-in refuses ends the
  // run. After a retry, error is what the second attempt left.
  if (!activated && !precisionGiven && wide) {
    // 64 bits is only the default: a plug-in without it renders in 32.
    config.precision = kestin::host::Precision::k32;
    activated = plugin->Activate(config, error);
  }
  if (!activated) return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;

  // For calls of zero frames, which carry changes but no audio, so null inputs are enough. The
  // scratch outputs still give the call real buffers.
  const double* noIn[2] = {nullptr, nullptr};
  std::vector<double> scratchL(static_cast<std::size_t>(block)),
      scratchR(static_cast<std::size_t>(block));
  double* scratch[2] = {scratchL.data(), scratchR.data()};
  // The program comes before the single edits, so that they adjust the chosen program and are not
  // replaced by it.
  if (program >= 0) {
    if (!plugin->SelectProgram(static_cast<int>(program), error))
      return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
    plugin->Process(noIn, nullptr, scratch, 0,
                    error);  // deliver the program change before the edits
    plugin->Idle();
  }
  // All --set edits run first, in command-line order, and all --set-normalized edits after them.
  // When both name the same parameter, the normalized one is made last, even if it was typed
  // first.
  for (const auto& [name, text] : textSets) {
    std::uint32_t id = 0;
    if (!plugin->FindParam(name, id))
      return std::fprintf(stderr, "kestin-host: no parameter %s\n", name.c_str()), 1;
    if (!plugin->SetParamText(id, text, error))
      return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
  }
  for (const auto& [name, text] : normalizedSets) {
    std::uint32_t id = 0;
    double value = 0;
    if (!plugin->FindParam(name, id))
      return std::fprintf(stderr, "kestin-host: no parameter %s\n", name.c_str()), 1;
    if (!ParseDouble(text, value)) return Usage("--set-normalized takes ID=X with a number X");
    if (!plugin->SetParamValue(id, value, error))
      return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
  }
  // With an input there is audio to process after the edits; without one, no later Process call in
  // this function would carry them, and the state saved below could miss them.
  if (!render) plugin->Process(noIn, nullptr, scratch, 0, error);  // deliver the edits

  // Takes in and aux at their own lengths, and in may be empty. This branch returns, so the
  // render, the level report and --out below apply only to runs without --editor.
  if (editorMode) {
    editor.modulePath = modulePath;
    editor.blockFrames = static_cast<int>(block);
    editor.sampleRate = input.sampleRate;
    int rc = kestin::host::RunEditor(*plugin, editor, in, aux);
    plugin->Deactivate();
    // The state the editor session leaves.
    if (!saveState.empty() && !SaveStateTo(*plugin, saveState)) rc = 1;
    return rc;
  }

  const std::size_t frames = in[0].size();
  // As long as the input and filled from the same positions, so the output keeps the plug-in's
  // latency as a delay at its start, and a tail past the input's end is not rendered.
  std::vector<std::vector<double>> out(2, std::vector<double>(frames));
  // In samples: 0.020 × 48000 = 960. It is a double because a rate need not give a whole number.
  const double idleEvery = 0.020 * input.sampleRate;
  double sinceIdle = 0.0;
  for (std::size_t pos = 0; pos < frames;) {
    // The last block may be shorter: 1000 frames in blocks of 256 run as 256, 256, 256 and 232.
    int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - pos));
    const double* inPtr[2] = {in[0].data() + pos, in[1].data() + pos};
    const double* auxPtr[2] = {aux.empty() ? nullptr : aux[0].data() + pos,
                               aux.empty() ? nullptr : aux[1].data() + pos};
    double* outPtr[2] = {out[0].data() + pos, out[1].data() + pos};
    if (!plugin->Process(inPtr, aux.empty() ? nullptr : auxPtr, outPtr, n, error))
      return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
    // The remainder in sinceIdle carries over, so the average pace holds for any block size. At
    // 48000 Hz, blocks of 256 reach 1024 after the fourth, which idles once and keeps 64; a single
    // block of 4096 idles four times and keeps 256.
    pos += static_cast<std::size_t>(n);
    // The host's UI loop runs its timers every 20 ms of rendered audio.
    for (sinceIdle += n; sinceIdle >= idleEvery; sinceIdle -= idleEvery) plugin->Idle();
  }

  // Latency and tail are asked for while the plug-in is still active, and also when nothing was
  // rendered.
  std::printf("latency %u samples\n", plugin->LatencySamples());
  std::uint32_t tail = plugin->TailSamples();
  // The largest 32-bit value marks an endless tail and is not printed as a sample count.
  if (tail == 0xFFFFFFFFu)
    std::printf("tail infinite\n");
  else
    std::printf("tail %u samples\n", tail);
  if (render) {
    for (int c = 0; c < 2; ++c) {
      double peak = 0.0, sum = 0.0;
      for (double s : out[static_cast<std::size_t>(c)]) {
        peak = std::max(peak, std::fabs(s));
        sum += s * s;
      }
      // An input of no frames would otherwise divide zero by zero.
      double rms = frames ? std::sqrt(sum / static_cast<double>(frames)) : 0.0;
      // Full scale is 1.0, so 1.0 prints 0.00 and 0.5 prints -6.02. Silence prints -999.00,
      // because the logarithm of 0 is minus infinity.
      auto db = [](double x) { return x > 0 ? 20.0 * std::log10(x) : -999.0; };
      std::printf("channel %d: peak %.2f dBFS, rms %.2f dBFS\n", c, db(peak), db(rms));
    }
  }
  // Comes before saving, as in the editor branch, so the state is taken from the inactive plug-in
  // once all processing is done.
  plugin->Deactivate();

  if (!saveState.empty() && !SaveStateTo(*plugin, saveState)) return 1;
  if (!outPath.empty()) {
    if (!render) return Usage("--out needs --in or --signal");
    WavData result;
    result.sampleRate = input.sampleRate;
    // Empties out by moving it, so the levels have to be computed before this point.
    result.channels = std::move(out);
    if (!kestin::host::WriteWav(outPath, result, error))
      return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
    std::printf("wrote %s\n", outPath.c_str());
  }
  // Tested last, so the levels, the state and the WAV file are already written when re-entrant
  // calls turn the exit code into 1.
  if (const int reentries = plugin->HostReentries(); reentries > 0) {
    std::fprintf(stderr, "kestin-host: the plug-in called the host %d times from inside a call\n",
                 reentries);
    return 1;
  }
  return 0;
}
