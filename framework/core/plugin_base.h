#pragma once
// The format-neutral plug-in base. A format layer (VST3, CLAP, a test host) owns one object per
// instance and drives it like this:
//   UI thread:    construct (the plug-in's factory, e.g. MakeKestinEQ) -> SetHost ->
//                 SetIdleTimer (a real 20 ms timer; a ManualIdleTimer is installed until then)
//                 -> SetupProcessing (rate, maximum block) -> ResetProcessing; later SaveState /
//                 LoadState (then NotifyStateRestored), RestorePreset, editor calls;
//                 StopIdleTimer before delete.
//   audio thread: per block: SetInputConnected, SetTransportPlaying, SetParamFromHost /
//                 SetParamNormalizedFromHost for each change, then ProcessBuffers (32 or 64 bit).
//   ResetProcessing never runs at the same time as ProcessBuffers. A format whose host resets
//   on the audio thread (or may set processing up or stop it there) calls
//   ResetProcessingRealtime there and CompleteReset on its main thread afterwards (the plug-in
//   may also finish it at its next idle tick). Editor edits and state restores store values on
//   the UI thread while blocks run; values are atomics, so that is allowed.
// Nothing here that the audio thread calls allocates, locks or does I/O; everything else is
// for UI threads and may allocate.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/block_adapter.h"
#include "framework/core/byte_chunk.h"
#include "framework/core/editor_hooks.h"
#include "framework/core/editor_state.h"
#include "framework/core/host_notifier.h"
#include "framework/core/idle_timer.h"
#include "framework/core/param.h"
#include "framework/core/plugin_config.h"

namespace kestin::framework {

class PluginBase : public BlockProcessor {
 public:
  static constexpr double kDefaultSampleRate = 44100.0;
  static constexpr int kDefaultMaxBlockFrames = 512;
  // Scratch is never sized beyond this; larger host blocks are split like any other.
  static constexpr int kMaxScratchFrames = 65536;

  // Builds numParams undefined parameter objects, numPresets empty preset slots, the editor
  // size from the configuration, a stopped ManualIdleTimer, and scratch for the default
  // rate and block size.
  explicit PluginBase(const PluginConfig& config);
  virtual ~PluginBase();
  PluginBase(const PluginBase&) = delete;
  PluginBase& operator=(const PluginBase&) = delete;

  // ---- Configuration (any thread after construction) ----
  const PluginConfig& Config() const { return config_; }
  const std::vector<ChannelIOConfig>& ChannelIOConfigs() const { return ioConfigs_; }
  int NumInputChannels() const;   // of the first configuration, all input buses
  int NumOutputChannels() const;  // of the first configuration, all output buses

  // ---- Parameters (definitions: constructing thread; values: any thread) ----
  int NumParams() const { return numParams_; }
  Param& GetParam(int index) { return params_[index]; }  // index 0..NumParams()-1
  const Param& GetParam(int index) const { return params_[index]; }

  // ---- Host link (UI thread, before driving) ----
  void SetHost(HostNotifier* host) { host_ = host; }  // not owned; null: nobody listens
  HostNotifier* Host() const { return host_; }

  // ---- Processing set-up (UI thread, never while a block runs; allocates) ----
  // maxBlockFrames is kept within 1..kMaxScratchFrames; a rate that is not finite and positive
  // keeps the previous one.
  void SetupProcessing(double sampleRate, int maxBlockFrames);
  double GetSampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
  int GetMaxBlockFrames() const { return adapter_.MaxFrames(); }

  // ---- Per block (audio thread; no allocation, no lock) ----
  void SetInputConnected(int channel, bool connected);
  bool IsInputConnected(int channel) const;
  void SetTransportPlaying(bool playing) { transportPlaying_ = playing; }
  bool TransportIsPlaying() const { return transportPlaying_; }
  // A host value in the parameter's own units, or a normalised position. Stores the constrained
  // value and calls OnParamChange(index, kHost, sampleOffset). A value that is not finite or an
  // index out of range is ignored (false). Also usable on the main thread when not processing.
  bool SetParamFromHost(int index, double value, int sampleOffset = 0);
  bool SetParamNormalizedFromHost(int index, double normalized, int sampleOffset = 0);
  // Runs ProcessAudioBlock through the block adapter (see block_adapter.h).
  void ProcessBuffers(const float* const* inputs, int numInputs, float* const* outputs,
                      int numOutputs, int frames);
  void ProcessBuffers(const double* const* inputs, int numInputs, double* const* outputs,
                      int numOutputs, int frames);

