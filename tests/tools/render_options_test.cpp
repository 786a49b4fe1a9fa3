/*
 * Checks how the renderer's command line is turned into a RenderOptions record or refused with a
 * reason. A test writes the command as one line; Parse splits it into words, builds an argv from
 * them and calls ParseRenderOptions, handing back its outcome. The first test goes through a table
 * of accepted and refused lines, and the other two look at the stored values: the defaults, then a
 * line that sets nearly everything. No input file is needed, as only the words are judged.
 */
#include "tools/render/render_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dsp/layout.h"

namespace kestin::tools {
namespace {

// Splits at runs of blanks, so a word in these tests can't be empty or contain a blank. The
// program name goes first because argv[0] holds it by convention.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words{"kestin-render"};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

ParseOutcome Parse(const std::string& line, RenderOptions& options, std::string& error) {
  const std::vector<std::string> words = Split(line);
  // These pointers point into the strings of words, which is complete before the first one is
  // taken and outlives the call. Adding a word after this point could leave them dangling.
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  return ParseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

struct ArgsCase {
  const char* line;
  ParseOutcome outcome;
  // Part of the message, compared for kRefused rows only.
  const char* errorPart;
};

TEST(RenderOptions, RefusesWhatAUserGetsWrong) {
  constexpr auto kOk = ParseOutcome::kRender;
  constexpr auto kNo = ParseOutcome::kRefused;
  // --help and --fields count even with no --out or signal given. sine:1e999 is too large for a
  // double and is refused in the same words as inf. --seconds 0.00001 is above 0, but at the
  // default 48000 Hz it makes 0.48 of a sample, so it has a message of its own. Times are plain
  // decimals: 1e-3 is refused for its exponent and -0.5 for its sign, while --level takes negative
  // numbers.
  const ArgsCase cases[] = {
      {"--signal sweep --out o.wav", kOk, ""},
      {"--in i.wav --out o.wav", kOk, ""},
      {"--help", ParseOutcome::kHelp, ""},
      {"--fields", ParseOutcome::kFields, ""},
      {"--signal sweep", kNo, "--out is required"},
      {"--out o.wav", kNo, "exactly one of --in and --signal"},
      {"--in i.wav --signal sweep --out o.wav", kNo, "exactly one of"},
      {"--in i.wav --rate 96000 --out o.wav", kNo, "describe a generated --signal"},
      {"--signal sine:inf --out o.wav", kNo, "finite frequency above 0"},
      {"--signal sine:nan --out o.wav", kNo, "finite frequency"},
      {"--signal sine:1e999 --out o.wav", kNo, "finite frequency"},
      {"--signal sine:0 --out o.wav", kNo, "above 0"},
      {"--signal sine:1k --out o.wav", kNo, "as in sine:1000"},
      {"--signal square --out o.wav", kNo, "unknown signal 'square'"},
      {"--signal sweep --rate 44100.5 --out o.wav", kNo, "whole number of Hz from 8000 to 384000"},
      {"--signal sweep --rate 7999 --out o.wav", kNo, "from 8000 to 384000"},
      {"--signal sweep --rate 384001 --out o.wav", kNo, "from 8000 to 384000"},
      {"--signal sweep --rate 8000 --out o.wav", kOk, ""},
      {"--signal sweep --rate 384000 --out o.wav", kOk, ""},
      {"--signal sweep --seconds 0 --out o.wav", kNo, "above 0 and up to 3600"},
      {"--signal sweep --seconds 3600.1 --out o.wav", kNo, "above 0 and up to 3600"},
      {"--signal sweep --seconds 3600 --out o.wav", kOk, ""},
      {"--signal sweep --seconds 0.00001 --out o.wav", kNo, "shorter than one sample"},
      {"--signal sweep --level 24.5 --out o.wav", kNo, "up to +24"},
      {"--signal sweep --level -200 --out o.wav", kOk, ""},
      {"--signal sweep --block 0 --out o.wav", kNo, "1 to 65536"},
      {"--signal sweep --block 2.5 --out o.wav", kNo, "1 to 65536"},
      {"--signal sweep --block 65536 --out o.wav", kOk, ""},
      {"--signal sweep --phase linear --out o.wav", kNo, "natural or zero"},
      {"--signal sweep --set --out o.wav", kNo, "--set needs a value, not the option --out"},
      {"--signal sweep --settings --set x=1 --out o.wav", kNo, "--settings needs a value"},
      {"--signal sweep --out --in", kNo, "--out needs a value"},
      {"--signal sweep --out", kNo, "--out needs a value"},
      {"--signal --out o.wav", kNo, "--signal needs a value"},
      {"--signal sweep --level -6 --out o.wav", kOk, ""},  // a negative number is a value
      {"--signal sweep --automate 1:outputGainDb=-6 --out o.wav", kOk, ""},
      {"--signal sweep --automate 1 --out o.wav", kNo, "SECONDS:FIELD=VALUE"},
      {"--signal sweep --automate 1: --out o.wav", kNo, "SECONDS:FIELD=VALUE"},
      {"--signal sweep --automate -1:bypass=1 --out o.wav", kNo, "SECONDS:FIELD=VALUE"},
      {"--signal sweep --automate 1e-3:bypass=1 --out o.wav", kNo, "a decimal"},
      {"--signal sweep --switch-phase-at 0.5 --out o.wav", kOk, ""},
      {"--signal sweep --switch-phase-at -0.5 --out o.wav", kNo, "a decimal"},
      {"--signal sweep --switch-phase-at x --out o.wav", kNo, "a decimal"},
      {"--signal sweep --frobnicate --out o.wav", kNo, "unknown option --frobnicate"},
  };
  for (const ArgsCase& c : cases) {
    // Fresh for each row, so values and list entries from one line can't show up in the next.
    RenderOptions options;
    std::string error;
    EXPECT_EQ(Parse(c.line, options, error), c.outcome) << c.line << ": " << error;
    if (c.outcome == ParseOutcome::kRefused) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.line << ": " << error;
    }
  }
}

TEST(RenderOptions, DefaultsOfAGeneratedSignal) {
  RenderOptions options;
  std::string error;
  // Only the signal kind and the output are given, so the other values read below are defaults.
  ASSERT_EQ(Parse("--signal white --out o.wav", options, error), ParseOutcome::kRender);
  EXPECT_EQ(options.signal.kind, "white");
  EXPECT_EQ(options.signal.seconds, 2.0);
  EXPECT_EQ(options.signal.levelDbfs, -12.0);
  EXPECT_EQ(options.signal.sampleRate, 48000.0);
  EXPECT_EQ(options.block, 512);
  // An empty optional tells "not given" apart from a phase that was asked for by name.
  EXPECT_FALSE(options.phaseMode.has_value());
  EXPECT_FALSE(options.switchPhaseAt.has_value());
}

TEST(RenderOptions, KeepsEveryValueInOrder) {
  RenderOptions options;
  std::string error;
  // Uses the value-taking options except --in, which can't stand beside --signal. --set appears
  // twice to show that it collects values instead of replacing the first.
  ASSERT_EQ(
      Parse("--settings s.txt --set bypass=1 --set autoGain=1 --signal sine:440 --seconds 1.5 "
            "--level -3 --rate 96000 --sidechain sc.wav --block 64 --phase natural "
            "--switch-phase-at 0.25 --automate 0.5:outputGainDb=-6 --out o.wav",
            options, error),
      ParseOutcome::kRender)
      << error;
  EXPECT_EQ(options.settingsPath, "s.txt");
  // Kept as raw text in command-line order; neither assignment is split here.
  EXPECT_EQ(options.sets, (std::vector<std::string>{"bypass=1", "autoGain=1"}));
  // sine:440 is split at the colon into the kind and a frequency of 440 Hz.
  EXPECT_EQ(options.signal.kind, "sine");
  EXPECT_EQ(options.signal.frequencyHz, 440.0);
  EXPECT_EQ(options.signal.seconds, 1.5);
  EXPECT_EQ(options.signal.levelDbfs, -3.0);
  EXPECT_EQ(options.signal.sampleRate, 96000.0);
  EXPECT_EQ(options.sidechainPath, "sc.wav");
  EXPECT_EQ(options.block, 64);
  // An empty optional never equals a value, so this also proves that the phase was set.
  EXPECT_EQ(options.phaseMode, kNaturalPhase);
  ASSERT_TRUE(options.switchPhaseAt.has_value());
  // 0.25 s is held as an integer count, 250,000,000 ns, with no rounding.
  EXPECT_EQ(options.switchPhaseAt->nanoseconds, 250000000u);
  // Stops the test before the indexing below could read an empty list.
  ASSERT_EQ(options.automations.size(), 1u);
  EXPECT_EQ(options.automations[0].time.nanoseconds, 500000000u);
  // The part after the colon stays as text, with its own = and minus sign; only the time before it
  // is converted.
  EXPECT_EQ(options.automations[0].assignment, "outputGainDb=-6");
  EXPECT_EQ(options.outPath, "o.wav");
}

}  // namespace
}  // namespace kestin::tools
