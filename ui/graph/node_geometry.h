#pragma once
// Where a band's node is on screen, as the band panel and the band readout ask the graph.
// UI thread only; allocates nothing.
#include <cstdint>

#include "ui/graph/frequency_axis.h"

namespace kestin::ui {

// Abstract, no data; owners hold the graph itself and never delete through this interface.
class NodeGeometry {
 public:
  virtual NodePointF NodePosition(int32_t band) const = 0;  // with the graph's current geometry
  virtual bool NotesVisible() const = 0;                    // the view's Notes flag, read live

 protected:
  NodeGeometry() = default;
  NodeGeometry(const NodeGeometry&) = default;
  NodeGeometry& operator=(const NodeGeometry&) = default;
  ~NodeGeometry() = default;
};

}  // namespace kestin::ui
