#pragma once
// The small floating box beside a band's node that says what the band is: its texts and where
// the box goes so that it stays inside the graph and clear of the band panel.
// UI thread; the texts allocate.
#include <array>
#include <string>

#include "dsp/params.h"
#include "ui/editor_layout.h"
#include "ui/graph/frequency_axis.h"

namespace kestin::ui {

inline constexpr float kReadoutWidth = 172.0f;
inline constexpr float kReadoutHeight = 54.0f;

// The frequency line with its note, and the detail line (gain, Q, slope as they apply).
std::array<std::string, 2> ReadoutText(const BandParams& band);

// The box {x, y, 172, 54} beside the node, inside area; avoid with a width of 0 or less is
// nothing to avoid.
LayoutRect PlaceReadout(const LayoutRect& area, NodePointF node, const LayoutRect& avoid);

}  // namespace kestin::ui
