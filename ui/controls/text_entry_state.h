#pragma once
// The state a control keeps about the text entry it opened, shared by the knobs, the band
// panel and the preset browser.
// UI thread; allocates (the texts).
#include <optional>
#include <string>

namespace kestin::ui {

struct TextEntryState {
  std::string entryText;     // the text the entry opened with
  bool entryActive = false;  // this control's entry is showing
};

// Nothing when no entry of this control was active; otherwise clears entryActive and returns
// the text without trailing white space.
std::optional<std::string> TakeEntryText(TextEntryState& entry, const char* text);

}  // namespace kestin::ui
