/*
 * Ends a control's active text entry and hands back its text, at most once per entry.
 */
#include "ui/controls/text_entry_state.h"

#include <cctype>

namespace kestin::ui {

std::optional<std::string> TakeEntryText(TextEntryState& entry, const char* text) {
  if (!entry.entryActive) return std::nullopt;
  entry.entryActive = false;
  // A null text counts as empty.
  std::string s = text != nullptr ? text : "";
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

}  // namespace kestin::ui
