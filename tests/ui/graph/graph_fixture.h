#pragma once
// The real editor over a real Kestin EQ (the editor fixture) with handles on the graph, its band
// model and the gesture log, and helpers that put bands in place and read them back through the
// plug-in object.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugin/params/param_ids.h"
#include "tests/ui/editor_fixture.h"
#include "ui/editor_build.h"
#include "ui/editor_layout.h"
#include "ui/graph/band_edit_model.h"
#include "ui/graph/display_tick.h"
#include "ui/graph/frequency_axis.h"
#include "ui/graph/graph.h"
#include "ui/graph/graph_slider.h"

namespace kestin::ui::test {

using Event = kestin::test::RecordingHost::Event;

struct GraphFixture : ::testing::Test {
  EditorFixture editor;

  Graph& TheGraph() { return *dynamic_cast<Graph*>(&editor.Tag(kTagGraph)); }
  GraphSlider& Slider(int index) { return *dynamic_cast<GraphSlider*>(&editor.Tag(16 + index)); }
  BandEditModel& Model() { return *TheGraph().model; }
  GraphGeometry Geo() { return TheGraph().Geometry(); }
  framework::OffscreenWindow& Win() { return *editor.window; }
  std::vector<kestin::test::RecordingHost::Edit>& Edits() { return editor.Edits(); }
  double Value(int band, int offset) { return editor.Value(BandParamIndex(band, offset)); }
  double Default(int band, int offset) {
    return editor.Eq().GetParam(BandParamIndex(band, offset)).Default();
  }

  // Sets band parameters (plain values) through the editor's own gestures, then a frame, and
  // forgets the gestures that took.
  void SetBand(int band, std::vector<std::pair<int, double>> values) {
    ParamValueList list;
    for (auto [offset, v] : values)
      list.push_back({static_cast<uint32_t>(BandParamIndex(band, offset)), v});
    Model().gestures->ApplyValues(list);
    Win().Advance(600);  // no press of the test joins an earlier one as a double click
    Win().Frame();
    Edits().clear();
  }
  void PlaceBell(int band, double hz, double db) {
    SetBand(band,
            {{kBandActive, 1}, {kBandType, kTypeBell}, {kBandFrequency, hz}, {kBandGain, db}});
  }
  // Where band b's node is now.
  NodePointF Node(int band) { return TheGraph().NodePosition(band); }
  float XOf(double hz) { return FrequencyToX({Geo().left, Geo().width}, hz, Geo().warp); }
  float YOf(double db) { return GainToY(Geo(), db); }
  void DoubleClick(float x, float y) {
    Win().Advance(600);
    Win().Click(x, y);
    Win().Click(x, y);
    Win().Frame();
  }

  // Every begin has its end; the indices that were edited, in first-touch order.
  std::vector<int> EditedIndices() {
    std::vector<int> seen;
    for (const auto& e : Edits()) {
      if (std::find(seen.begin(), seen.end(), e.index) == seen.end()) seen.push_back(e.index);
    }
    return seen;
  }
  void ExpectBalanced() {
    std::string why;
    EXPECT_TRUE(Balanced(Edits(), &why)) << why;
  }
};

}  // namespace kestin::ui::test
