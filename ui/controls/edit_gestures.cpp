/*
 * Turns vertical movement into normalised parameter changes and packs a band's settings into index
 * and value lists. BeginDrag stores the starting position without touching a parameter; UpdateDrag
 * opens the gestures on the first real movement and writes from then on. The control must call
 * EndEdits after a drag that moved, since nothing here sees the mouse released.
 */
#include "ui/controls/edit_gestures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "dsp/layout.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "ui/graph/frequency_axis.h"

namespace kestin::ui {
namespace {

// A slope that is not a number fails each comparison and gives index 0.
int NearestSlopeIndex(double slope) {
  int best = 0;
  for (int i = 1; i < kNumSlopeChoices; ++i) {
    // Strictly nearer only: a tie keeps the lower index.
    if (std::fabs(kSlopeDbPerOct[i] - slope) < std::fabs(kSlopeDbPerOct[best] - slope)) best = i;
  }
  return best;
}

}  // namespace

void BeginDrag(DragGesture& drag, int32_t param, double value, bool deadZone,
               std::vector<int32_t> linked, bool snapToSemitone) {
  // Ends a drag that never got its release, so its edits do not stay open under the new one.
  if (drag.moved && drag.gestures != nullptr) drag.gestures->EndEdits();
  drag.active = false;
  drag.moved = false;
  drag.param = param;
  drag.current = drag.access->ToNormalized(param, value);
  drag.deadZone = deadZone;
  drag.linked = std::move(linked);
  drag.snapToSemitone = snapToSemitone;
  drag.total = 0.0f;
  drag.active = true;
}

void UpdateDrag(DragGesture& drag, float dy, bool fine) {
  if (!drag.active || dy == 0.0f) return;
  if (!drag.moved) {
    drag.total += dy;
    // Two calls of 2 px in a dead-zone drag sum to 4, past the limit of 3, so the coarse step is 4
    // / 200 = 0.02.
    if (drag.deadZone && std::fabs(drag.total) < kDragDeadZone) return;
    // The first change applies everything moved since the press.
    dy = drag.total;
    drag.moved = true;
    std::vector<int32_t> indices{drag.param};
    indices.insert(indices.end(), drag.linked.begin(), drag.linked.end());
    drag.gestures->BeginEdits(std::move(indices));
  }
  const double span = fine ? kDragPixelsFine : kDragPixelsCoarse;
  // Clamping here discards overshoot, so reversing at an end of the range takes effect at once.
  drag.current = std::clamp(drag.current - dy / span, 0.0, 1.0);
  double position = drag.current;
  if (drag.snapToSemitone) {
    // Only the written position is snapped; rounding current itself would swallow small movements
    // instead of adding them up.
    position = drag.access->ToNormalized(
        drag.param, SnapToSemitone(drag.access->FromNormalized(drag.param, drag.current)));
  }
  drag.access->SetFromUI(drag.param, position);
  for (const int32_t index : drag.linked) {
    // Checked on each update, so a linked parameter that becomes non-zero again is cleared, and
    // one at 0 gets no needless write.
    if (drag.access->GetValue(index) != 0.0)
      drag.access->SetFromUI(index, drag.access->ToNormalized(index, 0.0));
  }
}

ParamValueList BandToParamValues(const BandParams& band, int b) {
  // The order must match the offset k that BandParamIndex takes.
  const double values[kParamsPerBand] = {band.active ? 1.0 : 0.0,
                                         static_cast<double>(band.type),
                                         band.frequencyHz,
                                         band.gainDb,
                                         band.q,
                                         static_cast<double>(NearestSlopeIndex(band.slopeDbPerOct)),
                                         static_cast<double>(band.placement),
                                         band.dynamics ? 1.0 : 0.0,
                                         band.thresholdDb,
                                         band.rangeDb,
                                         band.ratio,
                                         band.attackMs,
                                         band.releaseMs,
                                         static_cast<double>(band.sidechain)};
  ParamValueList list;
  for (int k = 0; k < kParamsPerBand; ++k)
    list.push_back({static_cast<uint32_t>(BandParamIndex(b, k)), values[k]});
  return list;
}

void ResetBand(ParamGestures& gestures, int b) {
  ParamValueList list;
  for (int k = 0; k < kParamsPerBand; ++k) {
    const int32_t index = BandParamIndex(b, k);
    list.push_back({static_cast<uint32_t>(index), gestures.access->GetDefault(index)});
  }
  gestures.ApplyValues(list);
}

}  // namespace kestin::ui
