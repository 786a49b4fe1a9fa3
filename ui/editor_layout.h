#pragma once
// The main screen's geometry: the layout record computed from the editor's logical size, the
// control tags (which are also the indices of the control rectangles) and the rectangle list.
// UI thread; allocates nothing (ComputeControlRects returns a fixed array).
#include <array>

#include "framework/editor/editor_graphics.h"
#include "framework/graphics/graphics.h"

namespace kestin::ui {

// A rectangle as x, y, width, height (logical units).
struct LayoutRect {
  float x = 0, y = 0, w = 0, h = 0;
  graphics::Rect ToRect() const { return {x, y, x + w, y + h}; }
  bool operator==(const LayoutRect&) const = default;
};

inline constexpr int kHeaderSlots = 9;

struct EditorLayout {
  bool compact = false;  // narrower than kCompactBelowWidth
  LayoutRect header;
  LayoutRect logo;
  LayoutRect headerSlots[kHeaderSlots];  // index 0 leftmost
  LayoutRect rightColumn;
  LayoutRect wetKnob, gainKnob, meter, outputKnob, autoGain, bypass;
  LayoutRect graph;
  LayoutRect warpStrip;
  LayoutRect rangeStrip;
};

inline constexpr float kCompactBelowWidth = 990.0f;
inline constexpr float kHeaderHeight = 32.0f;
inline constexpr float kRightColumnWidth = 94.0f;

enum ControlTag : int {
  kTagBackground = 0,
  kTagGraph,
  kTagLogo,
  kTagPresetBrowser,
  kTagABToggle,
  kTagABCopy,
  kTagPhaseMenu,
  kTagAnalyzerMenu,
  kTagOptionsMenu,
  kTagHelpButton,
  kTagWetKnob,
  kTagGainKnob,
  kTagMeter,
  kTagOutputKnob,
  kTagAutoGain,
  kTagBypass,
  kTagWarpSlider,
  kTagRangeSlider,
  kTagNodeLayer,
  kNumControlTags
};

using ControlRects = std::array<graphics::Rect, kNumControlTags>;  // left, top, right, bottom

void ResetEditorLayout(EditorLayout& layout);
EditorLayout ComputeEditorLayout(float width, float height);
// Rectangle 0 is the graphics object's logical size; the others come from the layout.
ControlRects ComputeControlRects(const framework::EditorGraphics& g, const EditorLayout& layout);

}  // namespace kestin::ui
