#pragma once
// Where the format wrappers get their editor window: the platform's window in the host's
// parent (the Win32 window in the Windows build). Elsewhere there is none: the Linux modules
// offer no editor, and the tests open the offscreen window themselves.
// UI thread only; opening allocates.
#include <memory>

#include "framework/window/editor_window.h"

namespace kestin::framework {

class PluginBase;

// True where the build has a platform window to open an editor in.
bool HasPlatformEditorWindow();
// The plug-in's editor opened in a child of parent (an HWND in the Windows build). Null where
// the build has no platform window, or when the editor could not be opened there.
std::unique_ptr<EditorWindow> OpenPlatformEditorWindow(PluginBase& plugin, void* parent);

}  // namespace kestin::framework
