/*
 * Turns the editor's logical size into positions for the main screen, then into one rectangle per
 * control tag. Header slots are placed from the right edge inwards, the right column is anchored
 * partly to the top and partly to the bottom, and the graph takes the rest. Nothing is remembered
 * between calls, so equal sizes give equal layouts.
 */
#include "ui/editor_layout.h"

namespace kestin::ui {

void ResetEditorLayout(EditorLayout& layout) {
  layout = EditorLayout{};
}

EditorLayout ComputeEditorLayout(float W, float H) {
  EditorLayout l;
  ResetEditorLayout(l);
  // A width of exactly 990 still gets the wide form.
  l.compact = W < kCompactBelowWidth;
  const float margin = l.compact ? 6.0f : 8.0f;
  const float gap = l.compact ? 5.0f : 8.0f;
  l.header = {0, 0, W, kHeaderHeight};
  l.logo = {margin, 0, l.compact ? 184.0f : 216.0f, 31};

  static constexpr float kWidths[kHeaderSlots] = {22, 150, 22, 44, 48, 112, 74, 50, 24};
  static constexpr float kCompactWidths[kHeaderSlots] = {22, 82, 22, 40, 44, 96, 70, 46, 24};
  // Right to left; the preset arrows and the A/B pair sit closer together.
  float e = W - margin;
  // e is the right edge of the next slot. At W = 1280 slot 8 spans 1248 to 1272, e becomes 1240
  // and slot 7 starts at 1190. The compact row is 477 wide, so it would touch the logo's end at
  // 190 when W is 673.
  for (int n = kHeaderSlots - 1; n >= 0; --n) {
    const float w = l.compact ? kCompactWidths[n] : kWidths[n];
    l.headerSlots[n] = {e - w, 3.5f, w, 24};
    const float g = (n == 1 || n == 2 || n == 4) ? 2.0f : gap;
    e -= g + w;
  }

  l.rightColumn = {W - kRightColumnWidth, kHeaderHeight, kRightColumnWidth, H - kHeaderHeight};
  const float x = W - 88, w = 82;
  l.wetKnob = {x, 38, w, 76};
  l.gainKnob = {x, 118, w, 76};
  l.bypass = {x, H - 30, w, 24};
  l.autoGain = {x, H - 58, w, 24};
  l.outputKnob = {x, H - 138, w, 76};
  // The meter absorbs the height: it ends at H - 142, 4 above the output knob. At H = 720 it is
  // 380 tall, and at H = 340 nothing is left.
  l.meter = {x, 198, w, H - 340};

  l.graph = {0, kHeaderHeight, W - kRightColumnWidth, H - kHeaderHeight};
  const float warpW = l.compact ? 156.0f : 192.0f;
  l.warpStrip = {(l.graph.w - warpW) / 2 + l.graph.x, l.graph.y + 4, warpW, 24};
  const float rangeH = l.compact ? 96.0f : 112.0f;
  l.rangeStrip = {l.graph.x + 4, l.graph.y + l.graph.h / 2 - rangeH, 24, rangeH};
  return l;
}

ControlRects ComputeControlRects(const framework::EditorGraphics& g, const EditorLayout& l) {
  // Every tag is assigned below; a new tag without a line here would keep a default rectangle. The
  // layout must come from the same size as g, or the background and the rest disagree.
  ControlRects r{};
  r[kTagBackground] = {0, 0, static_cast<float>(g.Width()), static_cast<float>(g.Height())};
  r[kTagGraph] = l.graph.ToRect();
  r[kTagLogo] = l.logo.ToRect();
  r[kTagPresetBrowser] =
      l.headerSlots[0].ToRect().Union(l.headerSlots[1].ToRect()).Union(l.headerSlots[2].ToRect());
  r[kTagABToggle] = l.headerSlots[3].ToRect();
  r[kTagABCopy] = l.headerSlots[4].ToRect();
  r[kTagPhaseMenu] = l.headerSlots[5].ToRect();
  r[kTagAnalyzerMenu] = l.headerSlots[6].ToRect();
  r[kTagOptionsMenu] = l.headerSlots[7].ToRect();
  r[kTagHelpButton] = l.headerSlots[8].ToRect();
  r[kTagWetKnob] = l.wetKnob.ToRect();
  r[kTagGainKnob] = l.gainKnob.ToRect();
  r[kTagMeter] = l.meter.ToRect();
  r[kTagOutputKnob] = l.outputKnob.ToRect();
  r[kTagAutoGain] = l.autoGain.ToRect();
  r[kTagBypass] = l.bypass.ToRect();
  r[kTagWarpSlider] = l.warpStrip.ToRect();
  r[kTagRangeSlider] = l.rangeStrip.ToRect();
  r[kTagNodeLayer] = l.graph.ToRect();
  return r;
}

}  // namespace kestin::ui
