#pragma once
// How editor controls turn mouse work into parameter edits: the vertical drag gesture, one
// band's parameter values, and a band's reset to its defaults.
// UI thread only; allocates (the linked list, the value lists).
#include <cstdint>
#include <vector>

#include "dsp/params.h"
#include "plugin/params/param_access.h"
#include "plugin/params/param_gestures.h"
#include "plugin/params/param_value.h"

namespace kestin::ui {

inline constexpr float kDragDeadZone = 3.0f;        // logical pixels before a dead-zone drag moves
inline constexpr double kDragPixelsCoarse = 200.0;  // pixels across the whole range
inline constexpr double kDragPixelsFine = 1000.0;   // with the fine flag (Shift)

struct DragGesture {
  ParamGestures* gestures = nullptr;  // not owned
  ParamAccess* access = nullptr;      // not owned; the gestures' access
  std::vector<int32_t> linked;        // set to 0 while the drag runs
  double current = 0.0;               // normalised position, unsnapped
  float total = 0.0f;                 // movement summed before the first change
  int32_t param = 0;
  bool active = false;
  bool moved = false;  // changed at least once: its gestures are open
  bool deadZone = false;
  bool snapToSemitone = false;
};

// Starts a drag of param from value (its own units); closes the previous drag's gestures when
// that one moved.
void BeginDrag(DragGesture& drag, int32_t param, double value, bool deadZone,
               std::vector<int32_t> linked, bool snapToSemitone);
// dy: movement of this call in logical pixels, positive downwards; fine: Shift held.
void UpdateDrag(DragGesture& drag, float dy, bool fine);

// The 14 (index, value) pairs that hold band b.
ParamValueList BandToParamValues(const BandParams& band, int b);
// All 14 parameters of band b back to their defaults in one gesture each.
void ResetBand(ParamGestures& gestures, int b);

}  // namespace kestin::ui
