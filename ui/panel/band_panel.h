#pragma once
// The band panel: the control that shows and edits the band selected in the graph (knobs,
// round buttons, the TYPE and PLACE lists, Solo and Delta listening, the slope selector, the
// dynamics section with its side-chain selector and gain-reduction meter), placed over the
// graph's bottom or top edge. CreateBandPanel makes it together with the band readout and the
// panel's own list, all hidden; the returned tick runs once per frame after the display tick.
// UI thread only; allocates (texts, gesture lists, menu rows).
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/editor/control.h"
#include "framework/editor/editor_graphics.h"
#include "plugin/listen_message.h"
#include "plugin/params/param_value.h"
#include "ui/controls/edit_gestures.h"
#include "ui/controls/text_entry_state.h"
#include "ui/editor_layout.h"
#include "ui/graph/band_edit_model.h"
#include "ui/graph/node_geometry.h"
#include "ui/panel/panel_geometry.h"
#include "ui/panel/panel_menu.h"

namespace kestin::ui {

class BandReadout;

// What the gain-reduction meter shows; dB values are magnitudes.
struct MeterDisplay {
  bool boost = false;  // the band's Range is positive: its dynamics raise the gain
  float reduction = 0.0f;
  float peak = 0.0f;
  float scaleMax = 3.0f;  // a multiple of 3
  bool operator==(const MeterDisplay&) const = default;
};

MeterDisplay ComputeMeterDisplay(bool dynamics, float rangeDb, float gainDb, float peakDb);
// The meter's number: no sign near zero, else "+" for a boost and "-" for a cut.
std::string FormatMeterValue(float value, bool boost, int decimals);

inline constexpr double kSignalWarningMs = 3000.0;

struct TextEntryRequest {
  int32_t param = -1;
  int32_t item = kItemNone;
  std::string text;
};

class Panel final : public framework::Control {
 public:
  Panel(BandEditModel* model, const NodeGeometry* nodes, Menu* menu, const EditorLayout* layout,
        const std::atomic<float>* bandGainDb, std::atomic<float>* bandGainPeakDb);
  ~Panel() override;

  void UpdatePanel();

