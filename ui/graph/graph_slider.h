#pragma once
// The two drag strips lying on the graph: index 0 sets the view's frequency warp (-1..1, a
// horizontal strip), index 1 its dB range (6..30 dB, a vertical strip). Values go straight into
// the view state; the graph and the analyzer pick them up on the next display tick. The node
// layer (tag 18) draws the band nodes above everything, the selected node last.
// UI thread only; allocates nothing after construction.
#include <cstdint>

#include "framework/editor/control.h"
#include "plugin/settings/view_state.h"
#include "ui/graph/graph.h"

namespace kestin::ui {

class GraphSlider final : public framework::Control {
 public:
  GraphSlider(const graphics::Rect& bounds, int32_t index, ViewState* view, Graph* graph);

  double ViewValue() const;
  void SetSliderValue(double v);
  double SliderValueAt(float x, float y) const;

  bool IsHit(float x, float y) const override;
  bool IsDirty() override;
  void Draw(graphics::Graphics& g) override;
  void OnMouseDown(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const framework::MouseMod& mod) override;
  void OnMouseUp(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const framework::MouseMod& mod) override;

  int32_t index;  // 0 warp, 1 dB range
  ViewState* view;
  Graph* graph;
  double drawnValue = 0.0;  // the value the last draw showed
  bool pressed = false;
  double dragValue = 0.0;  // what the press has reached, unclamped
};

class NodeLayer final : public framework::Control {
 public:
  NodeLayer(const graphics::Rect& bounds, Graph* graph);
  void Draw(graphics::Graphics& g) override;

  Graph* graph;
};

}  // namespace kestin::ui
