#pragma once
// The keyboard hook that keeps keys typed into an in-editor text entry away from the host.
// Only a real Win32 window needs it; elsewhere (the offscreen window) these do nothing.
// UI thread only.
#include "framework/editor/control.h"

namespace kestin::ui {

// Called right after a control opened the graphics object's text entry.
void InstallTextEntryHook(framework::Control* owner, void* editorWindow);
// Removes the hook when owner installed it.
void RemoveTextEntryHook(framework::Control* owner);

}  // namespace kestin::ui
