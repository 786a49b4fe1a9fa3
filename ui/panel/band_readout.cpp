/*
 * Builds the two text lines of a band's readout and picks the place of its box. The texts come
 * from the band's parameters, with the parts that do not apply to the type or slope left out. The
 * placement tries fixed positions around the node in order of preference and gives up clearance
 * from the avoided box before it gives up staying inside the area. Nothing is kept between calls.
 */
#include "ui/panel/band_readout.h"

#include <algorithm>

#include "dsp/design/filter_design.h"
#include "plugin/params/value_text.h"
#include "ui/graph/band_edit_model.h"
#include "ui/panel/editor_value_text.h"

namespace kestin::ui {

namespace {

constexpr const char* kPartSeparator = " \xC2\xB7 ";  // a middle dot between spaces

bool Fits(const LayoutRect& box, const LayoutRect& area) {
  return box.x >= area.x && box.y >= area.y && box.x + box.w <= area.x + area.w &&
         box.y + box.h <= area.y + area.h;
}

// Boxes that only share an edge count as clear.
bool Clear(const LayoutRect& box, const LayoutRect& avoid) {
  if (avoid.w <= 0.0f) return true;
  return box.x + box.w <= avoid.x || avoid.x + avoid.w <= box.x || box.y + box.h <= avoid.y ||
         avoid.y + avoid.h <= box.y;
}

}  // namespace

std::array<std::string, 2> ReadoutText(const BandParams& band) {
  std::array<std::string, 2> lines;
  const ValueText f = FormatValueText(kValueHertz, band.frequencyHz);
  lines[0] = f.value + " " + f.unit + " [" + NoteText(band.frequencyHz) + "]";

  const int32_t t = band.type;
  const int32_t slope = ComputeEffectiveSlope(band);
  std::string detail;
  auto add = [&detail](const std::string& part) {
    if (!detail.empty()) detail += kPartSeparator;
    detail += part;
  };
  if (IsGainBearing(t)) add(FormatValueText(kValueDecibels, band.gainDb).value + " dB");
  // Shelves and tilt show Q unless their effective slope is 6: a low shelf at 12 dB/oct gets the
  // part, at 6 it does not.
  const bool showQ = t == kTypeBell || t == kTypeNotch || t == kTypeBandPass ||
                     ((t == kTypeLowShelf || t == kTypeHighShelf || t == kTypeTilt) && slope != 6);
  if (showQ) add("Q " + FormatNumber("%.2f", band.q));
  if (slope != 0) add(std::to_string(slope) + " dB/oct");
  lines[1] = detail;
  return lines;
}

LayoutRect PlaceReadout(const LayoutRect& area, NodePointF node, const LayoutRect& avoid) {
  // Centres the 54-high box on the node, then clamps it, so a side position never fails for its
  // height while the area is tall enough.
  const float yc = std::max(std::min(node.y - 27.0f, area.y + area.h - kReadoutHeight), area.y);
  const LayoutRect candidates[3] = {
      {node.x - 86.0f, node.y - 68.0f, kReadoutWidth, kReadoutHeight},  // above
      {node.x + 14.0f, yc, kReadoutWidth, kReadoutHeight},              // right
      {node.x - 186.0f, yc, kReadoutWidth, kReadoutHeight},             // left
  };
  // With the area's top at 0 and a node at y 30, the box above would start at -38, so the right
  // one is tried, at y 3.
  for (const LayoutRect& c : candidates)
    if (Fits(c, area) && Clear(c, avoid)) return c;
  for (const LayoutRect& c : candidates)
    if (Fits(c, area)) return c;
  // Reached when no candidate fits: the position above is pushed inside, and in an area smaller
  // than the box the left and top edges win.
  const float x = std::max(std::min(node.x - 86.0f, area.x + area.w - kReadoutWidth), area.x);
  const float y = std::max(std::min(node.y - 68.0f, area.y + area.h - kReadoutHeight), area.y);
  return {x, y, kReadoutWidth, kReadoutHeight};
}

}  // namespace kestin::ui
