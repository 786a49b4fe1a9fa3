#pragma once
// The editor's own value texts (knob values, the band readout, typed-entry starting texts), apart
// from the host-facing texts, and the note name of a frequency.
// Pure functions, any thread; the results are short strings.
#include <string>

#include "plugin/params/value_text.h"

namespace kestin::ui {

struct ValueText {
  std::string value;     // the number as shown
  std::string unit;      // shown after it; empty for kinds without a unit
  std::string edit;      // the number in the base unit, as a text entry opens with it
  std::string editUnit;  // the unit of edit, shown instead of unit while the entry is open
};

ValueText FormatValueText(ValueKind kind, double value);

// The nearest equal-tempered note (A4 = 440 Hz) and the cents off it, as "B5 + 21c".
std::string NoteText(double hz);

}  // namespace kestin::ui
