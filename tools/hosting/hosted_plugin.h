#pragma once
// One plug-in instance loaded from a module file, driven the way a host drives it.
// Format-neutral: kestin-host and the module tests speak to VST3 and CLAP modules through this.
// Main thread for everything except Process, which may run on another thread (as a host's audio
// thread does) once Activate has returned.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kestin::host {

enum class Precision { k32, k64 };

struct ProcessConfig {
  double sampleRate = 48000.0;
  int maxBlockFrames = 512;
  Precision precision = Precision::k64;
  bool sidechain = false;  // activate / connect the second stereo input
};

// Where a Linux VST3 host offers its run loop: on the context given to initialize, on the
// component handler, or nowhere (headless hosts).
enum class RunLoopPlace { kContext, kHandler, kNone };

// How the host behaves beyond the format's rules.
struct HostOptions {
  // VST3: where the Linux run loop is offered.
  RunLoopPlace runLoop = RunLoopPlace::kContext;
  // VST3: one non-recursive lock across every call into the plug-in; a plug-in call back into
  // the host from inside one is refused and counted (as a host that would deadlock there).
  bool lockCalls = false;
  // CLAP: whether the host offers timer-support.
  bool clapTimerSupport = true;
};

struct HostParamInfo {
  std::uint32_t id = 0;
  std::string name;
  std::string unit;
  std::string flags;          // as the format names them, space-separated
  double defaultValue = 0.0;  // in the form the format exchanges (VST3 normalised, CLAP its own)
  std::string defaultText;
  double minValue = 0.0;
  double maxValue = 1.0;
  int stepCount = 0;  // 0 continuous
};

class HostedPlugin {
 public:
  virtual ~HostedPlugin() = default;

  virtual std::string FormatName() const = 0;  // "VST3" or "CLAP"
  // The --list report: classes or descriptor, buses or ports, parameters, programs.
  virtual void PrintInfo(std::ostream& out) = 0;

  virtual int ParamCount() = 0;
  virtual bool GetParamInfo(int index, HostParamInfo& info) = 0;
  // Finds a parameter by its id (decimal) or its name (exact, then case-insensitive), from what
  // GetParamInfo reports.
  bool FindParam(const std::string& nameOrId, std::uint32_t& id);
  // Changes are queued and delivered to the plug-in with the next processed block, as a host does.
  virtual bool SetParamText(std::uint32_t id, const std::string& text, std::string& error) = 0;
  virtual bool SetParamValue(std::uint32_t id, double formatValue, std::string& error) = 0;
  virtual bool GetParamValue(std::uint32_t id, double& formatValue) = 0;
  virtual bool GetParamText(std::uint32_t id, double formatValue, std::string& text) = 0;
  virtual bool SelectProgram(int index, std::string& error) = 0;

  virtual bool SaveState(std::vector<std::uint8_t>& bytes, std::string& error) = 0;
  virtual bool LoadState(const std::vector<std::uint8_t>& bytes, std::string& error) = 0;

  virtual bool Activate(const ProcessConfig& config, std::string& error) = 0;
  virtual void Deactivate() = 0;
  // Stereo in and out, frames <= maxBlockFrames (0 flushes parameter changes); aux is null when the
  // side-chain is not connected. The samples are converted to 32 bits when the precision says so.
  virtual bool Process(const double* const in[2], const double* const aux[2], double* const out[2],
                       int frames, std::string& error) = 0;
  // What a host's UI loop does every 20 ms: timers, run loop, restart requests, parameter flushes.
  virtual void Idle() = 0;

  // With HostOptions::lockCalls: how often the plug-in called the host from inside a call.
  virtual int HostReentries() const { return 0; }

  virtual std::uint32_t LatencySamples() = 0;
  virtual std::uint32_t TailSamples() = 0;  // 0xFFFFFFFF: infinite
};

// Loads a module file or bundle (.vst3 folder or file, .clap file) and creates its first audio
// effect. Null with a message in error when that fails.
std::unique_ptr<HostedPlugin> OpenVst3(const std::string& path, std::string& error,
                                       const HostOptions& options = {});
std::unique_ptr<HostedPlugin> OpenClap(const std::string& path, std::string& error,
                                       const HostOptions& options = {});
// Picks the format by the path's extension.
std::unique_ptr<HostedPlugin> OpenModule(const std::string& path, std::string& error,
                                         const HostOptions& options = {});

}  // namespace kestin::host
