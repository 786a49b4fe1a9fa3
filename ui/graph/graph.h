#pragma once
// The response graph (tag 1): grid and labels, the analyzer's traces, every active band's
// response with its dynamic range and current dynamic response, the combined response with the
// Wet mix, the preview of the band a double-click would create, the note strip, and the node
// editing of NodeInteraction. The nodes themselves are drawn above everything by the node
// layer through DrawNode. Offers NodeGeometry to the band panel and the readout.
// UI thread only; the curve cache and paths allocate.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/editor/control.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/pixel_snapshot.h"
#include "plugin/settings/view_state.h"
#include "ui/analyzer/analyzer.h"
#include "ui/graph/band_edit_model.h"
#include "ui/graph/node_geometry.h"
#include "ui/graph/node_interaction.h"
#include "ui/graph/response_curves.h"

namespace kestin::ui {

// What one band looked like when last drawn; any difference asks for a redraw.
struct GraphBandKey {
  bool inUse = false;
  bool active = false;
  int32_t type = 0;
  double frequency = 0.0;
  double gain = 0.0;  // the parameter value, without Gain Scale
  int32_t placement = 0;
  bool dynamic = false;
  double range = 0.0;
  double dynamicGainDb = 0.0;
  bool operator==(const GraphBandKey&) const = default;
};

// The dB values of the horizontal grid lines: every multiple of the step (3 dB up to a range of
// 9, 6 dB up to 24, else 10 dB) strictly inside +-dbRange, ascending.
std::vector<int> GridLevels(double dbRange);
// The same into levels (emptied first), which keeps its capacity.
void GridLevels(double dbRange, std::vector<int>& levels);

// What the graph's pixels depend on, layer by layer in drawing order: the grid (over the
// editor's background), the analyzer, the solo shading, then each band. Two states agree up to
// a layer when every layer up to it would be drawn the same.
struct GraphLayerState {
  // Under every layer: where the graph lies on the device and what lies beneath it.
  graphics::Rect rect;
  float scale = 0.0f;
  int editorWidth = 0, editorHeight = 0;
  double warp = 0.0, dbRange = 0.0;
  bool notes = false;
  // The analyzer: its traces as drawn (level and peak per channel); without one, never equal.
  bool analyzerKnown = false;
  std::vector<float> traces[2 * kAnalyzerChannels];
  // The solo shading.
  int32_t solo = -1;
  int32_t soloType = 0;
  double soloFrequency = 0.0, soloQ = 0.0, sampleRate = 0.0;
  // Each band: which build of its curves it shows, and how they are coloured.
  struct Band {
    int64_t builds = 0, dynamicBuilds = 0;
    bool curve = false, range = false, dynamicCurve = false;
    bool emphasised = false, showRange = false, dimmed = false;
    bool operator==(const Band&) const = default;
  };
  Band bands[kNumBands];
};
// Layers: 0 the grid, 1 the analyzer, 2 the solo shading, 3 + i band i.
inline constexpr int kGraphLayerGrid = 0;
inline constexpr int kGraphLayerAnalyzer = 1;
inline constexpr int kGraphLayerShading = 2;
inline constexpr int kGraphLayerFirstBand = 3;
inline constexpr int kGraphLayers = kGraphLayerFirstBand + kNumBands;
// The first layer at which a and b differ, or kGraphLayers when they agree throughout.
int FirstDifferentLayer(const GraphLayerState& a, const GraphLayerState& b);
// Semitone n from A4 (n = 0) is a black key of the piano (C#, D#, F#, G#, A#), at any octave.
bool IsBlackKey(int n);
// The octave number of the note strip's C labels (C4 is middle C, n = -9).
int NoteOctave(int n);

// Draws the analyzer's traces for the graph's rectangle (until the analyzer is attached: none).
using AnalyzerDrawFunc = std::function<void(graphics::Graphics& g, const graphics::Rect& r)>;

class Graph final : public framework::Control, public NodeGeometry {
 public:
  Graph(const graphics::Rect& bounds, BandEditModel* model, ViewState* view,
        const std::atomic<float>* bandGainDb, AnalyzerDrawFunc drawAnalyzer = {});

  // ---- NodeGeometry ----
  NodePointF NodePosition(int32_t band) const override;
  bool NotesVisible() const override;

