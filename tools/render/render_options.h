#pragma once
// The render tool's command line: what to render, how, and where to. Parsing only checks the
// words; settings and files are read later. Tool code (any thread, allocates).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/render/render_time.h"
#include "tools/render/signals.h"

namespace kestin::tools {

// The sample rates the tool renders at, generated or read from a file.
inline constexpr uint32_t kMinRenderRate = 8000;
inline constexpr uint32_t kMaxRenderRate = 384000;
inline constexpr double kMaxSignalSeconds = 3600.0;
inline constexpr double kMaxSignalLevelDbfs = 24.0;
inline constexpr int kMaxBlockFrames = 65536;

// A settings change at a time into the render, applied at the first block that starts at or
// after that time's sample.
struct Automation {
  RenderTime time;
  std::string assignment;  // field=value, checked once the settings are known
};

struct RenderOptions {
  std::string settingsPath;
  std::vector<std::string> sets;  // field=value, in order, after the settings file
  std::vector<Automation> automations;
  std::string inPath;              // either a file ...
  bool generate = false;           // ... or a generated signal
  SignalDescription signal;        // --signal, --seconds, --level, --rate
  bool signalOptionGiven = false;  // --seconds, --level or --rate seen
  std::string sidechainPath;
  std::string outPath;
  int block = 512;                          // frames per engine call, the last one shorter
  std::optional<int32_t> phaseMode;         // --phase: the mode a reset applies
  std::optional<RenderTime> switchPhaseAt;  // --switch-phase-at
};

enum class ParseOutcome { kRender, kHelp, kFields, kRefused };

// argv[0] is the program; on kRefused, error says why in one line.
ParseOutcome ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options,
                                std::string& error);

// The synopsis; full adds the defaults and the rules of the output and of times.
void PrintUsage(std::FILE* to, bool full);

}  // namespace kestin::tools