  // ---- Hooks the plug-in overrides ----
  // One block of 64-bit audio (audio thread). Inputs: NumInputChannels() pointers, never null;
  // outputs: NumOutputChannels() pointers; frames 0..GetMaxBlockFrames().
  void ProcessAudioBlock(const double* const* inputs, double* const* outputs,
                         int frames) override = 0;
  // Processing set up, stopped, activated or reset (the setup thread). The default calls
  // ResetProcessingRealtime, then CompleteReset.
  virtual void ResetProcessing();
  // The part of a reset that is safe on the audio thread at an unchanged sample rate: no
  // allocation, no lock, no host call.
  virtual void ResetProcessingRealtime() {}
  // The rest of a reset (latency and tail reports): main thread.
  virtual void CompleteReset() {}
  // A parameter's value changed (host side: the thread that applied it; editor side: UI).
  virtual void OnParamChange(int /*index*/, ParamSource /*source*/, int /*sampleOffset*/) {}
  virtual void OnParamChangeUI(int /*index*/, ParamSource /*source*/) {}
  // Every kIdleTimerPeriodMs on the UI thread.
  virtual void IdleTick() {}
  // Appends the whole state to chunk; true when the chunk holds data afterwards.
  virtual bool SaveState(ByteChunk& /*chunk*/) { return false; }
  // Reads a state from start; returns the position after it, or -1 with nothing changed.
  virtual int64_t LoadState(const ByteChunk& /*chunk*/, int64_t /*start*/) { return -1; }
  // Whether chunk holds one whole state (as LoadState reads it) and nothing after it. The
  // default trusts LoadState.
  virtual bool StateFillsChunk(const ByteChunk& /*chunk*/) const { return true; }
  // For SaveState (UI thread): the parameter's value, read once and kept, so that what the
  // format layer adds to the state (VST3's bypass word) agrees with what the state holds even
  // while automation changes the value.
  double ParamValueForSave(int index);
  // The value the save since the last BeginStateSave took for index; its current value when
  // that save took none.
  double SavedParamValue(int index) const;
  void BeginStateSave();
  // After a restore (preset recall, host state). Default: SendParamValuesToEditor.
  virtual void NotifyStateRestored();
  // A message from the editor (UI thread); false when refused.
  virtual bool HandleEditorMessage(int /*msgTag*/, int /*ctrlTag*/, int /*dataSize*/,
                                   const void* /*data*/) {
    return false;
  }
  virtual void EditorOpened() {}
  virtual void EditorClosed() {}
  // The host resized the editor's parent window.
  virtual void ResizeEditorWindow(int /*width*/, int /*height*/) {}
  // The editor asks for a new window size. Default: the host's RequestEditorResize.
  virtual bool RequestEditorResize(int width, int height);
  // UnserializeEditorState changed the size while an editor is open.
  virtual void OnEditorStateRestored(const EditorState& /*state*/) {}

  // ---- Latency and tail (store the value, then tell the host) ----
  void SetLatency(int samples);
  int GetLatency() const { return latency_.load(std::memory_order_relaxed); }
  void SetTailSize(int samples);
  int GetTailSize() const { return tail_.load(std::memory_order_relaxed); }

  // ---- Presets (UI thread) ----
  int NumPresets() const { return static_cast<int>(presets_.size()); }
  int NumFilledPresets() const { return filledPresets_; }
  const std::string& PresetName(int index) const;  // empty when out of range
  // Fills the next empty slot with a copy of chunk under name; false when all are filled.
  bool MakePresetFromChunk(const char* name, const ByteChunk& chunk);
  // The same, taking the chunk over instead of copying it.
  bool MakePresetFromChunk(const char* name, ByteChunk&& chunk);
  // LoadState of the slot's chunk from 0, then NotifyStateRestored; false when the slot is
  // empty or the state was refused.
  bool RestorePreset(int index);
  int CurrentPresetIndex() const { return currentPreset_; }

