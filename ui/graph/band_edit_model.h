#pragma once
// The one model of the 16 bands that every band control of the editor works from: the last
// parameter snapshot, which bands are in use, and the selected, hovered, dragged and soloed
// band. Lives inside the editor's background control; the graph, the band panel, the readout,
// the display tick and the key handler point at it.
// UI thread only. RefreshBandModel allocates nothing beyond what the snapshot function does.
#include <cstdint>
#include <functional>

#include "dsp/layout.h"
#include "dsp/params.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_gestures.h"
#include "plugin/params/param_ids.h"
#include "plugin/settings/view_state.h"

namespace kestin::ui {

// Fresh parameter snapshots for the editor, with the sample rate (the plug-in's
// SnapshotParamsForEditor).
using SnapshotFunc = std::function<Params(double& sampleRate)>;

struct BandEditModel {
  ParamGestures* gestures = nullptr;  // not owned; its access is the editor's parameter access
  SnapshotFunc snapshot;              // fresh parameter snapshots with the sample rate
  ViewState* view = nullptr;          // not owned: warp, dB range, Notes
  Params params;                      // last snapshot; gains without Gain Scale
  double sampleRate = 0.0;            // Hz, reported with the last snapshot (0: not prepared)
  bool inUse[kNumBands] = {};         // some parameter of the band is off its default
  int32_t selectedBand = -1;          // the band the panel edits and the graph highlights
  int32_t hoveredBand = -1;           // the band whose node is under the mouse
  int32_t dragBand = -1;              // the band the graph's current press holds
  int32_t soloBand = -1;              // the band the panel solos
  bool dragging = false;              // the graph's drag has opened its gestures
  bool sidechainConnected = false;    // the host connected the side-chain input (display tick)
  bool sidechainPresent = false;      // the engine sees side-chain signal (display tick)
};

// The graph's geometry as the node functions need it.
struct GraphGeometry {
  float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
  double warp = 0.0;      // -1..1
  double dbRange = 12.0;  // 6..30 dB
  bool snapToNotes = false;
};

// Bell, shelves and Tilt carry a gain; the cuts, Notch and Band Pass do not.
inline bool IsGainBearing(int32_t type) {
  return type == kTypeBell || type == kTypeLowShelf || type == kTypeHighShelf || type == kTypeTilt;
}
// Dynamics run only on Bell and shelf bands.
inline bool HasDynamics(int32_t type) {
  return type == kTypeBell || type == kTypeLowShelf || type == kTypeHighShelf;
}
inline bool IsDynamicBand(const BandParams& band) {
  return band.dynamics != 0 && HasDynamics(band.type);
}

// A fresh snapshot, which bands are in use, and the selection dropped when its band is free.
void RefreshBandModel(BandEditModel& model);

}  // namespace kestin::ui
