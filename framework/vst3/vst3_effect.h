#pragma once
// The VST3 format wrapper: one object that is component, audio processor and edit controller at
// once (a single-component effect) around a format-neutral plug-in object, which it owns.
// Protocol only: buses, arrangements, set-up, the per-block road from host buffers and parameter
// queues to the plug-in, parameter information and the program list, state streams, the host's
// component handler, and the idle timer.
// Threads, as the format defines them: process on the host's audio thread (allocates nothing,
// takes no lock); getParamNormalized from any thread; everything else on the host's UI thread.
// On Linux the idle tick may run on a thread of the module's own (a host that offers no run
// loop): every UI-thread call that touches the plug-in's state and every tick then hold one
// main-thread lock, never taken on the audio thread.
// The host hears of restarts and dirty state only from the idle tick, after that lock is
// released: never from inside one of its own calls (a host may hold a lock of its own across a
// call into the plug-in and take it again in restartComponent).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/plugin_base.h"
#include "sdk/vst3/vst3.h"

namespace kestin::framework::vst3 {

namespace sdk = kestin::vst3;

class Vst3View;

class Vst3Effect : public sdk::IComponent,
                   public sdk::IAudioProcessor,
                   public sdk::IProcessContextRequirements,
                   public sdk::IEditController,
                   public sdk::IEditController2,
                   public sdk::IConnectionPoint,
                   public sdk::IUnitInfo,
                   public sdk::IMidiMapping,
                   public sdk::IInfoListener,
                   public HostNotifier {
 public:
  // The program-change parameter sits after every plug-in id; 65536 stays unused.
  static constexpr sdk::ParamID kPresetParamId = 65537;
  static constexpr sdk::ProgramListID kFactoryProgramListId = 1;
  static constexpr int kStateReadPiece = 128;  // bytes per IBStream::read of a state
  // A state longer than this is refused: far above any real one, and a host stream that never
  // ends can neither hang the host nor exhaust its memory.
  static constexpr size_t kMaxStateBytes = 16u << 20;
  // Scratch is sized for at most this many frames; longer host blocks are processed in pieces,
  // so an absurd announced maximum costs no memory.
  static constexpr int kMaxPreparedBlock = 1 << 16;
  // Buses per side offered to the host; the plug-in's layout (its first channel configuration)
  // beyond this is not.
  static constexpr int kMaxBuses = 8;

  // Takes the plug-in; reference count 1 for the creator.
  explicit Vst3Effect(std::unique_ptr<PluginBase> plugin);
  virtual ~Vst3Effect();
  Vst3Effect(const Vst3Effect&) = delete;
  Vst3Effect& operator=(const Vst3Effect&) = delete;

  PluginBase& Plugin() { return *plugin_; }

  // ---- Editor view
  // What createView("editor") uses to make the view; a module that has an editor view installs
  // it (its build joins the view to the module). Without one, createView returns null.
  using ViewFactory = Vst3View* (*)(Vst3Effect& effect);
  static void SetViewFactory(ViewFactory factory);
  // The view createView made last, until that view is destroyed (it calls ForgetView).
  Vst3View* EditorView() const { return editorView_; }
  void ForgetView(const Vst3View* view);

  // ---- FUnknown
  sdk::tresult KESTIN_VST3_CALL queryInterface(const sdk::TUID queriedId, void** obj) override;
  sdk::uint32 KESTIN_VST3_CALL addRef() override;
  sdk::uint32 KESTIN_VST3_CALL release() override;

  // ---- IPluginBase (shared by the component and the controller side)
  sdk::tresult KESTIN_VST3_CALL initialize(sdk::FUnknown* context) override;
  sdk::tresult KESTIN_VST3_CALL terminate() override;

  // ---- IComponent
  sdk::tresult KESTIN_VST3_CALL getControllerClassId(sdk::TUID classId) override;
  sdk::tresult KESTIN_VST3_CALL setIoMode(sdk::IoMode mode) override;
  sdk::int32 KESTIN_VST3_CALL getBusCount(sdk::MediaType type, sdk::BusDirection dir) override;
  sdk::tresult KESTIN_VST3_CALL getBusInfo(sdk::MediaType type, sdk::BusDirection dir,
                                           sdk::int32 index, sdk::BusInfo& bus) override;
  sdk::tresult KESTIN_VST3_CALL getRoutingInfo(sdk::RoutingInfo& inInfo,
                                               sdk::RoutingInfo& outInfo) override;
  sdk::tresult KESTIN_VST3_CALL activateBus(sdk::MediaType type, sdk::BusDirection dir,
                                            sdk::int32 index, sdk::TBool state) override;
  sdk::tresult KESTIN_VST3_CALL setActive(sdk::TBool state) override;
  sdk::tresult KESTIN_VST3_CALL setState(sdk::IBStream* state) override;
  sdk::tresult KESTIN_VST3_CALL getState(sdk::IBStream* state) override;

  // ---- IAudioProcessor
  sdk::tresult KESTIN_VST3_CALL setBusArrangements(sdk::SpeakerArrangement* inputs,
                                                   sdk::int32 numIns,
                                                   sdk::SpeakerArrangement* outputs,
                                                   sdk::int32 numOuts) override;
  sdk::tresult KESTIN_VST3_CALL getBusArrangement(sdk::BusDirection dir, sdk::int32 index,
                                                  sdk::SpeakerArrangement& arr) override;
  sdk::tresult KESTIN_VST3_CALL canProcessSampleSize(sdk::int32 symbolicSampleSize) override;
  sdk::uint32 KESTIN_VST3_CALL getLatencySamples() override;
  sdk::tresult KESTIN_VST3_CALL setupProcessing(sdk::ProcessSetup& setup) override;
  sdk::tresult KESTIN_VST3_CALL setProcessing(sdk::TBool state) override;
  sdk::tresult KESTIN_VST3_CALL process(sdk::ProcessData& data) override;
  sdk::uint32 KESTIN_VST3_CALL getTailSamples() override;

  // ---- IProcessContextRequirements
  sdk::uint32 KESTIN_VST3_CALL getProcessContextRequirements() override;

  // ---- IEditController
  sdk::tresult KESTIN_VST3_CALL setComponentState(sdk::IBStream* state) override;
  // IEditController's setState and getState have the component's signatures, so in one object
  // they are the same two functions: a host that treats the object as a separate controller
  // stores and restores the same state twice, which is harmless.
  sdk::int32 KESTIN_VST3_CALL getParameterCount() override;
  sdk::tresult KESTIN_VST3_CALL getParameterInfo(sdk::int32 paramIndex,
                                                 sdk::ParameterInfo& info) override;
  sdk::tresult KESTIN_VST3_CALL getParamStringByValue(sdk::ParamID id,
                                                      sdk::ParamValue valueNormalized,
                                                      sdk::String128 string) override;
  sdk::tresult KESTIN_VST3_CALL getParamValueByString(sdk::ParamID id, sdk::TChar* string,
                                                      sdk::ParamValue& valueNormalized) override;
  sdk::ParamValue KESTIN_VST3_CALL normalizedParamToPlain(sdk::ParamID id,
                                                          sdk::ParamValue valueNormalized) override;
  sdk::ParamValue KESTIN_VST3_CALL plainParamToNormalized(sdk::ParamID id,
                                                          sdk::ParamValue plainValue) override;
  sdk::ParamValue KESTIN_VST3_CALL getParamNormalized(sdk::ParamID id) override;
  sdk::tresult KESTIN_VST3_CALL setParamNormalized(sdk::ParamID id, sdk::ParamValue value) override;
  sdk::tresult KESTIN_VST3_CALL setComponentHandler(sdk::IComponentHandler* handler) override;
  sdk::IPlugView* KESTIN_VST3_CALL createView(sdk::FIDString name) override;

  // ---- IEditController2
  sdk::tresult KESTIN_VST3_CALL setKnobMode(sdk::KnobMode mode) override;
  sdk::tresult KESTIN_VST3_CALL openHelp(sdk::TBool onlyCheck) override;
  sdk::tresult KESTIN_VST3_CALL openAboutBox(sdk::TBool onlyCheck) override;

  // ---- IConnectionPoint
  sdk::tresult KESTIN_VST3_CALL connect(sdk::IConnectionPoint* other) override;
  sdk::tresult KESTIN_VST3_CALL disconnect(sdk::IConnectionPoint* other) override;
  sdk::tresult KESTIN_VST3_CALL notify(sdk::IMessage* message) override;

  // ---- IUnitInfo
  sdk::int32 KESTIN_VST3_CALL getUnitCount() override;
  sdk::tresult KESTIN_VST3_CALL getUnitInfo(sdk::int32 unitIndex, sdk::UnitInfo& info) override;
  sdk::int32 KESTIN_VST3_CALL getProgramListCount() override;
  sdk::tresult KESTIN_VST3_CALL getProgramListInfo(sdk::int32 listIndex,
                                                   sdk::ProgramListInfo& info) override;
  sdk::tresult KESTIN_VST3_CALL getProgramName(sdk::ProgramListID listId, sdk::int32 programIndex,
                                               sdk::String128 name) override;
  sdk::tresult KESTIN_VST3_CALL getProgramInfo(sdk::ProgramListID listId, sdk::int32 programIndex,
                                               sdk::CString attributeId,
                                               sdk::String128 attributeValue) override;
  sdk::tresult KESTIN_VST3_CALL hasProgramPitchNames(sdk::ProgramListID listId,
                                                     sdk::int32 programIndex) override;
  sdk::tresult KESTIN_VST3_CALL getProgramPitchName(sdk::ProgramListID listId,
                                                    sdk::int32 programIndex, sdk::int16 midiPitch,
                                                    sdk::String128 name) override;
  sdk::UnitID KESTIN_VST3_CALL getSelectedUnit() override;
  sdk::tresult KESTIN_VST3_CALL selectUnit(sdk::UnitID unitId) override;
  sdk::tresult KESTIN_VST3_CALL getUnitByBus(sdk::MediaType type, sdk::BusDirection dir,
                                             sdk::int32 busIndex, sdk::int32 channel,
                                             sdk::UnitID& unitId) override;
  sdk::tresult KESTIN_VST3_CALL setUnitProgramData(sdk::int32 listOrUnitId, sdk::int32 programIndex,
                                                   sdk::IBStream* data) override;

  // ---- IMidiMapping
  sdk::tresult KESTIN_VST3_CALL getMidiControllerAssignment(sdk::int32 busIndex, sdk::int16 channel,
                                                            sdk::CtrlNumber midiControllerNumber,
                                                            sdk::ParamID& id) override;

  // ---- IInfoListener
  sdk::tresult KESTIN_VST3_CALL setChannelContextInfos(sdk::IAttributeList* list) override;

  // ---- HostNotifier (what the plug-in tells the host; UI thread)
  void BeginParamEdit(int index) override;
  void PerformParamEdit(int index, double normalized) override;
  void EndParamEdit(int index) override;
  void LatencyChanged(int samples) override;
  void AllParamValuesChanged() override;
  void MarkDirty() override;
  // Through the remembered view's plug frame; false without a view, a frame or the host's yes.
  bool RequestEditorResize(int width, int height) override;

  // What the idle timer runs before the plug-in's idle hook: a program change that arrived
  // through the audio queues.
  void OnIdleTimer();
  // One whole tick as the timers run it: under the main-thread lock OnIdleTimer and tick, then,
  // outside it, FlushHostNotifications.
  void RunIdleTick(const std::function<void()>& tick);
  // Tells the host what is pending: one restartComponent with every flag gathered, then the
  // dirty mark. Never call it from inside a host call.
  void FlushHostNotifications();
  // The view's frame once a view exists, null when it goes (Linux): its run loop replaces our
  // own tick thread while the view lives.
  void UseViewFrame(sdk::FUnknown* frame);

  // Where the idle tick comes from (Linux; Windows always uses the thread timer).
  enum class TickSource { kNone, kContext, kHandler, kViewFrame, kOwnThread, kThreadTimer };
  TickSource GetTickSource() const { return tickSource_; }

 protected:
  // The controller's parameter list: the plug-in's parameters by index, then "Preset".
  std::vector<sdk::ParameterInfo>& ParamList() { return paramList_; }
  sdk::ParameterInfo* FindParamInfo(sdk::ParamID id);
  sdk::IComponentHandler* ComponentHandler() const { return handler_; }
  // Reads the stream from its position in pieces of kStateReadPiece bytes until a read yields
  // nothing; a failed read ends it and its bytes are dropped (WaveLab hosts: status ignored).
  // False (chunk untouched) when the stream holds more than kMaxStateBytes.
  bool ReadStateStream(sdk::IBStream* stream, ByteChunk& chunk);
  // The VST3 steps after a restore: the plug-in's own NotifyStateRestored, then the host hears
  // that every parameter value changed (once).
  void FinishRestore();
  // 1 when the parameter flagged kIsBypass was on in the state just saved (the value the chunk
  // holds), else 0: the word after the state chunk.
  int32_t BypassWord() const;
  bool HostIsWaveLab() const { return hostIsWaveLab_; }
  // The program-change parameter's recall (UI thread).
  void RecallProgram(int index);
  // The lock every UI-thread call holds while it touches the plug-in (see the top).
  std::recursive_mutex& MainLock() { return mainMutex_; }

 private:
  void BuildParamList();
  // Protocol check (protocol_check.h): a call the format keeps on the host's UI thread, from the
  // host or from the plug-in to the handler, made on another.
  void CheckUiThread(const char* call) const;
  // Linux: the first run loop among the context, the handler and the view's frame, else our own
  // thread. Call without the main-thread lock (a replaced timer thread is joined).
  void ChooseIdleTimer();
  bool UseRunLoopOf(sdk::FUnknown* object, TickSource source);
  // The plug-in's bus layout: its first channel configuration (empty when it has none).
  const ChannelIOConfig& Layout() const;
  const std::vector<BusInfo>& Buses(sdk::BusDirection dir) const;
  // One block's host buffers to the plug-in's channels; inputOn tells which input buses carry
  // the host's signal. Audio thread.
  template <typename Sample>
  void ProcessBuses(sdk::ProcessData& data, const bool* inputOn);

  std::unique_ptr<PluginBase> plugin_;
  std::atomic<sdk::uint32> refs_{1};
  sdk::FUnknown* hostContext_ = nullptr;       // owned reference
  sdk::IComponentHandler* handler_ = nullptr;  // owned reference
  std::vector<sdk::ParameterInfo> paramList_;
  std::string hostName_;
  bool hostIsWaveLab_ = false;
  bool initialised_ = false;

  // Bus activation as the host sets it: the main buses start active, auxiliary ones not.
  std::atomic<bool> inputActive_[kMaxBuses] = {};
  std::atomic<bool> outputActive_[kMaxBuses] = {};
  int sampleSize_ = sdk::kSample32;
  std::atomic<int> reportedLatency_{0};
  // The host's UI thread (the one that initialised us): a setProcessing(false) from any other
  // thread is the audio thread's and gets only the realtime part of the reset.
  std::thread::id uiThread_ = std::this_thread::get_id();
  bool restartSent_ = false;
  std::recursive_mutex mainMutex_;
  TickSource tickSource_ = TickSource::kNone;  // UI thread
  std::atomic<sdk::int32> pendingRestart_{0};  // restart flags not yet told to the host
  std::atomic<bool> pendingDirty_{false};
  std::atomic<int> pendingProgram_{-1};  // written by process, taken by the idle tick
  std::atomic<int> currentProgram_{0};   // UI thread writes; getParamNormalized may read anywhere
  Vst3View* editorView_ = nullptr;       // not owned; UI thread
};

}  // namespace kestin::framework::vst3
