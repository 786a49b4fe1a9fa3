/*
 * Assembles the editor window for the plugin and lays it out again on later calls. The installer
 * gives the plugin two functions, one to make the graphics object and one to lay it out; the
 * layout function ends in BuildEditor, which creates the controls in an empty window and otherwise
 * only moves them. The background control comes first because it holds the edit model, the
 * gestures and the analyzer. Other controls and callbacks keep pointers into it, so it must stay
 * as long as they do.
 */
#include "ui/editor_build.h"

#include "framework/editor/corner_resizer.h"
#include "plugin/kestin_eq_editor.h"
#include "plugin/params/param_ids.h"
#include "resources/embedded_resources.h"
#include "ui/analyzer/analyzer_drawing.h"
#include "ui/controls/knob.h"
#include "ui/controls/meter_switch.h"
#include "ui/editor_layout.h"
#include "ui/graph/display_tick.h"
#include "ui/graph/graph.h"
#include "ui/graph/graph_slider.h"
#include "ui/graph/node_interaction.h"
#include "ui/header/ab_controls.h"
#include "ui/header/header_menus.h"
#include "ui/header/preset_browser.h"
#include "ui/panel/band_panel.h"
#include "ui/text/palette.h"
#include "ui/text/text_drawing.h"
#include "ui/window_scale.h"