  // ---- Editor delegate (UI thread) ----
  // An edit from the editor: begin, send (normalised; stores the value, tells the host, calls
  // OnParamChangeUI(index, kUI)), end. Indices out of range are ignored. A send outside a
  // begin/end pair, a second begin, an end without a begin and an edit still open when the
  // plug-in goes away are protocol violations (see protocol_check.h).
  void BeginInformHostOfParamChangeFromUI(int index);
  void SendParameterValueFromUI(int index, double normalized);
  void EndInformHostOfParamChangeFromUI(int index);
  // Ends in HandleEditorMessage.
  bool SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data);
  void SetEditorParamSink(EditorParamSink* sink) { editorSink_ = sink; }  // not owned
  // Every parameter's normalised value to the sink (nothing without one).
  void SendParamValuesToEditor();

  // ---- Editor (UI thread) ----
  void SetMakeGraphicsFunc(MakeGraphicsFunc func);
  void SetLayoutFunc(LayoutFunc func);
  const MakeGraphicsFunc& GetMakeGraphicsFunc() const { return makeGraphics_; }
  const LayoutFunc& GetLayoutFunc() const { return layout_; }
  // Called by the window layer: after the editor window exists / before it goes away. They set
  // EditorIsOpen and call EditorOpened / EditorClosed.
  void EditorWindowOpened();
  void EditorWindowClosing();
  bool EditorIsOpen() const { return editorOpen_; }
  // The open editor (set by the window layer while it is open; not owned), null while closed.
  void SetOpenEditor(EditorSurface* editor) { openEditor_ = editor; }
  EditorSurface* OpenEditor() const { return openEditor_; }
  // The size (and scale) the next opening uses, or the open editor's. Written on the UI thread;
  // any thread may read it (hosts save from worker threads too): width and height always come
  // as one pair.
  EditorState GetEditorState() const;
  void SetEditorSize(int width, int height);
  void SetEditorScale(float scale);
  // The editor state as 12 bytes, appended to chunk.
  void SerializeEditorState(ByteChunk& chunk) const;
  // Reads 12 bytes from start into the editor state (calls OnEditorStateRestored when an
  // editor is open); returns the position after them, or -1.
  int64_t UnserializeEditorState(const ByteChunk& chunk, int64_t start);

  // ---- Idle timer (UI thread) ----
  // Stops the current timer, takes the new one and starts it ticking OnIdleTimer.
  void SetIdleTimer(std::unique_ptr<IdleTimer> timer);
  IdleTimer& GetIdleTimer() { return *timer_; }
  void StopIdleTimer();
  // What the timer calls: IdleTick.
  void OnIdleTimer() { IdleTick(); }

 private:
  struct PresetSlot {
    std::string name;
    ByteChunk chunk;
    bool filled = false;
  };

  PluginConfig config_;
  std::vector<ChannelIOConfig> ioConfigs_;
  int numParams_ = 0;
  std::unique_ptr<Param[]> params_;
  std::unique_ptr<double[]> savedValues_;  // NaN: not taken by the current save
  HostNotifier* host_ = nullptr;

  BlockAdapter adapter_;
  std::atomic<double> sampleRate_{kDefaultSampleRate};
  bool inputConnected_[BlockAdapter::kMaxChannels] = {};
  bool transportPlaying_ = false;
  std::atomic<int> latency_{0};
  std::atomic<int> tail_{0};

  std::vector<PresetSlot> presets_;
  int filledPresets_ = 0;
  int currentPreset_ = -1;

  std::vector<uint8_t> openEdits_;  // per parameter: 1 between the editor's begin and end
  EditorParamSink* editorSink_ = nullptr;
  EditorSurface* openEditor_ = nullptr;
  MakeGraphicsFunc makeGraphics_;
  LayoutFunc layout_;
  bool editorOpen_ = false;
  std::atomic<uint64_t> editorSize_{0};  // width in the low 32 bits, height in the high
  std::atomic<float> editorScale_{1.0f};

  std::unique_ptr<IdleTimer> timer_;
};

}  // namespace kestin::framework
