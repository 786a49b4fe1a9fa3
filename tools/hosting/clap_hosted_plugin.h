#pragma once
// A CLAP plug-in instance driven through HostedPlugin: the module, the host record, the audio
// buffers per port and the event lists. Main thread for everything but Process (see
// hosted_plugin.h). The module tests use the extra accessors to see the host's side.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/clap/clap.h"
#include "tools/hosting/clap_event_lists.h"
#include "tools/hosting/clap_host_context.h"
#include "tools/hosting/clap_module.h"
#include "tools/hosting/hosted_plugin.h"

namespace kestin::host {

class ClapHostedPlugin : public HostedPlugin {
 public:
  // Creates the first audio effect of the module (or its first plug-in) with pluginId empty.
  static std::unique_ptr<ClapHostedPlugin> Create(std::shared_ptr<ClapModule> module,
                                                  const std::string& pluginId, std::string& error,
                                                  const HostOptions& options = {});
  // The same from a factory record inside this process (tests of the wrapper); no module file.
  static std::unique_ptr<ClapHostedPlugin> CreateFromFactory(const clap_plugin_factory_t* factory,
                                                             const std::string& pluginId,
                                                             std::string& error);
  ~ClapHostedPlugin() override;

  std::string FormatName() const override { return "CLAP"; }
  void PrintInfo(std::ostream& out) override;

  int ParamCount() override;
  bool GetParamInfo(int index, HostParamInfo& info) override;
  bool SetParamText(std::uint32_t id, const std::string& text, std::string& error) override;
  bool SetParamValue(std::uint32_t id, double formatValue, std::string& error) override;
  bool GetParamValue(std::uint32_t id, double& formatValue) override;
  bool GetParamText(std::uint32_t id, double formatValue, std::string& text) override;
  bool SelectProgram(int index, std::string& error) override;

  bool SaveState(std::vector<std::uint8_t>& bytes, std::string& error) override;
  bool LoadState(const std::vector<std::uint8_t>& bytes, std::string& error) override;

  bool Activate(const ProcessConfig& config, std::string& error) override;
  void Deactivate() override;
  bool Process(const double* const in[2], const double* const aux[2], double* const out[2],
               int frames, std::string& error) override;
  void Idle() override;

  std::uint32_t LatencySamples() override;
  std::uint32_t TailSamples() override;

  // A purpose from the state-context extension (CLAP_STATE_CONTEXT_FOR_...): SaveState and
  // LoadState then go through that extension with it; 0 uses the plain state extension.
  std::uint32_t stateContext = 0;
  bool HasStateContext() const { return stateContextExt != nullptr; }

  // For the module tests.
  const clap_plugin_t* Plugin() const { return plugin; }
  ClapHostContext& HostContext() { return *context; }
  const ClapOutputEvents& LastOutputEvents() const { return outEvents; }
  // Queues any event for the next block (time within the block).
  void QueueEvent(const clap_event_header_t* event) { pendingEvents.AddRaw(event); }
  // Resets the plug-in on the calling thread, as an audio thread would between blocks.
  void ResetOnAudioThread();
  bool IsActive() const { return active; }
  int Activations() const { return activations; }

  // A host that answers restart requests late: while false, Idle leaves them pending.
  bool honourRestarts = true;

  // Idle() stands for this much host UI time.
  static constexpr std::uint32_t kIdlePeriodMs = 20;

 private:
  ClapHostedPlugin() = default;
  template <typename T>
  const T* Extension(const char* id) const {
    return static_cast<const T*>(plugin->get_extension(plugin, id));
  }
  struct PortBuffers {
    std::uint32_t channels = 0;
    bool use64 = false;
    std::vector<std::vector<float>> samples32;
    std::vector<std::vector<double>> samples64;
    std::vector<float*> pointers32;
    std::vector<double*> pointers64;
  };
  void BuildPorts(bool isInput, std::vector<PortBuffers>& ports,
                  std::vector<clap_audio_buffer_t>& buffers);
  bool ActivateNow(std::string& error);
  void DeactivateNow();

  static std::unique_ptr<ClapHostedPlugin> CreateWith(std::shared_ptr<ClapModule> module,
                                                      const clap_plugin_factory_t* factory,
                                                      const std::string& pluginId,
                                                      std::string& error,
                                                      const HostOptions& options = {});

  std::shared_ptr<ClapModule> module;  // null for an in-process factory
  std::unique_ptr<ClapHostContext> context;
  const clap_plugin_t* plugin = nullptr;
  bool initialised = false;

  const clap_plugin_params_t* params = nullptr;
  const clap_plugin_state_t* state = nullptr;
  const clap_plugin_state_context_t* stateContextExt = nullptr;
  const clap_plugin_audio_ports_t* audioPorts = nullptr;
  const clap_plugin_audio_ports_config_t* portsConfig = nullptr;
  const clap_plugin_latency_t* latency = nullptr;
  const clap_plugin_tail_t* tail = nullptr;
  const clap_plugin_timer_support_t* timerSupport = nullptr;

  ProcessConfig config;
  bool active = false;
  bool processing = false;
  int activations = 0;
  std::int64_t steadyTime = 0;
  std::vector<PortBuffers> inPorts, outPorts;
  std::vector<clap_audio_buffer_t> inBuffers, outBuffers;
  ClapInputEvents pendingEvents;
  ClapInputEvents blockEvents;
  ClapOutputEvents outEvents;
  std::vector<clap_id> dueTimers;  // Idle's list of due timers, kept for its capacity
};

}  // namespace kestin::host
