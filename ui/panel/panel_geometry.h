#pragma once
// What the band panel works from: its geometry in the normal and the mini layout, the panel
// scale, its placement over the graph with the slide between the two sides, the item table
// that ties every pressable element to a rectangle, a band parameter and a value kind, the knob
// styles, and the rules over them (hit test, inactive items, slope positions, wheel steps,
// double-click defaults).
// UI thread; pure functions of their arguments and of values read through ParamAccess;
// nothing allocates.
#include <cstdint>
#include <optional>

#include "dsp/params.h"
#include "plugin/params/param_access.h"
#include "plugin/params/value_text.h"
#include "ui/editor_layout.h"
#include "ui/graph/band_edit_model.h"
#include "ui/graph/frequency_axis.h"

namespace kestin::ui {

struct PanelGeometry {
  float scale = 1.0f;
  bool dynamics = false;
  bool mini = false;
  LayoutRect panelRect, enableRect, deleteRect, sizeRect, freqRect, gainRect, qRect, typeRect,
      placeRect, soloRect, deltaRect, slopeRect, tabRect, dividerRect, dynamicsRect,
      dynamicsCaptionRect, rangeRect, ratioRect, thresholdRect, attackRect, releaseRect,
      rangeLabelRect, ratioLabelRect, attackLabelRect, releaseLabelRect, sidechainRect, signalRect,
      meterRect;
};

enum PanelItemId : int32_t {
  kItemNone = 0,
  kItemEnable = 1,
  kItemDelete = 2,
  kItemFrequency = 3,
  kItemGain = 4,
  kItemQ = 5,
  kItemType = 6,
  kItemPlacement = 7,
  kItemSolo = 8,
  kItemDelta = 9,
  kItemSlope = 10,
  kItemDynamics = 11,
  kItemSidechain = 12,
  kItemMeter = 13,
  kItemRange = 14,
  kItemRatio = 15,
  kItemThreshold = 16,
  kItemAttack = 17,
  kItemRelease = 18,
  kItemSize = 19,
};

// Lengths in units (times the panel scale); offsets from the centre of the item's rectangle.
struct KnobStyle {
  float valueSize, labelSize, unitSize;
  float valueOffset, labelOffset, unitOffset;
  float trackRadius, trackWidth;
  float bodyRadius;
  float pointerInner, pointerOuter, pointerWidth;
};

inline constexpr KnobStyle kKnobStyleLarge{22,    20,   14,    -15,   15,    37,
                                           67.7f, 5.6f, 61.7f, 50.4f, 59.5f, 4.9f};
inline constexpr KnobStyle kKnobStyleMedium{18, 11.5f, 9,     -8.7f, 8.7f,  21.2f,
                                            39, 3.25f, 35.5f, 29,    34.2f, 2.8f};
inline constexpr KnobStyle kKnobStyleDynamics{18, 11.5f, 9,     -4, 0,     14,
                                              39, 3.25f, 35.5f, 29, 34.2f, 2.8f};
inline constexpr KnobStyle kKnobStyleMini{16, 10, 10, -5, 0, 11, 0, 0, 0, 0, 0, 0};

inline constexpr int32_t kNoBandParam = -1;

struct PanelItem {
  int32_t id = kItemNone;
  LayoutRect PanelGeometry::*rect = nullptr;  // none for the meter
  int32_t bandParam = kNoBandParam;           // band parameter offset 0..13
  ValueKind valueKind = kValuePlain;
  const KnobStyle* style = nullptr;  // a knob item has one
  bool dynamicsOnly = false;
};

inline constexpr int kNumPanelItems = 19;
// In hit-test order.
extern const PanelItem kPanelItems[kNumPanelItems];
inline constexpr PanelItem kNoPanelItem{};

const PanelItem& FindPanelItem(int32_t id);
// Band b's parameter for a row (the row must have a band parameter).
inline int32_t ItemParam(const PanelItem& row, int32_t band) {
  return kFirstBandParam + kParamsPerBand * band + row.bandParam;
}

// The panel scale for the editor's size.
float PanelScale(float editorWidth, float editorHeight);

PanelGeometry LayoutPanel(float x, float y, float s, bool dynamics, bool mini);
PanelGeometry LayoutPanelMini(float x, float y, float s, bool dynamics);

inline constexpr float kPanelAnimationMs = 320.0f;

// Where the panel sits and where it slides to; kept by the panel control.
struct PanelPlacement {
  bool atTop = false;
  bool flipped = false;  // left the preferred side because the node lay under it
  bool pinned = false;   // the user chose the side; holds while the node stays put
  bool pinnedTop = false;
  NodePointF pinnedNode;
  float animStart = 0.0f, animTarget = 0.0f;
  float animElapsed = kPanelAnimationMs;
  float lastEditorWidth = 0.0f, lastEditorHeight = 0.0f;
};

// What a placement step reads from the editor.
struct PlacementInput {
  float editorWidth = 0.0f, editorHeight = 0.0f;
  LayoutRect graph;           // the editor layout's graph rectangle
  bool notesVisible = false;  // the note row takes the graph's bottom 24 units
  int32_t bandType = kTypeBell;
  NodePointF node;  // the selected band's node
  bool panelTop = false;
  bool panelMini = false;
  bool hidden = false;  // the control is hidden
};

struct PlacementResult {
  bool sideChanged = false;  // atTop changed: redraw
  bool relayout = false;     // the geometry was laid out anew: move the control
};

// One frame of placement: side, slide (dt in ms) and, when anything moved, a new geometry.
PlacementResult PlacePanelStep(PanelPlacement& place, PanelGeometry& geometry,
                               const PlacementInput& in, float dt);

// The panel's box at one side, and whether the node lies inside it grown by margin (strict).
LayoutRect PanelBoxAt(const LayoutRect& graphArea, float width, float height, bool top);
bool NodeUnderPanel(const LayoutRect& graphArea, float width, float height, NodePointF node,
                    bool top, float margin);

int32_t PanelItemAt(const PanelGeometry& geometry, float x, float y);

BandParams ReadBandFromParams(const ParamAccess& access, int32_t band);
bool IsItemDisabled(int32_t id, const BandParams& band);

int32_t SlopeChoiceCount(int32_t type);
int32_t CurrentSlopeIndex(const ParamAccess& access, int32_t band);
int32_t SlopeIndexAt(const PanelGeometry& geometry, float x, float y, int32_t count);
std::optional<int32_t> StepSlope(const ParamAccess& access, int32_t band, float delta);
std::optional<double> StepItemValue(const ParamAccess& access, int32_t band, int32_t id,
                                    float delta, bool fine, bool snap);
std::optional<double> ItemDefaultValue(const ParamAccess& access, int32_t band, int32_t id);

}  // namespace kestin::ui
