#pragma once
// Editing bands on the response graph: hit tests of nodes and of the selected dynamic band's
// range handle, the band a double-click creates, a press, the drag of a node (frequency and,
// for gain-bearing types, gain) or of the range handle, the end of a drag, and the editor's
// key handler that removes the selected band. Every change goes through ParamGestures, so the
// host sees balanced edit gestures: a press opens none, the first movement opens them, the
// release closes them.
// UI thread only; applying values allocates (the value lists).
#include <cstdint>
#include <functional>

#include "dsp/params.h"
#include "framework/editor/control.h"
#include "plugin/params/param_access.h"
#include "plugin/params/param_gestures.h"
#include "ui/graph/band_edit_model.h"

namespace kestin::ui {

inline constexpr float kNodeHitRadius = 10.0f;     // a press this close takes a node
inline constexpr float kRangeHandleRadius = 8.0f;  // and this close the range handle
inline constexpr double kFineFactor = 0.1;         // Shift moves a tenth as far

enum NodePress : int { kPressNothing = 0, kPressNode = 1, kPressRange = 2, kPressToggled = 3 };

struct NodeInteraction {
  BandEditModel* model = nullptr;     // not owned
  ParamGestures* gestures = nullptr;  // the model's
  ParamAccess* access = nullptr;      // the gestures'
  std::function<void()> refresh;      // run after every applied change (the graph's refresh)
  bool rangeDrag = false;             // the current press holds the range handle
  double dragFrequency = 0.0;         // Hz the drag has reached, before the semitone snap
  double dragValue = 0.0;             // gain (node) or Range (handle) the drag has reached, dB
};

// The band whose node is within kNodeHitRadius (the selected one first, else the nearest, the
// higher band on a tie), or -1.
int32_t HitTestNode(const BandEditModel& model, float x, float y, const GraphGeometry& geometry);
// y of the selected band's range handle: its gain (gain-bearing types) plus its Range.
float RangeHandleY(const BandEditModel& model, const GraphGeometry& geometry);
bool HitTestRangeHandle(const BandEditModel& model, float x, float y,
                        const GraphGeometry& geometry);
// The band a double-click at (x, y) creates in slot band: the clicked frequency, the type the
// frequency proposes, and the clicked gain for gain-bearing types.
BandParams NewBandAt(const ParamAccess& access, int32_t band, float x, float y,
                     const GraphGeometry& geometry);

// Returns a NodePress.
int BeginNodePress(NodeInteraction& n, float x, float y, bool alt, const GraphGeometry& geometry);
void DragNode(NodeInteraction& n, float dx, float dy, bool fine, const GraphGeometry& geometry);
void EndNodeDrag(NodeInteraction& n);
// The first free band created at (x, y), selected; -1 over a node or with all 16 in use.
int32_t CreateBandAt(NodeInteraction& n, float x, float y, const GraphGeometry& geometry);
// The wheel over (x, y): Q of most types times 2^(delta / 6), the slope of cuts one choice per
// event. Returns whether a value was applied.
bool WheelNode(NodeInteraction& n, float x, float y, float delta, const GraphGeometry& geometry);

// Delete (46) and Backspace (8) remove the selected band; refused (but handled) while dragging.
bool HandleEditorKey(BandEditModel& model, const framework::KeyPress& key, bool isUp);

}  // namespace kestin::ui
