#pragma once
// What the editor does once per display frame before the controls are asked whether they need
// drawing: the band model's side-chain flags and refresh, the analyzer at most every 25 ms (on
// the editor's clock), the graph's change check with the dynamic-gain pickup at the analyzer's
// cadence, and then the next tick function (the band panel's).
// UI thread only; allocates nothing itself.
#include <atomic>
#include <cstdint>
#include <functional>

#include "dsp/engine.h"
#include "framework/editor/editor_graphics.h"
#include "plugin/settings/view_state.h"
#include "ui/graph/band_edit_model.h"
#include "ui/graph/graph.h"

namespace kestin::ui {

inline constexpr int64_t kAnalyzerPeriodNs = 25'000'000;

// The analyzer's step: the graph's rectangle, warp, sample rate, side-chain visibility and the
// analyzer settings word; true when a trace changed.
using AnalyzerStepFunc =
    std::function<bool(const graphics::Rect& graph, double warp, double sampleRate,
                       bool sidechainVisible, uint64_t settingsWord)>;

struct DisplayTick {
  BandEditModel* model = nullptr;
  ViewState* view = nullptr;
  const DspEngine* engine = nullptr;
  const std::atomic<uint8_t>* sidechainConnectedFlag = nullptr;
  Graph* graph = nullptr;
  const framework::EditorGraphics* clock = nullptr;  // NowNs of the editor's clock
  AnalyzerStepFunc analyzerStep;                     // none yet: nothing to update
  std::function<void()> next;                        // the band panel's tick
  int64_t analyzerLastNs = 0;                        // 0 = never run

  void operator()();
};

}  // namespace kestin::ui
