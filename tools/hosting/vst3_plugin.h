#pragma once
// One VST3 plug-in instance hosted the way a host does it: module loaded, first audio-effect class
// created and initialised with our host context, controller found (the same object or a separate
// class, connected through IConnectionPoint), buses arranged, processing set up. Besides the
// format-neutral HostedPlugin, the raw interfaces are exposed for the module tests.
// Main thread for everything except Process (the audio thread once Activate has returned).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/vst3/vst3.h"
#include "tools/hosting/hosted_plugin.h"
#include "tools/hosting/module_library.h"
#include "tools/hosting/vst3_host_objects.h"

namespace kestin::host {

// The loaded module with its factory; instances keep it alive.
class Vst3Module {
 public:
  static std::shared_ptr<Vst3Module> Load(const std::string& path, std::string& error);
  ~Vst3Module();
  Vst3Module(const Vst3Module&) = delete;
  Vst3Module& operator=(const Vst3Module&) = delete;

  vst3::IPluginFactory* Factory() const { return factory.Get(); }
  ComPtr<vst3::IPluginFactory2> Factory2() const {
    return QueryInterface<vst3::IPluginFactory2>(factory.Get());
  }
  ComPtr<vst3::IPluginFactory3> Factory3() const {
    return QueryInterface<vst3::IPluginFactory3>(factory.Get());
  }
  const ModuleLibrary& Library() const { return *library; }
  // Index of the first class whose category is "Audio Module Class", or -1.
  int FirstAudioEffect() const;
  std::string binaryPath;

 private:
  Vst3Module() = default;
  std::unique_ptr<ModuleLibrary> library;
  // Given to IPluginFactory3::setHostContext; declared before the factory so it outlives it.
  std::unique_ptr<HostContext> factoryContext;
  ComPtr<vst3::IPluginFactory> factory;
  bool entered = false;
};

class Vst3Plugin final : public HostedPlugin {
 public:
  // Creates class classIndex (or the first audio effect when -1) of a loaded module.
  static std::unique_ptr<Vst3Plugin> Create(std::shared_ptr<Vst3Module> module, int classIndex,
                                            std::string& error, const HostOptions& options = {});
  ~Vst3Plugin() override;

  std::string FormatName() const override { return "VST3"; }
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
  int HostReentries() const override { return context->reentries.load(); }
  std::uint32_t LatencySamples() override;
  std::uint32_t TailSamples() override;

  // Raw access for the module tests.
  vst3::IComponent* Component() const { return component.Get(); }
  vst3::IAudioProcessor* Processor() const { return processor.Get(); }
  vst3::IEditController* Controller() const { return controller.Get(); }
  bool SingleComponent() const { return singleComponent; }
  HostContext& Context() { return *context; }
  Vst3Module& Module() const { return *module; }
  // Transport state handed in the process context (the playing flag).
  bool playing = true;
  // Silence flags set on the main input's buffers.
  std::uint64_t inputSilenceFlags = 0;
  // The last block's output silence flags as the plug-in left them.
  std::uint64_t outputSilenceFlags = 0;
  // Result of the last process call.
  vst3::tresult lastProcessResult = vst3::kResultOk;
  // A change for the processor alone, delivered in the next block's parameter queue, as a host's
  // automation playback sends it from the audio thread.
  void QueueChange(vst3::ParamID id, double value);

 private:
  Vst3Plugin() = default;
  // One call into the plug-in, under the host's call lock when the options ask for one.
  template <class F>
  auto Call(F&& f) {
    HostContext::PluginCall call(*context);
    return f();
  }
  vst3::ParamID ProgramChangeParam(int& stepCount);

  std::shared_ptr<Vst3Module> module;
  std::unique_ptr<HostContext> context;
  ComPtr<vst3::IComponent> component;
  ComPtr<vst3::IAudioProcessor> processor;
  ComPtr<vst3::IEditController> controller;
  ComPtr<vst3::IConnectionPoint> componentPoint, controllerPoint;
  bool singleComponent = false;
  bool controllerInitialised = false;
  bool active = false;
  ProcessConfig config;

  std::mutex pendingMutex;  // host side only: edits from the main thread, taken by Process
  std::vector<std::pair<vst3::ParamID, double>> pending;
  std::vector<std::pair<vst3::ParamID, double>> taking;
  HostParamChanges inChanges{512};
  HostParamChanges outChanges{512};
  struct HostBus {
    int channels = 0;
    bool active = false;
    bool aux = false;
    std::vector<std::vector<float>> f;
    std::vector<std::vector<double>> d;
    std::vector<float*> fp;
    std::vector<double*> dp;
  };
  std::vector<HostBus> inBuses, outBuses;
  std::vector<vst3::AudioBusBuffers> inBuffers, outBuffers;
  vst3::ProcessContext processContext{};
};

}  // namespace kestin::host
