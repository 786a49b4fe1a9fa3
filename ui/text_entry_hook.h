#pragma once
// The keyboard hook that keeps keys typed into an in-editor text entry away from the host.
// Only a real Win32 window needs it; elsewhere (the offscreen window) these do nothing.
// One hook for the process at a time, used by the thread that installed it. UI thread only.
#include "framework/editor/control.h"

namespace kestin::ui {

// Called right after a control opened the graphics object's text entry: replaces any hook,
// then, when the focused window is a child of editorWindow (the text entry's EDIT), remembers
// it with the owner and hooks the thread's message retrieval.
void InstallTextEntryHook(framework::Control* owner, void* editorWindow);
// Removes the hook when owner installed it.
void RemoveTextEntryHook(framework::Control* owner);
// The Windows hook procedure and its state are declared in window_integration.h (this header
// stays free of the system's headers and their macros).

}  // namespace kestin::ui
