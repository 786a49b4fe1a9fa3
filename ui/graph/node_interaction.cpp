/*
 * Turns presses, drags, wheel steps and keys on the graph into band parameter edits. A press picks
 * the target and records its starting values, the drag adds each movement to them and opens the
 * edit gesture on the first one, and the release closes it and clears the drag state. The running
 * values live in the interaction record, while the selection and the drag flags live in the band
 * model, where the wheel and key handlers check them. One-step changes are applied as a value list
 * instead, without a drag.
 */
#include "ui/graph/node_interaction.h"

#include <cmath>
#include <vector>

#include "plugin/params/param_ids.h"
#include "ui/controls/edit_gestures.h"
#include "ui/graph/frequency_axis.h"

namespace kestin::ui {

namespace {

AxisRect AxisOf(const GraphGeometry& g) {
  return {g.left, g.width};
}

float Distance(float dx, float dy) {
  return std::hypot(dx, dy);
}

}  // namespace

int32_t HitTestNode(const BandEditModel& model, float x, float y, const GraphGeometry& geometry) {
  float best = kNodeHitRadius;
  int32_t found = -1;
  for (int32_t i = 0; i < kNumBands; ++i) {
    if (!model.inUse[i]) continue;
    const NodePointF p = NodePoint(model, i, geometry);
    const float d = Distance(x - p.x, y - p.y);
    if (d > kNodeHitRadius) continue;
    // Returns at once, even if an earlier band in the loop was nearer, so a selected node stays
    // reachable under overlapping ones.
    if (i == model.selectedBand) return i;
    if (d <= best) {
      found = i;
      best = d;
    }
  }
  return found;
}

float RangeHandleY(const BandEditModel& model, const GraphGeometry& geometry) {
  // Needs a selected band, as -1 would index outside the array; HitTestRangeHandle checks this
  // before calling.
  const BandParams& band = model.params.bands[model.selectedBand];
  const double g = IsGainBearing(band.type) ? band.gainDb : 0.0;
  float y = GainToY(geometry, g + band.rangeDb);
  const float low = geometry.top + kNodeInset;
  const float high = geometry.top + geometry.height - kNodeInset;
  // Keeps the handle within the graph when gain plus Range lies beyond the visible dB range.
  if (y > high) y = high;
  if (y < low) y = low;
  return y;
}

bool HitTestRangeHandle(const BandEditModel& model, float x, float y,
                        const GraphGeometry& geometry) {
  const int32_t s = model.selectedBand;
  if (s < 0 || !IsDynamicBand(model.params.bands[s])) return false;
  const NodePointF p = NodePoint(model, s, geometry);
  const float h = RangeHandleY(model, geometry);
  const float d1 = Distance(x - p.x, y - h);
  // The handle wins only when strictly nearer than the node. Where both coincide the distances are
  // equal and the press goes to the node.
  return d1 <= kRangeHandleRadius && Distance(x - p.x, y - p.y) > d1;
}

BandParams NewBandAt(const ParamAccess& access, int32_t band, float x, float y,
                     const GraphGeometry& geometry) {
  BandParams p;  // the record's defaults are the new band's: Bell, 0 dB, Q 1, 12 dB/oct, ...
  p.active = 1;
  p.frequencyHz = access.Constrain(BandParamIndex(band, kBandFrequency),
                                   XToFrequency(AxisOf(geometry), x, geometry.warp));
  // The type is proposed from the constrained frequency and has to be set before the gain test,
  // which depends on it.
  p.type = DefaultBandForFrequency(p.frequencyHz).type;
  if (IsGainBearing(p.type))
    p.gainDb = access.Constrain(BandParamIndex(band, kBandGain), YToGain(geometry, y));
  return p;
}

int BeginNodePress(NodeInteraction& n, float x, float y, bool alt, const GraphGeometry& geometry) {
  BandEditModel& model = *n.model;
  // Tested before the nodes, because the handle can lie within a node's hit radius and HitTestNode
  // would then take the press.
  if (HitTestRangeHandle(model, x, y, geometry)) {
    model.dragBand = model.selectedBand;
    n.rangeDrag = true;
    n.dragValue = n.access->GetValue(BandParamIndex(model.selectedBand, kBandRange));
    return kPressRange;
  }
  const int32_t d = HitTestNode(model, x, y, geometry);
  if (d >= 0 && alt) {
    const int32_t active = BandParamIndex(d, kBandActive);
    const double next = n.access->GetValue(active) >= 0.5 ? 0.0 : 1.0;
    n.gestures->ApplyValues({{static_cast<uint32_t>(active), next}});
    if (n.refresh) n.refresh();
    return kPressToggled;
  }
  // A press on empty space clears the selection. The Alt branch above returns earlier and leaves
  // it as it was.
  model.selectedBand = (d >= 0 && model.inUse[d]) ? d : -1;
  if (d < 0) return kPressNothing;
  model.dragBand = d;
  n.dragFrequency = n.access->GetValue(BandParamIndex(d, kBandFrequency));
  n.dragValue = n.access->GetValue(BandParamIndex(d, kBandGain));
  return kPressNode;
}

void DragNode(NodeInteraction& n, float dx, float dy, bool fine, const GraphGeometry& geometry) {
  BandEditModel& model = *n.model;
  const int32_t b = model.dragBand;
  if (b < 0) return;
  const double e = fine ? kFineFactor : 1.0;
  // 45 % of the graph height spans dbRange, and upward movement has negative dy. With height 400
  // and dbRange 12, dy = -10 gives 10 / 400 / 0.45 * 12, about 0.67 dB.
  const double gainStep = -(e * dy / geometry.height) / 0.45 * geometry.dbRange;
  if (n.rangeDrag) {
    const int32_t range = BandParamIndex(b, kBandRange);
    if (!model.dragging) {
      // Set with the opening of the edits, so they open once per drag and EndNodeDrag knows there
      // is something to close.
      model.dragging = true;
      n.gestures->BeginEdits({range});
    }
    // The constrained result is carried on, so movement past a limit is not stored up and need not
    // be undone first.
    n.dragValue = n.access->Constrain(range, n.dragValue + gainStep);
    n.access->SetFromUI(range, n.access->ToNormalized(range, n.dragValue));
  } else {
    const bool gainBearing = IsGainBearing(model.params.bands[b].type);
    const int32_t freq = BandParamIndex(b, kBandFrequency);
    const int32_t gain = BandParamIndex(b, kBandGain);
    if (!model.dragging) {
      model.dragging = true;
      std::vector<int32_t> edits{freq};
      if (gainBearing) edits.push_back(gain);
      n.gestures->BeginEdits(std::move(edits));
    }
    const AxisRect axis = AxisOf(geometry);
    // The step is added in pixels and converted back, because the warped axis is not linear in Hz;
    // the node thus follows the pointer.
    const float x = FrequencyToX(axis, n.dragFrequency, geometry.warp) + static_cast<float>(e * dx);
    n.dragFrequency = n.access->Constrain(freq, XToFrequency(axis, x, geometry.warp));
    // Only the sent value is snapped. Snapping dragFrequency itself would swallow small movements,
    // as each would fall back to the same semitone.
    const double sent = geometry.snapToNotes ? SnapToSemitone(n.dragFrequency) : n.dragFrequency;
    n.access->SetFromUI(freq, n.access->ToNormalized(freq, sent));
    if (gainBearing) {
      n.dragValue = n.access->Constrain(gain, n.dragValue + gainStep);
      n.access->SetFromUI(gain, n.access->ToNormalized(gain, n.dragValue));
    }
  }
  if (n.refresh) n.refresh();
}

void EndNodeDrag(NodeInteraction& n) {
  BandEditModel& model = *n.model;
  if (model.dragging) n.gestures->EndEdits();
  model.dragBand = -1;
  model.dragging = false;
  n.rangeDrag = false;
}

int32_t CreateBandAt(NodeInteraction& n, float x, float y, const GraphGeometry& geometry) {
  BandEditModel& model = *n.model;
  if (HitTestNode(model, x, y, geometry) >= 0) return -1;
  int32_t i = 0;
  while (i < kNumBands && model.inUse[i]) ++i;
  if (i == kNumBands) return -1;
  const BandParams band = NewBandAt(*n.access, i, x, y, geometry);
  const ParamValueList all = BandToParamValues(band, i);
  // The kBand constants serve as indices into the full list, so BandToParamValues has to keep that
  // order. Type and gain are added only where the new band needs them.
  ParamValueList list{all[kBandFrequency], all[kBandActive]};
  if (band.type != kTypeBell) list.push_back(all[kBandType]);
  if (IsGainBearing(band.type)) list.push_back(all[kBandGain]);
  n.gestures->ApplyValues(list);
  if (n.refresh) n.refresh();
  // Read after the refresh, so a slot the model does not report as in use is not left selected.
  model.selectedBand = model.inUse[i] ? i : -1;
  return i;
}

bool WheelNode(NodeInteraction& n, float x, float y, float delta, const GraphGeometry& geometry) {
  BandEditModel& model = *n.model;
  int32_t b = HitTestNode(model, x, y, geometry);
  if (b < 0) b = model.selectedBand;
  // Refused during a drag, whose edits are still open.
  if (b < 0 || delta == 0.0f || model.dragging) return false;
  const int32_t type = model.params.bands[b].type;
  const bool cut = type == kTypeLowCut || type == kTypeHighCut;
  const int32_t index = BandParamIndex(b, cut ? kBandSlope : kBandQ);
  const double current = n.access->GetValue(index);
  // A delta of 6 takes Q from 1 to 2 and -6 back to 1; for cuts only the sign of delta counts.
  const double wanted =
      cut ? current + (delta > 0.0f ? 1.0 : -1.0) : current * std::exp2(delta / 6.0);
  const double value = n.access->Constrain(index, wanted);
  // At a limit the constrained value equals the current one, so no edit is sent.
  if (value == current) return false;
  n.gestures->ApplyValues({{static_cast<uint32_t>(index), value}});
  if (n.refresh) n.refresh();
  return true;
}

bool HandleEditorKey(BandEditModel& model, const framework::KeyPress& key, bool isUp) {
  if (isUp || (key.code != framework::kKeyDelete && key.code != framework::kKeyBackspace))
    return false;
  if (model.selectedBand < 0) return false;
  if (model.dragging) return true;
  // A press that has not moved yet may still hold this band; clearing dragBand makes later
  // DragNode calls return early.
  model.dragBand = -1;
  ResetBand(*model.gestures, model.selectedBand);
  RefreshBandModel(model);
  return true;
}

}  // namespace kestin::ui
