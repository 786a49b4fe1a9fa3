#pragma once
// The graph fixture with handles on the band panel and the readout, and helpers that press
// panel items by their rectangles.
#include "tests/ui/graph/graph_fixture.h"
#include "ui/panel/band_panel.h"

namespace kestin::ui::test {

struct PanelFixture : GraphFixture {
  Panel& ThePanel() { return *dynamic_cast<Panel*>(editor.G().GetControl(kNumControlTags)); }
  BandReadout& Readout() {
    return *dynamic_cast<BandReadout*>(editor.G().GetControl(kNumControlTags + 1));
  }
  Menu& TheMenu() { return *dynamic_cast<Menu*>(editor.G().GetControl(kNumControlTags + 2)); }
  const PanelGeometry& Geom() { return ThePanel().Geometry(); }
  void Select(int band) {
    Model().selectedBand = band;
    Win().Frame();
  }
  // Centre of an item's rectangle.
  NodePointF Centre(int32_t id) {
    const LayoutRect& r = Geom().*FindPanelItem(id).rect;
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // Where a knob's value text is.
  NodePointF ValuePoint(int32_t id) {
    const NodePointF c = Centre(id);
    const KnobStyle& st = Geom().mini ? kKnobStyleMini : *FindPanelItem(id).style;
    return {c.x, c.y + Geom().scale * st.valueOffset};
  }
  void ClickItem(int32_t id) {
    Win().Advance(600);
    const NodePointF c = Centre(id);
    Win().Click(c.x, c.y);
    Win().Frame();
  }
  int32_t SoloRequest() { return editor.Eq().engine.soloRequest.load(); }
};

}  // namespace kestin::ui::test
