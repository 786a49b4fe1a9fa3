#pragma once
// The plug-in class: one object per inserted instance, format-neutral (the VST3 and CLAP layers
// own it through framework::PluginBase and speak the protocol). It owns the DSP engine, the
// tail-parameter cache, the preset and A/B store, the view state, the analyzer ring and the
// counters that the processing, reset and idle hooks share.
// Threads: construction, state, idle, editor and ResetProcessing / CompleteReset on the UI
// (main) thread; ProcessAudioBlock and ResetProcessingRealtime on the audio thread, never at the
// same time as each other. Members shared between the two are atomics (comments say who writes).
// Audio-thread paths allocate nothing and take no lock; everything else may allocate.
#include <atomic>
#include <cstdint>
#include <functional>

#include "dsp/engine.h"
#include "dsp/params.h"
#include "framework/core/plugin_base.h"
#include "plugin/analyzer_ring.h"
#include "plugin/params/delegate_access.h"
#include "plugin/presets/preset_slots.h"
#include "plugin/settings/view_state.h"

namespace kestin {

inline constexpr int kParamsRefreshBlocks = 64;  // rebuild the snapshot at least this often
inline constexpr int kIdleSettleTicks = 15;      // idle ticks without audio before a hand-over
inline constexpr int kPresetChunkGrowth = 4096;

// The configuration every instance hands its base.
framework::PluginConfig KestinEQConfig();

class KestinEQ final : public framework::PluginBase {
 public:
  class View;  // the VST3 editor view, defined by the editor (ui/kestin_view.h)

  KestinEQ();
  ~KestinEQ() override;

  // ---- Processing (audio thread) ----
  void ProcessAudioBlock(const double* const* inputs, double* const* outputs, int frames) override;
  // Both change notifications: one atomic increment of paramChangeCounter.
  void OnParamChange(int index, framework::ParamSource source, int sampleOffset) override;
  void OnParamChangeUI(int index, framework::ParamSource source) override;

  // ---- Reset and idle ----
  // Whole reset on the setup thread: engine prepared, Phase Mode adopted, latency reported,
  // tail recomputed. Allocates nothing at an unchanged sample rate.
  void ResetProcessing() override;
  // The audio-thread part (a format's reset that arrives while active): engine prepared and the
  // Phase Mode adopted only when its latency equals the reported one (latency never changes
  // here); no allocation at an unchanged rate, no lock, no host call. The latency and tail
  // report follow in CompleteReset (main thread), or at the next IdleTick at the latest.
  void ResetProcessingRealtime() override;
  void CompleteReset() override;
  void IdleTick() override;
  void RefreshTailLength();
  static bool SameTailParams(const Params& a, const Params& b);
  bool HandleEditorMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override;
  // The preset store's on-dirty function: the host hears that the state changed.
  void MarkStateDirty();

  // ---- Host state (UI thread) ----
  bool SaveState(framework::ByteChunk& chunk) override;
  int64_t LoadState(const framework::ByteChunk& chunk, int64_t start) override;
  bool StateFillsChunk(const framework::ByteChunk& chunk) const override;
  // Stores 230 values (constrained) and raises both change notifications for every parameter.
  void ApplyParamValues(const double* values);
  void NotifyStateRestored() override;

  // ---- Editor (UI thread) ----
  // Capture on for the analyzer, the parameter values pushed to the controls.
  void EditorOpened() override;
  // Capture off, solo and freeze cleared (the window layer removes the window's properties).
  void EditorClosed() override;
  // The host's new size in device pixels: the largest logical size that fits at the screen
  // scale (host sizes of 0 or less give the minimum), the window sized to it. The open editor
  // is reached through the base (OpenEditor).
  void ResizeEditorWindow(int width, int height) override;
  // The logical length for a device length: the largest n > 0 with int(n x scale) <= pixels,
  // or 0 when there is none.
  static int LogicalLength(int pixels, double scale);

  // ---- Reading the parameters (any thread; no allocation) ----
  Params ReadParams() const;  // unscaled
  // For the editor: writes the current sample rate into its argument and returns ReadParams.
  std::function<Params(double& sampleRate)> SnapshotParamsForEditor();

  // ---- Members, in order (after the framework's own) ----
  ViewState viewState;
  ui::DelegateAccess paramAccess;
  PresetSlots presetSlots;
  int editorPixelWidth = 0;  // the editor size last given to the window, device pixels
  int editorPixelHeight = 0;
  Params tailParams;  // UI thread: unscaled snapshot behind the reported tail
  bool tailParamsValid = false;
  DspEngine engine;
  AnalyzerRing analyzerRing;
  std::atomic<uint8_t> sidechainConnected{0};  // audio thread: plain store per block
  std::atomic<int32_t> appliedPhaseMode{0};    // reset and idle hand-over write; both read
  std::atomic<int32_t> blockCounter{0};        // audio thread: increment per block
  int32_t idleBlockCount = 0;                  // UI thread
  int32_t idleTicks = 0;                       // UI thread, 0..kIdleSettleTicks
  std::atomic<bool> restartRequested{false};   // idle sets (restart hosts); resets clear
  std::atomic<int32_t> paramChangeCounter{1};  // any thread: increment per change
  int32_t paramChangeSeen = 0;                 // audio thread (and resets)
  int32_t blocksSinceRebuild = 0;              // audio thread
  // An audio-thread reset left the latency and tail report to the main thread.
  std::atomic<bool> resetReportPending{false};

 private:
  void PrepareAndAdopt(bool keepLatency);
  // Defines parameter i on the framework's parameter object i from the table.
  void InitParam(int index);
};

}  // namespace kestin