  void Draw(graphics::Graphics& g) override;
  void OnMouseDown(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseUp(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const framework::MouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseWheel(float x, float y, const framework::MouseMod& mod, float d) override;
  void OnMouseOver(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseOut() override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;

  // Read by the readout, the drawing and tests.
  const PanelGeometry& Geometry() const { return geometry; }
  const PanelPlacement& Placement() const { return placement; }
  int32_t Band() const { return band; }
  int32_t ListenModeOf() const { return listenMode; }
  int32_t ListenBand() const { return listenBand; }
  int32_t TextParam() const { return textParam; }
  bool SignalWarning() const { return signalWarning; }
  const MeterDisplay& Meter() const { return meter; }
  int32_t HoveredItem() const { return hoveredItem; }

  void OnPanelMenuSelect(int32_t param, int32_t row);

 private:
  ParamAccess& Access() const { return *model->gestures->access; }
  BandParams ReadSelectedBand() const { return ReadBandFromParams(Access(), band); }
  int32_t BandParam(int32_t offset) const { return BandParamIndex(band, offset); }
  void Apply(int32_t param, double value);
  void PlacePanel(float dt);
  int32_t PressItem(float x, float y, const framework::MouseMod& mod);
  void RunPanelAction(int32_t action);
  void DragSlope(float x, float y);
  void EndPanelGestures();
  void ToggleListen(int32_t mode);
  void SendListen(int32_t mode, int32_t listened);
  void OpenChoiceMenu(const LayoutRect& anchor, int32_t iconKind, int32_t offset);
  void SetPanelFlag(bool top, bool value);
  std::optional<TextEntryRequest> PrepareTextEntry(double now);
  void OpenTextEntry(const TextEntryRequest& request);
  void HideMenu();
  double NowMs() const;

  // Drawing steps.
  void DrawPanelBackground(graphics::Graphics& g, const BandParams& b);
  void DrawRoundButton(graphics::Graphics& g, const LayoutRect& r, bool on, bool isDelete,
                       int32_t item);
  void DrawSizeToggle(graphics::Graphics& g);
  void DrawKnobItem(graphics::Graphics& g, const BandParams& b, int32_t id, const char* caption);
  void DrawChoiceBox(graphics::Graphics& g, const LayoutRect& r, int32_t kind, int32_t index);
  void DrawListenButton(graphics::Graphics& g, const LayoutRect& r, const char* label,
                        int32_t mode);
  void DrawSlopeSelector(graphics::Graphics& g, const BandParams& b);
  void DrawMiniCaption(graphics::Graphics& g, const LayoutRect& r, const char* text, uint8_t alpha);
  // Horizontal centres of every item that carries a mini caption, in this layout.
  std::vector<float> MiniCaptionCentres() const;
  void DrawSidechainSelector(graphics::Graphics& g, const BandParams& b);
  void DrawMeterNormal(graphics::Graphics& g, const BandParams& b);
  void DrawMeterMini(graphics::Graphics& g, const BandParams& b);

  BandEditModel* model;
  const NodeGeometry* nodes;
  Menu* menu;
  const EditorLayout* layout;
  const std::atomic<float>* bandGainDb;
  std::atomic<float>* bandGainPeakDb;
  int32_t band = -1;
  int32_t hoveredItem = kItemNone;
  bool dblClickAsPress = false;
  PanelPlacement placement;
  bool backgroundDrag = false;
  float dragAccum = 0.0f;
  DragGesture drag;
  int32_t pressedItem = kItemNone;
  bool slopeDrag = false;
  bool slopeEditOpen = false;
  int32_t textItem = kItemNone;
  int32_t textParam = -1;
  ValueKind textKind = kValuePlain;
  TextEntryState entry;
  double clickTime = 0.0;
  bool textPending = false;
  PanelGeometry geometry;
  MeterDisplay meter;
  ParamValueList lastValues;
  int32_t listenMode = kListenOff;
  int32_t listenBand = 0;
  double lastTickMs = 0.0;
  double signalMissingSince = -1.0;
  bool sidechainShown = false;
  bool signalWarning = false;
  LayoutRect textEntryRect;
};

// The floating box beside the dragged or hovered band's node.
class BandReadout final : public framework::Control {
 public:
  BandReadout(BandEditModel* model, const NodeGeometry* nodes, const Panel* panel);
  void UpdateReadout();
  void Draw(graphics::Graphics& g) override;

  int32_t Band() const { return band; }
  const LayoutRect& Box() const { return box; }
  const std::array<std::string, 2>& Lines() const { return lines; }

 private:
  BandEditModel* model;
  const NodeGeometry* nodes;
  const Panel* panel;
  int32_t band = -1;
  LayoutRect box;
  BandParams shown;
  const char* typeName = "";
  const char* placementName = "";
  std::array<std::string, 2> lines;
};

struct BandPanelControls {
  Panel* panel = nullptr;
  BandReadout* readout = nullptr;
  Menu* menu = nullptr;
};

// The band panel's part of the display tick: once per frame on the UI thread, before the redraw
// pass, the panel's own update and then the readout's.
struct PanelTick {
  Panel* panel = nullptr;
  BandReadout* readout = nullptr;
  void operator()() const;
};

// Attaches the panel, the readout and the menu (untagged, in that order, all hidden) and
// returns the PanelTick over the panel and the readout.
std::function<void()> CreateBandPanel(framework::EditorGraphics& g, BandEditModel* model,
                                      const NodeGeometry* nodes, const EditorLayout* layout,
                                      const std::atomic<float>* bandGainDb,
                                      std::atomic<float>* bandGainPeakDb,
                                      BandPanelControls* created = nullptr);

}  // namespace kestin::ui
