#include "ui/text_entry_hook.h"

namespace kestin::ui {

// The offscreen window keeps typed keys inside the graphics object already; the Win32 window
// brings the message hook.
void InstallTextEntryHook(framework::Control* /*owner*/, void* /*editorWindow*/) {}

void RemoveTextEntryHook(framework::Control* /*owner*/) {}

}  // namespace kestin::ui