namespace kestin::ui {
namespace {

using framework::Control;
using framework::EditorGraphics;

constexpr int kEditorWidth = 1280, kEditorHeight = 720, kEditorFps = 60;

// Holds the place, tag and hit area of a control that a later build step brings.
class Placeholder final : public Control {
 public:
  explicit Placeholder(const graphics::Rect& r, bool ignoreMouse = false) : Control(r) {
    SetIgnoreMouse(ignoreMouse);
  }
  void Draw(graphics::Graphics&) override {}
};

void LoadFonts(EditorGraphics& g) {
  // Each id serves both as the resource's key and as the name the font is loaded under; an id
  // without a resource is skipped.
  for (const char* id : palette::kFonts) {
    if (const resources::EmbeddedResource* r = resources::FindResource(id))
      g.LoadFont(id, r->data, r->size);
  }
}

// Runs only while the window has no controls. Controls attached later lie above earlier ones, so
// changing the order of these calls can hide a control.
void FirstBuild(EditorGraphics& g, const ControlRects& rects, const EditorLayout& layout,
                SnapshotFunc snapshot, ViewState& viewState, std::atomic<float>* outputPeak,
                const std::atomic<float>* bandGainDb, PresetSlots& presetSlots,
                const AnalyzerSource& source) {
  LoadFonts(g);
  g.AttachCornerResizer(CreateSizeGrip(rects[kTagBackground]), framework::ResizerMode::kSize, true);
  // Copied before the original is moved into the background; the output knob needs one too.
  SnapshotFunc outputSnapshot = snapshot;
  auto* background = new Background(rects[kTagBackground], g.GetDelegate(), std::move(snapshot),
                                    &viewState, source.ring);
  g.AttachControl(background, kTagBackground);
  background->layout = layout;
  ParamGestures* gestures = &background->gestures;

  // The address is captured by value in the callbacks below, so it must stay valid as long as they
  // can run.
  SpectrumAnalyzer* analyzer = &background->analyzer;
  auto* graph = new Graph(rects[kTagGraph], &background->model, &viewState, bandGainDb,
                          [analyzer](graphics::Graphics& gr, const graphics::Rect& r) {
                            DrawAnalyzer(*analyzer, gr, {r.L, r.T, r.W(), r.H()});
                          });
  graph->analyzerState = analyzer;
  g.AttachControl(graph, kTagGraph);
  g.EnableMouseOver(true);
  BandEditModel* model = &background->model;
  g.SetKeyHandler([model](const framework::KeyPress& key, bool isUp) {
    return HandleEditorKey(*model, key, isUp);
  });
  g.AttachControl(CreateLogo(rects[kTagLogo]), kTagLogo);
  Control* browser = g.AttachControl(CreatePresetBrowser(rects[kTagPresetBrowser], &presetSlots),
                                     kTagPresetBrowser);
  RegisterDropTarget(g, browser);
  g.AttachControl(CreateABToggle(rects[kTagABToggle], &presetSlots), kTagABToggle);
  g.AttachControl(CreateABCopy(rects[kTagABCopy], &presetSlots), kTagABCopy);
  g.AttachControl(CreatePhaseMenu(rects[kTagPhaseMenu], gestures), kTagPhaseMenu);
  g.AttachControl(CreateAnalyzerMenu(rects[kTagAnalyzerMenu], &viewState), kTagAnalyzerMenu);
  g.AttachControl(CreateOptionsMenu(rects[kTagOptionsMenu], &viewState), kTagOptionsMenu);
  g.AttachControl(CreateHelpButton(rects[kTagHelpButton]), kTagHelpButton);
  g.AttachControl(CreateKnob(rects[kTagWetKnob], gestures,
                             {kParamWet, "WET", "%", false, ValueKind::kValuePercent, "%.0f"}),
                  kTagWetKnob);
  g.AttachControl(
      CreateKnob(rects[kTagGainKnob], gestures,
                 {kParamGainScale, "GAIN", "SCALE", true, ValueKind::kValuePercent, "%.0f"}),
      kTagGainKnob);
  g.AttachControl(CreateMeter(rects[kTagMeter], outputPeak), kTagMeter);
  g.AttachControl(CreateOutputKnob(rects[kTagOutputKnob], std::move(outputSnapshot), gestures),
                  kTagOutputKnob);
  g.AttachControl(CreateSwitch(rects[kTagAutoGain], kParamAutoGain, "Auto Gain", gestures),
                  kTagAutoGain);
  g.AttachControl(CreateSwitch(rects[kTagBypass], kParamBypass, "Bypass", gestures), kTagBypass);
  // The second argument must agree with the tag: 0 for warp, 1 for range.
  g.AttachControl(new GraphSlider(rects[kTagWarpSlider], 0, &viewState, graph), kTagWarpSlider);
  g.AttachControl(new GraphSlider(rects[kTagRangeSlider], 1, &viewState, graph), kTagRangeSlider);
  // Attached after the graph and the sliders, so the nodes lie on top of both.
  g.AttachControl(new NodeLayer(rects[kTagNodeLayer], graph), kTagNodeLayer);

  DisplayTick tick;
  tick.model = model;
  tick.view = &viewState;
  tick.engine = source.engine;
  tick.sidechainConnectedFlag = source.sidechainConnected;
  tick.graph = graph;
  tick.clock = &g;
  // The clock capture stores the address of g, so the callback does not depend on this function's
  // reference parameter after it returns.
  tick.analyzerStep = [analyzer, clock = &g](const graphics::Rect& r, double warp, double rate,
                                             bool sidechainVisible, uint64_t settings) {
    return analyzer->UpdateAnalyzer(clock->NowNs(), {r.L, r.T, r.W(), r.H()}, warp, rate,
                                    sidechainVisible, AnalyzerFromWord(settings));
  };
  // The band panel, its readout and its list lie above every control attached so far.
  tick.next = CreateBandPanel(g, model, graph, &background->layout, bandGainDb,
                              source.engine != nullptr ? source.engine->bandGainPeakDb : nullptr);
  // Handed over last, once next is filled in too.
  g.SetDisplayTickFunc(tick);
}

// Moves existing controls in place, which keeps their state and the pointers between them. The
// background's layout is overwritten in its old storage, so the band panel's pointer to it stays
// good.
void Relayout(EditorGraphics& g, const ControlRects& rects, const EditorLayout& layout) {
  if (Background* b = GetBackground(g)) b->layout = layout;
  for (int tag = 0; tag < kNumControlTags; ++tag) {
    Control* c = g.GetControlWithTag(tag);
    if (c == nullptr) continue;
    c->SetTargetAndDrawRECTs(rects[static_cast<size_t>(tag)]);
    // The control may have moved from under the mouse, so an old hover state would be wrong.
    c->ClearMouseOver();
    c->OnResize();
  }
}

}  // namespace

// Ownership passes to the caller. The text hook and scale query are in place before any control
// exists.
EditorGraphics* MakeEditorGraphics(framework::PluginBase* delegate) {
  auto* g = new EditorGraphics(delegate, kEditorWidth, kEditorHeight, kEditorFps, 1.0f);
  g->SetTextHook(&DrawTextHook);
  g->SetScaleQuery(&EditorDisplayScale);
  return g;
}

// The controls receive pointers and references into the plugin, which must therefore outlive them.
void LayoutEditor(KestinEQ& plugin, EditorGraphics* g) {
  const AnalyzerSource source{&plugin.analyzerRing, &plugin.engine, &plugin.sidechainConnected};
  BuildEditor(g, plugin.SnapshotParamsForEditor(), plugin.viewState, plugin.engine.outputPeak,
              plugin.engine.bandGainDb, plugin.presetSlots, source);
}

void BuildEditor(EditorGraphics* g, SnapshotFunc snapshot, ViewState& viewState,
                 std::atomic<float>* outputPeak, std::atomic<float>* bandGainDb,
                 PresetSlots& presetSlots, const AnalyzerSource& source) {
  if (g == nullptr) return;
  const EditorLayout layout =
      ComputeEditorLayout(static_cast<float>(g->Width()), static_cast<float>(g->Height()));
  const ControlRects rects = ComputeControlRects(*g, layout);
  // The control count tells a new window from one already built; building twice would attach a
  // second set. On a later call the snapshot and the other sources are ignored.
  if (g->NControls() == 0) {
    FirstBuild(*g, rects, layout, std::move(snapshot), viewState, outputPeak, bandGainDb,
               presetSlots, source);
  } else {
    Relayout(*g, rects, layout);
  }
}

void InstallKestinEditor(KestinEQ& plugin) {
  // Both functions capture plugin by reference and must not be called after it is gone.
  plugin.SetMakeGraphicsFunc([&plugin] { return MakeEditorGraphics(&plugin); });
  plugin.SetLayoutFunc([&plugin](EditorGraphics* g) { LayoutEditor(plugin, g); });
}

void RegisterKestinEditor() {
  SetEditorInstaller(&InstallKestinEditor);
}

// Null until the first build has attached the background, so callers must check.
Background* GetBackground(const EditorGraphics& g) {
  return dynamic_cast<Background*>(g.GetControlWithTag(kTagBackground));
}

}  // namespace kestin::ui
