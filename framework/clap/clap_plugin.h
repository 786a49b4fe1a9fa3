#pragma once
// The CLAP wrapper around a format-neutral plug-in object: the clap_plugin record and its calls,
// the plug-in extensions (params, state, audio-ports, audio-ports-config, latency, tail, render,
// timer-support) and the plug-in's link back to the host (HostNotifier). Protocol code only; a
// plug-in's own CLAP answers override the virtual Answer* functions.
//
// Threads, as the interface assigns them: init, destroy, activate, deactivate, on_main_thread
// and every extension call except params.flush on the main thread; start/stop_processing, reset,
// process and (while active) params.flush on the audio thread. The HostNotifier side is called
// by the plug-in on the main thread. Audio-thread paths allocate nothing and take no lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>

#include "framework/clap/clap_edit_queue.h"
#include "framework/clap/clap_gui.h"
#include "framework/clap/clap_idle_timer.h"
#include "framework/core/host_notifier.h"
#include "framework/core/plugin_base.h"
#include "sdk/clap/clap.h"

namespace kestin::framework {

// Writes text cut to capacity - 1 bytes and terminated (nothing for capacity 0); a cut never
// splits a UTF-8 character, so a host always gets valid UTF-8.
void CopyTextCut(std::string_view text, char* buffer, std::uint32_t capacity);

class ClapPlugin : protected HostNotifier {
 public:
  ClapPlugin(std::unique_ptr<PluginBase> plugin, const clap_plugin_descriptor_t* descriptor,
             const clap_host_t* host);
  ~ClapPlugin() override;
  ClapPlugin(const ClapPlugin&) = delete;
  ClapPlugin& operator=(const ClapPlugin&) = delete;

  // The record handed to the host; its destroy deletes this object.
  const clap_plugin_t* Record() const { return &record_; }
  PluginBase& Base() { return *plugin_; }
  const clap_host_t* HostRecord() const { return host_; }

  // Entry points of the extension tables (the threads of the matching interface calls).
  void Flush(const clap_input_events_t* in, const clap_output_events_t* out);
  bool LoadStateFrom(const clap_istream_t* stream);
  bool SelectPortsConfig(clap_id id);
  void OnTimer(clap_id id);
  // The plug-in's port layout: its first channel configuration (empty when it has none).
  const ChannelIOConfig& Layout() const;
  std::uint32_t PortCount(bool isInput) const;
  bool PortInfo(std::uint32_t index, bool isInput, clap_audio_port_info_t* info) const;

  // Parameter values as CLAP exchanges them: continuous parameters as normalised positions,
  // boolean and enumerated ones in their own values.
  double ExchangeValue(int index) const;

  // The editor window (gui extension). Main thread.
  ClapGui& Gui() { return *gui_; }
  // The open editor's screen scale, 1 without one (the size adjustment works at it).
  float EditorScreenScale() const { return gui_->ScreenScale(); }
  const void* HostExtensionFor(const char* id) const { return HostExtension(id); }

 public:
  // ---- A plug-in's own answers (main thread); the defaults are the wrapper's ----
  virtual bool AnswerParamInfo(std::uint32_t index, clap_param_info_t* info);
  virtual bool AnswerValueToText(clap_id id, double value, char* buffer, std::uint32_t capacity);
  virtual bool AnswerTextToValue(clap_id id, const char* text, double* value);
  virtual bool AnswerStateSave(const clap_ostream_t* stream);
  virtual std::uint32_t AnswerPortsConfigCount();
  virtual bool AnswerPortsConfig(std::uint32_t index, clap_audio_ports_config_t* config);
  virtual bool AnswerAdjustSize(std::uint32_t* width, std::uint32_t* height);

 protected:
  // A host extension by id (null when the host lacks it). Main thread, or any after init.
  const void* HostExtension(const char* id) const;

  // ---- HostNotifier: what the plug-in tells the host ----
  void BeginParamEdit(int index) override;
  void PerformParamEdit(int index, double normalized) override;
  void EndParamEdit(int index) override;
  void LatencyChanged(int samples) override;
  void TailChanged(int samples) override;
  void AllParamValuesChanged() override;
  void MarkDirty() override;
  // While active a latency change must wait for a restart (the latency may change only while the
  // plug-in is deactivated); during activate and while deactivated it may change at once.
  bool LatencyChangeNeedsRestart() const override;
  void RequestRestart() override;
  // The editor's own resize: the host's gui extension (see ClapGui::RequestResize).
  bool RequestEditorResize(int width, int height) override;

 private:
  bool Init();
  bool Activate(double sampleRate, std::uint32_t maxFrames);
  void Deactivate();
  void StopProcessing();
  // Main thread: not processing, yet edits wait in the queue: the host is asked for a flush.
  void RequestFlushIfEditsWait();
  void Reset();
  clap_process_status Process(const clap_process_t* process);
  const void* GetExtension(const char* id) const;
  void OnMainThread();

  // Host parameter events (audio thread, or main thread in a flush while deactivated).
  void ApplyInputEvents(const clap_input_events_t* in);
  void ApplyParamValue(clap_id id, double value);
  // Editor edits to the host's output list.
  void DrainEdits(const clap_output_events_t* out);
  void PushEdit(const ClapEdit& edit);
  // Inside activate: tells the host when the latency differs from what it last heard.
  void ReportLatencyIfChanged();
  // Protocol checks (protocol_check.h): a host call on a thread the interface does not allow
  // it (through the host's thread-check extension; without one the main thread is the one that
  // called init and the audio thread goes unchecked), told to the host's log as well; and the
  // plug-in's own calls to the host off the main thread.
  void CheckHostCallOnMainThread(const char* call) const;
  void CheckHostCallOnAudioThread(const char* call) const;
  void CheckOwnCallOnMainThread(const char* call) const;
  bool IsMainThread() const;

  std::unique_ptr<PluginBase> plugin_;
  const clap_host_t* host_;
  clap_plugin_t record_{};
  ClapIdleTimer* timer_ = nullptr;  // owned by the plug-in base
  // A host without timer-support: process asks for on_main_thread every 20 ms of audio, and
  // on_main_thread ticks the timer, so a Phase Mode change that fades out is handed over.
  std::atomic<bool> tickByCallback_{false};  // main thread writes at init, audio thread reads
  std::atomic<bool> tickPending_{false};     // audio thread raises, main thread takes
  double framesSinceTick_ = 0.0;             // audio thread only

  const clap_host_latency_t* hostLatency_ = nullptr;
  const clap_host_tail_t* hostTail_ = nullptr;
  const clap_host_params_t* hostParams_ = nullptr;
  const clap_host_thread_check_t* hostThreadCheck_ = nullptr;
  const clap_host_log_t* hostLog_ = nullptr;
  std::thread::id mainThread_ = std::this_thread::get_id();

  std::atomic<bool> active_{false};      // written on the main thread
  std::atomic<bool> activating_{false};  // inside activate
  std::atomic<bool> processing_{false};
  int reportedLatency_ = 0;  // main thread: what the host last heard (the initial latency is 0)
  std::atomic<bool> tailChangePending_{false};
  std::atomic<bool> completeResetPending_{false};
  ClapEditQueue edits_;
  std::unique_ptr<ClapGui> gui_;
};

}  // namespace kestin::framework
