/*
 * Turns a value into the number and unit the editor shows, plus the pair a text entry opens with,
 * and names the note nearest a frequency. The two pairs differ where the shown form is not the one
 * to type: kilohertz and the infinite ratio return early with their own edit text, the others copy
 * the shown one.
 */
#include "ui/panel/editor_value_text.h"

#include <cmath>
#include <cstdio>

namespace kestin::ui {

ValueText FormatValueText(ValueKind kind, double value) {
  ValueText t;
  switch (kind) {
    case kValueDecibels:
      // Values that would round to zero lose their sign, so neither "+0.0" nor "-0.0" appears.
      t.value = std::fabs(value) < 0.05 ? std::string("0.0") : FormatNumber("%+.1f", value);
      t.unit = "dB";
      break;
    case kValueHertz:
      // From 999.5 on, "%.0f" would give 1000 Hz, so the unit changes there.
      if (value >= 999.5) {
        t.value = FormatNumber("%.2f", value / 1000.0);
        t.unit = "kHz";
        t.edit = FormatNumber("%.0f", value);
        t.editUnit = "Hz";  // 1.00 kHz is typed as 1000, which reads as hertz
        return t;
      }
      t.value = FormatNumber(value < 99.95 ? "%.1f" : "%.0f", value);
      t.unit = "Hz";
      break;
    case kValueMilliseconds:
      t.value = FormatNumber(value < 99.95 ? "%.1f" : "%.0f", value);
      t.unit = "ms";
      break;
    case kValueRatio:
      t.unit = ":1";
      if (value >= 99.95) {
        t.value = kInfinitySign;
        t.edit = "inf";
        t.editUnit = t.unit;
        return t;
      }
      t.value = FormatNumber("%.1f", value);
      break;
    default:
      t.value = FormatNumber("%.2f", value);
      break;
  }
  t.edit = t.value;
  t.editUnit = t.unit;
  return t;
}

std::string NoteText(double hz) {
  static constexpr const char* kNoteNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                 "F#", "G",  "G#", "A",  "A#", "B"};
  const double semis = std::log2(hz / 440.0) * 12.0;
  if (!(std::fabs(semis) < 1e6)) return "";  // NaN, 0 Hz or absurd
  const double e = std::round(semis);
  // 1000 Hz lies 14.21 semitones above A4: e is 14, cents 21, fromC0 71, octave 5 and name index
  // 11, hence B5.
  const int cents = static_cast<int>(std::round((semis - e) * 100.0));
  const int fromC0 = static_cast<int>(e) + 57;
  // The floor keeps the name index within 0 to 11 below C0 as well, where fromC0 is negative.
  const int octave = static_cast<int>(std::floor(fromC0 / 12.0));
  char text[24];
  std::snprintf(text, sizeof text, "%s%d %c %dc", kNoteNames[fromC0 - 12 * octave], octave,
                cents < 0 ? '-' : '+', std::abs(cents));
  return text;
}

}  // namespace kestin::ui
