/*
 * Maps mouse positions on two strips to values in the shared view state, and draws the strips and
 * the band nodes. A press starts a running value that later drags add to, and each result passes
 * through a clamp before it is stored. Drawing remembers the value it showed, so the dirty check
 * also notices changes that did not come from the strip. The position-to-value formulas and the
 * thumb placement in the drawing code are inverses and have to change together.
 */
#include "ui/graph/graph_slider.h"

#include <cmath>

#include "ui/text/palette.h"

namespace kestin::ui {

namespace {

using graphics::Color;
using graphics::Rect;

constexpr float kEndInset = 8.0f;  // the value's ends lie this far inside the strip
constexpr double kWarpMin = -1.0, kWarpMax = 1.0, kWarpReset = 0.0;
constexpr double kRangeMin = 6.0, kRangeMax = 30.0, kRangeReset = 12.0;
constexpr float kFineDrag = 0.1f;
constexpr uint32_t kTrackColour = palette::kKnobBody;
constexpr uint32_t kTrackOutline = palette::kKnobOutline;
constexpr uint32_t kTickColour = palette::kLabel;
constexpr uint32_t kThumbColour = palette::kAccent;

}  // namespace

GraphSlider::GraphSlider(const Rect& bounds, int32_t sliderIndex, ViewState* viewState,
                         Graph* graphControl)
    : Control(bounds), index(sliderIndex), view(viewState), graph(graphControl) {}

double GraphSlider::ViewValue() const {
  return index == 1 ? view->dbRange.load() : view->frequencyWarp.load();
}

void GraphSlider::SetSliderValue(double v) {
  const double low = index == 1 ? kRangeMin : kWarpMin;
  const double high = index == 1 ? kRangeMax : kWarpMax;
  // Comparisons with NaN are false, so without the explicit test a NaN would pass both limits and
  // be stored.
  if (std::isnan(v) || v > high) v = high;
  if (v < low) v = low;
  if (index == 1) {
    view->dbRange.exchange(v);
  } else {
    view->frequencyWarp.exchange(v);
  }
  SetDirty();
}

double GraphSlider::SliderValueAt(float x, float y) const {
  const Rect& r = GetRECT();
  if (index == 1) {
    // Screen y grows downward, so the ratio is measured up from the bottom end. With T = 0 and B =
    // 116, y = 58 gives (116 - 8 - 58) / 100 = 0.5, hence 18 dB. Positions beyond the insets give
    // values outside the range; SetSliderValue clamps them.
    const float ratio = (r.B - kEndInset - y) / (r.H() - 2.0f * kEndInset);
    return static_cast<double>(ratio) * 24.0 + 6.0;
  }
  const float ratio = (x - r.L - kEndInset) / (r.W() - 2.0f * kEndInset);
  return static_cast<double>(ratio) * 2.0 - 1.0;
}

bool GraphSlider::IsHit(float x, float y) const {
  const Rect& r = GetRECT();
  if (r.Empty()) return false;
  if (!(r.L <= x && x < r.R && r.T <= y && y < r.B)) return false;
  if (graph == nullptr) return true;
  // Nodes and the range handle take precedence where they overlap a strip; claiming the point here
  // would keep the press from them.
  return graph->HoverHitTest(x, y) < 0 &&
         !HitTestRangeHandle(*graph->model, x, y, graph->Geometry());
}

bool GraphSlider::IsDirty() {
  if (ViewValue() != drawnValue) SetDirty();
  return GetDirtyFlag();
}

void GraphSlider::Draw(graphics::Graphics& g) {
  // Read once, so the thumb and the value IsDirty later compares against agree even if the view
  // state changes during the draw.
  drawnValue = ViewValue();
  const double v = drawnValue;
  const Rect& r = GetRECT();
  const float cx = r.MW(), cy = r.MH();
  const Rect track =
      index == 1 ? Rect{cx - 8.0f, r.T, cx + 8.0f, r.B} : Rect{r.L, cy - 8.0f, r.R, cy + 8.0f};
  g.FillRoundRect(Color::FromRgb(kTrackColour), track, 5.0f);
  g.DrawRoundRect(Color::FromRgb(kTrackOutline), track.GetPadded(-0.5f), 5.0f, nullptr, 1.0f);
  float tx, ty;
  if (index == 1) {
    tx = cx;
    ty = static_cast<float>(r.B - kEndInset - ((v - 6.0) / 24.0) * (r.H() - 2.0f * kEndInset));
  } else {
    g.DrawLine(Color::FromRgb(kTickColour), cx, cy - 4.0f, cx, cy + 4.0f, nullptr, 1.0f);
    tx = static_cast<float>(r.L + kEndInset + (r.W() - 2.0f * kEndInset) * ((v + 1.0) * 0.5));
    ty = cy;
  }
  g.FillCircle(Color::FromRgb(kThumbColour, 70), tx, ty, 7.0f);
  g.FillCircle(Color::FromRgb(kThumbColour), tx, ty, 4.5f);
}

void GraphSlider::OnMouseDown(float x, float y, const framework::MouseMod& mod) {
  pressed = mod.L;
  if (!pressed) return;
  // A press with Shift keeps the current value, so a fine drag starts without a jump.
  const double v = mod.S ? ViewValue() : SliderValueAt(x, y);
  dragValue = v;
  SetSliderValue(v);
}

void GraphSlider::OnMouseDrag(float, float, float dX, float dY, const framework::MouseMod& mod) {
  if (!pressed) return;
  const Rect& r = GetRECT();
  // The mapping is linear, so the difference between two points is the value change for this
  // movement wherever the strip lies.
  const double delta = SliderValueAt(r.L + dX, r.T + dY) - SliderValueAt(r.L, r.T);
  // The sum stays unclamped: a drag that reaches 33 dB stores 30 and has to come back 3 dB before
  // the stored value moves.
  dragValue += mod.S ? delta * static_cast<double>(kFineDrag) : delta;
  SetSliderValue(dragValue);
}

void GraphSlider::OnMouseUp(float, float, const framework::MouseMod&) {
  pressed = false;
}

void GraphSlider::OnMouseDblClick(float, float, const framework::MouseMod& mod) {
  if (!mod.L) return;
  // Ends the press, so further movement does not drag the value away from the reset.
  pressed = false;
  SetSliderValue(index == 1 ? kRangeReset : kWarpReset);
}

NodeLayer::NodeLayer(const Rect& bounds, Graph* graphControl)
    : Control(bounds), graph(graphControl) {
  SetIgnoreMouse(true);
}

void NodeLayer::Draw(graphics::Graphics& g) {
  g.PathClipRegion(graph->GetRECT());
  const int32_t selected = graph->model->selectedBand;
  for (int32_t i = 0; i < kNumBands; ++i) {
    if (i != selected) graph->DrawNode(g, i);
  }
  if (selected >= 0) graph->DrawNode(g, selected);
  g.PathClipRegion();
}

}  // namespace kestin::ui
