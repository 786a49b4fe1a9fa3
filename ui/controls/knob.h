#pragma once
// The rotary knobs of the right column: WET, GAIN SCALE and OUTPUT. Dragged vertically (Shift
// for fine), reset by a double click, typed into after a single click on the value text; the
// OUTPUT knob shows the auto-gain estimate while Auto Gain is on and switches it off when
// turned. Also the parse step that the band panel's entries share.
// UI thread only; allocates (texts, gesture lists).
#include <optional>
#include <string>

#include "framework/editor/control.h"
#include "plugin/params/param_gestures.h"
#include "plugin/params/value_text.h"
#include "ui/controls/text_entry_state.h"
#include "ui/graph/band_edit_model.h"

namespace kestin::ui {

inline constexpr double kClickToTypeMs = 260.0;

// A value from a confirmed entry: only when the entry was this control's, its text changed
// byte for byte, and the text parses for the kind (clamped to minimum..maximum).
std::optional<double> ParseEntryValue(TextEntryState& entry, const char* text, ValueKind kind,
                                      double minimum, double maximum);

struct KnobSetup {
  int param = 0;
  const char* label = "";
  const char* subLabel = "";
  bool subLabelIsName = false;  // drawn like the label instead of as a unit
  ValueKind valueKind = ValueKind::kValuePlain;
  const char* format = "%.0f";
};

framework::Control* CreateKnob(const graphics::Rect& bounds, ParamGestures* gestures,
                               const KnobSetup& setup);
framework::Control* CreateOutputKnob(const graphics::Rect& bounds, SnapshotFunc snapshot,
                                     ParamGestures* gestures);

}  // namespace kestin::ui