  // Gathers the inputs; true when the graph must be redrawn.
  bool UpdateGraphInputs();
  // The refresh after an edit.
  void RefreshGraph();
  void DrawNode(graphics::Graphics& g, int32_t band);
  int32_t HoverHitTest(float x, float y) const;
  GraphGeometry Geometry() const;
  // Shows (at x, y) or hides the preview of the band a double-click would create.
  void SetMouseHint(bool show, float x = 0.0f, float y = 0.0f);
  float NewBandHintAlpha() const;

  // ---- Control hooks ----
  void Draw(graphics::Graphics& g) override;
  // Where the draw starts from a cached layer: the pixels it puts back.
  graphics::IntRect CoveredPixels() override;
  void OnAttached() override;
  void OnMouseDown(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseUp(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const framework::MouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseWheel(float x, float y, const framework::MouseMod& mod, float d) override;
  void OnMouseOver(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseOut() override;

  // ---- Fields ----
  BandEditModel* model;                  // not owned
  ViewState* view;                       // not owned
  const std::atomic<float>* bandGainDb;  // the engine's current dynamic gain per band, dB
  AnalyzerDrawFunc drawAnalyzer;
  // The analyzer drawAnalyzer draws, so that its traces can key the cached layers (without it,
  // the analyzer and everything above it are drawn on every draw). Not owned.
  const SpectrumAnalyzer* analyzerState = nullptr;
  // Cached layers at device scale (false: every draw draws everything, for tests).
  bool cacheLayers = true;
  // How many draws began from a cached layer: for tests.
  int64_t cachedDraws = 0;
  int32_t drawnSoloBand = -1;  // soloBand as of the last change check
  bool meterPickup = true;     // the next change check may take new dynamic gains
  CurveCache curves;
  CurveInputs inputs;
  double dbRange = kDefaultDbRange;
  bool notes = false;
  bool showAllRanges = false;
  GraphBandKey drawKeys[kNumBands] = {};
  bool mouseOver = false;
  float mouseX = 0.0f, mouseY = 0.0f;
  float lastMouseX = 0.0f, lastMouseY = 0.0f;
  NodeInteraction interaction;

 private:
  void UpdateHover(float x, float y);
  void DrawGrid(graphics::Graphics& g);
  void DrawSoloShading(graphics::Graphics& g);
  void DrawBand(graphics::Graphics& g, int32_t band);
  void DrawCombined(graphics::Graphics& g);
  void DrawLayer(graphics::Graphics& g, int layer);
  void GatherLayerState(graphics::Graphics& g, GraphLayerState& state) const;
  // The curves and the layer state for a draw at the graph's current rectangle.
  void PrepareDraw(graphics::Graphics& g);
  // The cached layer a draw in nowState_ starts from (null: none) and the first layer it draws.
  const graphics::PixelSnapshot* StartLayer(int& next) const;
  const std::vector<float>& CurvePoints(const DbCurve& db, const GraphGeometry& geometry, int slot);
  void DrawNewBandPreview(graphics::Graphics& g);
  void DrawNoteStrip(graphics::Graphics& g);
  int32_t SoloScaled(int32_t band, int32_t alpha) const;
  bool Emphasised(int32_t band) const;

  // The pixels after the grid, and after the highest layer that did not change on the last
  // draw (while a band is dragged, everything below it), with the states they were made for.
  graphics::PixelSnapshot gridLayer_;
  GraphLayerState gridState_;
  graphics::PixelSnapshot keptLayer_;
  GraphLayerState keptState_;
  int keptDepth_ = -1;
  GraphLayerState lastState_;
  GraphLayerState nowState_;
  // Each band's shapes as last converted, with what they were converted for: a band that did
  // not change paints them again without converting them.
  struct BandShapeKey {
    graphics::Rect rect;
    float scale = 0.0f;
    double warp = 0.0, dbRange = 0.0;
    bool notes = false;
    GraphLayerState::Band band;
    bool operator==(const BandShapeKey&) const = default;
  };
  graphics::CoverageRecord bandShapes_[kNumBands];
  BandShapeKey bandShapeKeys_[kNumBands];
  // Scratch that keeps its capacity from draw to draw.
  std::vector<float> points_[3];
  std::vector<float> reversed_;
  std::vector<int> levels_;
};

}  // namespace kestin::ui
