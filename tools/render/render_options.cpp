/*
 * Builds a RenderOptions from argv in two stages of checks. ParseRenderOptions walks the words,
 * and ParseOption judges each value by itself; CheckCombination then judges them together, since
 * the options may come in any order. All of it is gathered in a local that replaces the caller's
 * options only at the end, so a refusal or a call for help leaves those untouched.
 */
#include "tools/render/render_options.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "dsp/layout.h"

namespace kestin::tools {

namespace {

bool ParseDouble(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  // end == text means that no number was read, as for an empty word; *end refuses trailing text
  // such as "48k", and isfinite refuses "inf", "nan" and overflow such as 1e999.
  return end != text && *end == 0 && std::isfinite(value);
}

// Walks argv; every option that takes a value gets it from Value().
class Words {
 public:
  Words(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
  // i_ starts at 0 and is raised first, so the first call skips the program's name. Current() is
  // valid only after this returned true.
  bool Next() { return ++i_ < argc_; }
  std::string_view Current() const { return argv_[i_]; }
  // The word after the current option. A word that looks like an option is refused: it is
  // almost always an option whose value was left out (--set --out x.wav).
  bool Value(const char*& value, std::string& error) {
    const std::string option(Current());
    if (i_ + 1 >= argc_) {
      error = option + " needs a value";
      return false;
    }
    const std::string_view next = argv_[i_ + 1];
    // Only two dashes with text after them count as an option, so "--level -12" keeps its negative
    // number.
    if (next.size() > 2 && next.substr(0, 2) == "--") {
      error = option + " needs a value, not the option " + std::string(next);
      return false;
    }
    // Stepping i_ onto the value keeps the next Next() from reading it as an option.
    value = argv_[++i_];
    return true;
  }

 private:
  int argc_;
  const char* const* argv_;
  int i_ = 0;
};

bool ParseAutomation(const char* text, Automation& automation) {
  const std::string_view all = text;
  // The first colon splits: "1.25:bands[0].gainDb=-3" gives the time 1.25 and leaves the rest as
  // the assignment.
  const size_t colon = all.find(':');
  if (colon == std::string_view::npos || colon + 1 == all.size()) return false;
  if (!ParseRenderTime(all.substr(0, colon), automation.time)) return false;
  automation.assignment = std::string(all.substr(colon + 1));
  return true;
}

// Every option but --help and --fields takes a value.
constexpr std::string_view kValueOptions[] = {
    "--settings", "--set",   "--automate", "--in",    "--out",   "--sidechain",      "--signal",
    "--seconds",  "--level", "--rate",     "--block", "--phase", "--switch-phase-at"};

// This list and the branches of ParseOption must name the same options: one listed only here would
// be accepted and ignored, one with only a branch would be reported as unknown.
bool TakesValue(std::string_view option) {
  for (std::string_view known : kValueOptions)
    if (option == known) return true;
  return false;
}

// One known option and its value; false with error set when the value is wrong.
bool ParseOption(std::string_view option, const char* value, RenderOptions& o, std::string& error) {
  // A repeated option overwrites its earlier value, except --set and --automate, which add to
  // their lists.
  double v = 0;
  auto refuse = [&](const std::string& why) {
    error = why;
    return false;
  };
  if (option == "--settings") {
    o.settingsPath = value;
  } else if (option == "--set") {
    o.sets.emplace_back(value);
  } else if (option == "--automate") {
    Automation automation;
    if (!ParseAutomation(value, automation))
      return refuse(
          "--automate takes SECONDS:FIELD=VALUE, SECONDS a decimal such as 1.25 (at most " +
          std::to_string(kMaxDecimals) + " decimals)");
    o.automations.push_back(automation);
  } else if (option == "--in") {
    o.inPath = value;
  } else if (option == "--out") {
    o.outPath = value;
  } else if (option == "--sidechain") {
    o.sidechainPath = value;
  } else if (option == "--signal") {
    if (!ParseSignalKind(value, o.signal, error)) return false;
    o.generate = true;
  } else if (option == "--seconds") {
    if (!ParseDouble(value, v) || !(v > 0) || v > kMaxSignalSeconds)
      return refuse("--seconds takes a length above 0 and up to 3600");
    o.signal.seconds = v;
    o.signalOptionGiven = true;
  } else if (option == "--level") {
    if (!ParseDouble(value, v) || v > kMaxSignalLevelDbfs)
      return refuse("--level takes dBFS up to +24");
    o.signal.levelDbfs = v;
    o.signalOptionGiven = true;
  } else if (option == "--rate") {
    // A whole number of Hz: a WAV header holds nothing else.
    if (!ParseDouble(value, v) || v != std::floor(v) || v < kMinRenderRate || v > kMaxRenderRate)
      return refuse("--rate takes a whole number of Hz from 8000 to 384000");
    o.signal.sampleRate = v;
    o.signalOptionGiven = true;
  } else if (option == "--block") {
    if (!ParseDouble(value, v) || v < 1 || v > kMaxBlockFrames || v != std::floor(v))
      return refuse("--block takes a whole number from 1 to 65536");
    o.block = static_cast<int>(v);
  } else if (option == "--phase") {
    // phaseMode stays unset without this option, and BuildParams then keeps the mode from the
    // settings.
    const std::string_view mode = value;
    if (mode == "natural")
      o.phaseMode = kNaturalPhase;
    else if (mode == "zero")
      o.phaseMode = kZeroLatency;
    else
      return refuse("--phase takes natural or zero");
  } else if (option == "--switch-phase-at") {
    // Kept as a time, as its sample depends on the rate, which for an --in file is known only once
    // the file is read.
    RenderTime at;
    if (!ParseRenderTime(value, at))
      return refuse("--switch-phase-at takes SECONDS, a decimal such as 1.25 (at most " +
                    std::to_string(kMaxDecimals) + " decimals)");
    o.switchPhaseAt = at;
  }
  return true;
}

// What the options say together, once each one is known to be well formed.
bool CheckCombination(const RenderOptions& o, std::string& error) {
  if (o.outPath.empty()) {
    error = "--out is required";
    return false;
  }
  // Both sides are true when neither source is given and false when both are, so equality catches
  // both mistakes.
  if (o.inPath.empty() == !o.generate) {
    error = "give exactly one of --in and --signal";
    return false;
  }
  if (!o.inPath.empty() && o.signalOptionGiven) {
    error = "--seconds, --level and --rate describe a generated --signal, not an --in file";
    return false;
  }
  // Needs length and rate together: 0.00005 s at 8000 Hz is 0.4 samples, rounds to 0 and is
  // refused, while 0.0001 s is 0.8 and rounds to 1.
  if (o.generate && std::llround(o.signal.seconds * o.signal.sampleRate) < 1) {
    error = "--seconds is shorter than one sample at the --rate";
    return false;
  }
  return true;
}

}  // namespace

ParseOutcome ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options,
                                std::string& error) {
  RenderOptions parsed;
  Words words(argc, argv);
  while (words.Next()) {
    const std::string_view option = words.Current();
    // Ends the parse at once, so later words are not checked, though a wrong word before it has
    // already been refused.
    if (option == "--help" || option == "-h") return ParseOutcome::kHelp;
    if (option == "--fields") return ParseOutcome::kFields;
    if (!TakesValue(option)) {
      error = "unknown option " + std::string(option);
      return ParseOutcome::kRefused;
    }
    const char* value = nullptr;
    if (!words.Value(value, error) || !ParseOption(option, value, parsed, error))
      return ParseOutcome::kRefused;
  }
  if (!CheckCombination(parsed, error)) return ParseOutcome::kRefused;
  options = std::move(parsed);
  return ParseOutcome::kRender;
}

// The short form goes with a refusal, the full one with --help. Limits and defaults stand here as
// plain text, so a change to kMinRenderRate, kMaxRenderRate or RenderOptions::block must be
// repeated in it.
void PrintUsage(std::FILE* to, bool full) {
  std::fputs(
      "usage: kestin-render [--settings FILE] [--set FIELD=VALUE]...\n"
      "         (--in IN.wav | --signal sine:HZ|sweep|white|pink|impulse [--seconds S]\n"
      "          [--level DBFS] [--rate HZ]) [--sidechain SC.wav] [--block N]\n"
      "         [--phase natural|zero] [--switch-phase-at SECONDS]\n"
      "         [--automate SECONDS:FIELD=VALUE]... --out OUT.wav\n"
      "       kestin-render --fields    the settings fields, their ranges and names\n"
      "       kestin-render --help\n",
      to);
  if (!full) return;
  std::fputs(
      "Defaults: --seconds 2, --level -12 dBFS, --rate 48000, --block 512. Input and side-chain\n"
      "files play at their own rate (8000 to 384000 Hz). The output is 32-bit float stereo WAV\n"
      "of the input's length, with no tail; in Natural Phase it comes the printed latency late.\n"
      "--automate applies a change at the first block starting at or after its time;\n"
      "--switch-phase-at starts a block at its time. Times are decimal seconds (at most 9\n"
      "decimals), rounded to the nearest sample.\n",
      to);
}

}  // namespace kestin::tools
