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
#include "plugin/settings/view_state.h"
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
  void DrawBands(graphics::Graphics& g);
  void DrawNewBandPreview(graphics::Graphics& g);
  void DrawNoteStrip(graphics::Graphics& g);
  int32_t SoloScaled(int32_t band, int32_t alpha) const;
  bool Emphasised(int32_t band) const;
};

}  // namespace kestin::ui
