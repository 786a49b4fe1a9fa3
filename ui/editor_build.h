#pragma once
// Creating the editor: the graphics object, the layout function and the build of the main
// screen's controls (first build: every control, attached with its tag in order; relayout:
// every tagged control moved, none created). Also the installer that gives a KestinEQ its two
// editor factories.
// UI thread only; allocates.
#include <atomic>
#include <cstdint>

#include "dsp/engine.h"
#include "framework/editor/editor_graphics.h"
#include "plugin/analyzer_ring.h"
#include "plugin/kestin_eq.h"
#include "plugin/presets/preset_slots.h"
#include "plugin/settings/view_state.h"
#include "ui/editor_chrome.h"

namespace kestin::ui {

struct AnalyzerSource {
  AnalyzerRing* ring = nullptr;
  DspEngine* engine = nullptr;
  const std::atomic<uint8_t>* sidechainConnected = nullptr;
};

// 1280 x 720 at 60 frames a second and draw scale 1, over the plug-in as delegate, with the
// editor's text drawing and display-scale query installed.
framework::EditorGraphics* MakeEditorGraphics(framework::PluginBase* delegate);
void LayoutEditor(KestinEQ& plugin, framework::EditorGraphics* g);
void BuildEditor(framework::EditorGraphics* g, SnapshotFunc snapshot, ViewState& viewState,
                 std::atomic<float>* outputPeak, std::atomic<float>* bandGainDb,
                 PresetSlots& presetSlots, const AnalyzerSource& source);

// Sets the plug-in's make-graphics and layout functions (the editor installer).
void InstallKestinEditor(KestinEQ& plugin);
// Registers InstallKestinEditor for every KestinEQ made from now on.
void RegisterKestinEditor();

// The Background of a built editor (tag 0), or null.
Background* GetBackground(const framework::EditorGraphics& g);

}  // namespace kestin::ui
