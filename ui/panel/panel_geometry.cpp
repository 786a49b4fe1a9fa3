#include "ui/panel/panel_geometry.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/filter_design.h"
#include "plugin/params/param_defs.h"

namespace kestin::ui {

namespace {

using G = PanelGeometry;

// (x, y) of the panel plus s times a rectangle in units.
struct Units {
  float x, y, s;
  LayoutRect operator()(float ux, float uy, float uw, float uh) const {
    return {x + s * ux, y + s * uy, s * uw, s * uh};
  }
};

bool HasSlope(int32_t type) {
  return SlopeChoiceCount(type) > 0;
}

bool Contains(const LayoutRect& r, float px, float py) {
  return r.x <= px && px < r.x + r.w && r.y <= py && py < r.y + r.h;
}

bool MeterContains(const PanelGeometry& g, float px, float py) {
  if (g.mini) {
    const LayoutRect& m = g.meterRect;
    return m.x <= px && px <= m.x + m.w && m.y <= py && py <= m.y + m.h;
  }
  const float s = g.scale;
  const float cx = g.thresholdRect.x + g.thresholdRect.w / 2;
  const float cy = g.thresholdRect.y + g.thresholdRect.h / 2;
  if (cx - 6 * s <= px && px <= cx + 38 * s && cy - 93 * s <= py && py <= cy - 77 * s) return true;
  const float dx = (px - cx) / s;
  const float dy = (py - cy) / s;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float angle = std::atan2(dx, -dy) * 57.29577951308232f;
  return distance >= 75 && distance <= 107 && angle >= 32 && angle <= 148;
}

}  // namespace

const PanelItem kPanelItems[kNumPanelItems] = {
    {kItemEnable, &G::enableRect, kBandActive, kValuePlain, nullptr, false},
    {kItemDelete, &G::deleteRect, kNoBandParam, kValuePlain, nullptr, false},
    {kItemSize, &G::sizeRect, kNoBandParam, kValuePlain, nullptr, false},
    {kItemFrequency, &G::freqRect, kBandFrequency, kValueHertz, &kKnobStyleLarge, false},
    {kItemGain, &G::gainRect, kBandGain, kValueDecibels, &kKnobStyleMedium, false},
    {kItemQ, &G::qRect, kBandQ, kValuePlain, &kKnobStyleMedium, false},
    {kItemType, &G::typeRect, kBandType, kValuePlain, nullptr, false},
    {kItemPlacement, &G::placeRect, kBandPlacement, kValuePlain, nullptr, false},
    {kItemSolo, &G::soloRect, kNoBandParam, kValuePlain, nullptr, false},
    {kItemDelta, &G::deltaRect, kNoBandParam, kValuePlain, nullptr, false},
    {kItemSlope, &G::slopeRect, kBandSlope, kValuePlain, nullptr, false},
    {kItemMeter, nullptr, kNoBandParam, kValuePlain, nullptr, true},
    {kItemDynamics, &G::dynamicsRect, kBandDynamics, kValuePlain, nullptr, true},
    {kItemRange, &G::rangeRect, kBandRange, kValueDecibels, &kKnobStyleDynamics, true},
    {kItemRatio, &G::ratioRect, kBandRatio, kValueRatio, &kKnobStyleDynamics, true},
    {kItemThreshold, &G::thresholdRect, kBandThreshold, kValueDecibels, &kKnobStyleLarge, true},
    {kItemAttack, &G::attackRect, kBandAttack, kValueMilliseconds, &kKnobStyleDynamics, true},
    {kItemRelease, &G::releaseRect, kBandRelease, kValueMilliseconds, &kKnobStyleDynamics, true},
    {kItemSidechain, &G::sidechainRect, kBandSidechain, kValuePlain, nullptr, true},
};

const PanelItem& FindPanelItem(int32_t id) {
  for (const PanelItem& row : kPanelItems)
    if (row.id == id) return row;
  return kNoPanelItem;
}

float PanelScale(float editorWidth, float editorHeight) {
  const float m = std::min({editorWidth / 1280.0f, editorHeight / 720.0f, 1.2f});
  return (std::max(m, 0.7f) - 0.7f) * 2.0f * 0.33f + 0.63f;
}

PanelGeometry LayoutPanel(float x, float y, float s, bool dynamics, bool mini) {
  if (mini) return LayoutPanelMini(x, y, s, dynamics);
  PanelGeometry g;
  g.scale = s;
  g.dynamics = dynamics;
  const Units u{x, y, s};
  const float pw = dynamics ? 990.0f : 512.0f;
  g.panelRect = u(0, 0, pw, 213);
  g.enableRect = u(9, 10, 30, 30);
  g.deleteRect = u(pw - 39, 10, 30, 30);
  g.sizeRect = u(pw - 39, 174, 30, 30);
  g.freqRect = u(20, 34, 146, 146);
  g.gainRect = u(173, 13, 84, 84);
  g.qRect = u(173, 117, 84, 84);
  g.typeRect = u(271, 25, 108, 28);
  g.placeRect = u(271, 63, 108, 28);
  g.soloRect = u(271, 101, 108, 28);
  g.deltaRect = u(271, 139, 108, 28);
  g.slopeRect = u(396, 25, 56, 142);
  g.tabRect = u(dynamics ? 420.0f : 214.0f, 193, 84, 20);
  if (!dynamics) return g;
  g.dividerRect = u(458, 10, 8, 183);
  g.dynamicsRect = u(472, 10, 30, 30);
  g.dynamicsCaptionRect = u(472, 52, 30, 140);
  g.rangeRect = u(560, 13, 84, 84);
  g.ratioRect = u(560, 117, 84, 84);
  g.thresholdRect = u(652, 34, 146, 146);
  g.attackRect = u(836, 13, 84, 84);
  g.releaseRect = u(836, 117, 84, 84);
  g.sidechainRect = u(689, 185, 72, 22);
  g.signalRect = u(771, 185, 42, 22);
  // Captions beside their knobs: left of RANGE and RATIO, right of ATTACK and RELEASE.
  g.rangeLabelRect = u(560 - 52, 13 + 84 - 30, 48, 16);
  g.ratioLabelRect = u(560 - 52, 117 + 84 - 30, 48, 16);
  g.attackLabelRect = u(836 + 84 + 4, 13 + 84 - 30, 48, 16);
  g.releaseLabelRect = u(836 + 84 + 4, 117 + 14, 48, 16);
  return g;
}

PanelGeometry LayoutPanelMini(float x, float y, float s, bool dynamics) {
  PanelGeometry g;
  g.scale = s;
  g.dynamics = dynamics;
  g.mini = true;
  const Units u{x, y, s};
  const float pw = dynamics ? 990.0f : 512.0f;
  // One equal gap between all items, so that the row ends 8 units before the right edge.
  const float gap = (pw - 428.0f - (dynamics ? 374.0f : 0.0f)) / (dynamics ? 17.0f : 9.0f);
  g.panelRect = u(0, 0, pw, 78);
  g.enableRect = u(14, 12, 24, 24);
  g.tabRect = u(2, 59, 48, 19);
  float X = 38 + gap;
  g.freqRect = u(X, 13, 50, 38);
  g.gainRect = u(X + (gap + 50), 13, 50, 38);
  g.qRect = u(X + 2 * (gap + 50), 13, 50, 38);
  X += 3 * (gap + 50);
  LayoutRect* boxes[4] = {&g.typeRect, &g.placeRect, &g.soloRect, &g.deltaRect};
  for (int j = 0; j < 4; ++j) *boxes[j] = u(X + static_cast<float>(j) * (gap + 28), 19, 28, 28);
  X += 4 * (gap + 28);
  g.slopeRect = u(X, 22, 96, 33);
  X += 96 + gap;
  if (dynamics) {
    g.dividerRect = u(X - gap / 2 - 4, 12, 8, 56);
    g.dynamicsRect = u(X, 12, 24, 24);
    g.dynamicsCaptionRect = u(X, 40, 24, 30);
    X += 24 + gap;
    g.rangeRect = u(X, 13, 50, 38);
    g.ratioRect = u(X + (gap + 50), 13, 50, 38);
    g.thresholdRect = u(X + 2 * (gap + 50), 13, 50, 38);
    X += 3 * (gap + 50);
    g.meterRect = u(X, 14, 72, 40);
    X += 72 + gap;
    g.attackRect = u(X, 13, 50, 38);
    g.releaseRect = u(X + (gap + 50), 13, 50, 38);
    X += 2 * (gap + 50);
    g.sidechainRect = u(X, 10, 28, 36);
    g.signalRect = u(X, 49, 28, 12);
    X += 28 + gap;
  }
  g.deleteRect = u(X, 12, 24, 24);
  g.sizeRect = u(X, 45, 24, 24);
  return g;
}

LayoutRect PanelBoxAt(const LayoutRect& graphArea, float width, float height, bool top) {
  const float x = graphArea.x + (graphArea.w - width) / 2;
  const float y = top ? graphArea.y + 29 : graphArea.y + graphArea.h - height - 18;
  return {x, y, width, height};
}

bool NodeUnderPanel(const LayoutRect& graphArea, float width, float height, NodePointF node,
                    bool top, float margin) {
  const LayoutRect box = PanelBoxAt(graphArea, width, height, top);
  return node.x > box.x - margin && node.x < box.x + box.w + margin && node.y > box.y - margin &&
         node.y < box.y + box.h + margin;
}

PlacementResult PlacePanelStep(PanelPlacement& place, PanelGeometry& geometry,
                               const PlacementInput& in, float dt) {
  PlacementResult result;
  const float s = PanelScale(in.editorWidth, in.editorHeight);
  const bool dynamics = HasDynamics(in.bandType);
  const float pw = (dynamics ? 990.0f : 512.0f) * s;
  const float ph = (in.panelMini ? 78.0f : 213.0f) * s;
  LayoutRect area = in.graph;
  if (in.notesVisible) area.h -= 24;

  bool snap = in.hidden || in.panelMini != geometry.mini;
  if (in.editorWidth != place.lastEditorWidth || in.editorHeight != place.lastEditorHeight) {
    place.lastEditorWidth = in.editorWidth;
    place.lastEditorHeight = in.editorHeight;
    snap = true;
  }

  const bool wasTop = place.atTop;
  if (place.pinned && in.node.x == place.pinnedNode.x && in.node.y == place.pinnedNode.y) {
    place.atTop = place.pinnedTop;
    place.flipped = false;
  } else {
    place.pinned = false;
    const bool preferTop = in.panelTop;
    const float margin = 24.0f + (place.flipped ? 16.0f : 0.0f);
    place.flipped = NodeUnderPanel(area, pw, ph, in.node, preferTop, margin) &&
                    !NodeUnderPanel(area, pw, ph, in.node, !preferTop, 8.0f);
    place.atTop = preferTop != place.flipped;
  }
  result.sideChanged = place.atTop != wasTop;

  const LayoutRect box = PanelBoxAt(area, pw, ph, place.atTop);
  const float target = box.y;
  if (snap) {
    place.animStart = place.animTarget = target;
    place.animElapsed = kPanelAnimationMs;
  } else if (target != place.animTarget) {
    place.animStart = geometry.panelRect.y;
    place.animTarget = target;
    place.animElapsed = 0.0f;
  }
  place.animElapsed = std::min(place.animElapsed + dt, kPanelAnimationMs);
  float y = place.animTarget;
  if (place.animElapsed < kPanelAnimationMs) {
    const float t = place.animElapsed / kPanelAnimationMs;
    y = place.animStart + (3.0f - 2.0f * t) * t * t * (place.animTarget - place.animStart);
  }

  if (!in.hidden && box.x == geometry.panelRect.x && y == geometry.panelRect.y &&
      s == geometry.scale && dynamics == geometry.dynamics && in.panelMini == geometry.mini)
    return result;
  geometry = LayoutPanel(box.x, y, s, dynamics, in.panelMini);
  result.relayout = true;
  return result;
}

int32_t PanelItemAt(const PanelGeometry& geometry, float x, float y) {
  for (const PanelItem& row : kPanelItems) {
    if (row.dynamicsOnly && !geometry.dynamics) continue;
    const bool hit =
        row.rect != nullptr ? Contains(geometry.*row.rect, x, y) : MeterContains(geometry, x, y);
    if (hit) return row.id;
  }
  return kItemNone;
}

BandParams ReadBandFromParams(const ParamAccess& access, int32_t band) {
  const int32_t p = kFirstBandParam + kParamsPerBand * band;
  auto value = [&](int offset) { return access.GetValue(p + offset); };
  auto whole = [&](int offset) { return static_cast<int32_t>(value(offset)); };
  BandParams b;
  b.active = value(kBandActive) >= 0.5 ? 1 : 0;
  b.type = whole(kBandType);
  b.frequencyHz = value(kBandFrequency);
  b.gainDb = value(kBandGain);
  b.q = value(kBandQ);
  b.slopeDbPerOct = kSlopeDbPerOct[std::clamp(whole(kBandSlope), 0, kNumSlopeChoices - 1)];
  b.placement = whole(kBandPlacement);
  b.dynamics = value(kBandDynamics) >= 0.5 ? 1 : 0;
  b.thresholdDb = value(kBandThreshold);
  b.rangeDb = value(kBandRange);
  b.ratio = value(kBandRatio);
  b.attackMs = value(kBandAttack);
  b.releaseMs = value(kBandRelease);
  b.sidechain = whole(kBandSidechain);
  b.gainScale = 1.0;
  return b;
}

bool IsItemDisabled(int32_t id, const BandParams& band) {
  const PanelItem& row = FindPanelItem(id);
  if (row.style != nullptr && row.dynamicsOnly) return band.dynamics == 0;
  const int32_t t = band.type;
  if (id == kItemGain)
    return t == kTypeLowCut || t == kTypeHighCut || t == kTypeNotch || t == kTypeBandPass;
  if (id == kItemQ) {
    if (t == kTypeLowCut || t == kTypeHighCut) return true;
    if (t == kTypeLowShelf || t == kTypeHighShelf || t == kTypeTilt)
      return ComputeEffectiveSlope(band) == 6;
  }
  return false;
}

int32_t SlopeChoiceCount(int32_t type) {
  switch (type) {
    case kTypeLowShelf:
    case kTypeHighShelf:
      return 4;
    case kTypeLowCut:
    case kTypeHighCut:
      return kNumSlopeChoices;
    case kTypeTilt:
      return 2;
    default:
      return 0;
  }
}

int32_t CurrentSlopeIndex(const ParamAccess& access, int32_t band) {
  const int32_t count =
      SlopeChoiceCount(static_cast<int32_t>(access.GetValue(BandParamIndex(band, kBandType))));
  if (count == 0) return -1;
  return std::min(count - 1,
                  static_cast<int32_t>(access.GetValue(BandParamIndex(band, kBandSlope))));
}

int32_t SlopeIndexAt(const PanelGeometry& geometry, float x, float y, int32_t count) {
  const int32_t n = count - 1;
  if (n <= 0) return 0;
  const LayoutRect& r = geometry.slopeRect;
  const float d = 9.0f * geometry.scale;
  float index = 0.0f;
  if (geometry.mini) {
    index = std::round((x - (r.x + d)) / ((r.w - 2 * d) / static_cast<float>(n)));
  } else {
    const float bottom = r.y + r.h - d;
    index = std::round((y - bottom) / (-(r.h - 2 * d) / static_cast<float>(n)));
  }
  if (!(index < static_cast<float>(n))) index = static_cast<float>(n);  // also a NaN
  return std::max(0, static_cast<int32_t>(index));
}

std::optional<int32_t> StepSlope(const ParamAccess& access, int32_t band, float delta) {
  const int32_t count =
      SlopeChoiceCount(static_cast<int32_t>(access.GetValue(BandParamIndex(band, kBandType))));
  if (count == 0 || delta == 0.0f) return std::nullopt;
  const int32_t current = CurrentSlopeIndex(access, band);
  const int32_t next = std::clamp(current + (delta > 0.0f ? 1 : -1), 0, count - 1);
  if (next == current) return std::nullopt;
  return next;
}

std::optional<double> StepItemValue(const ParamAccess& access, int32_t band, int32_t id,
                                    float delta, bool fine, bool snap) {
  const PanelItem& row = FindPanelItem(id);
  if (row.style == nullptr || delta == 0.0f) return std::nullopt;
  if (IsItemDisabled(id, ReadBandFromParams(access, band))) return std::nullopt;
  const int32_t p = ItemParam(row, band);
  const double v = access.GetValue(p);
  double next = 0.0;
  if (id == kItemFrequency && snap) {
    next = SnapToSemitone(v * std::pow(2.0, (delta > 0.0f ? 1.0 : -1.0) / 12.0));
  } else {
    const double n =
        std::clamp(access.ToNormalized(p, v) + delta / (fine ? 1000.0 : 100.0), 0.0, 1.0);
    next = access.FromNormalized(p, n);
  }
  next = access.Constrain(p, next);
  if (next == v) return std::nullopt;
  return next;
}

std::optional<double> ItemDefaultValue(const ParamAccess& access, int32_t band, int32_t id) {
  const BandParams params = ReadBandFromParams(access, band);
  if (id == kItemSlope) {
    if (!HasSlope(params.type)) return std::nullopt;
    const int32_t p = BandParamIndex(band, kBandSlope);
    const double def = access.GetDefault(p);
    if (access.GetValue(p) == def) return std::nullopt;
    return def;
  }
  const PanelItem& row = FindPanelItem(id);
  if (row.style == nullptr || IsItemDisabled(id, params)) return std::nullopt;
  if (id == kItemFrequency) return DefaultBandForFrequency(params.frequencyHz).frequency;
  return access.GetDefault(ItemParam(row, band));
}

}  // namespace kestin::ui
