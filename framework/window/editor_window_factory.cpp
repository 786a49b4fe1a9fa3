/*
 * The platform is chosen at compile time: a Windows build opens a Win32Window and passes ownership
 * to the caller only once it is open, and other builds give null.
 */
#include "framework/window/editor_window_factory.h"

#if defined(_WIN32)
#include "framework/window/win32/win32_window.h"
#endif

namespace kestin::framework {

bool HasPlatformEditorWindow() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

std::unique_ptr<EditorWindow> OpenPlatformEditorWindow(PluginBase& plugin, void* parent) {
  if (parent == nullptr) return nullptr;
#if defined(_WIN32)
  auto window = std::make_unique<Win32Window>(plugin);
  if (!window->Open(parent)) return nullptr;
  return window;
#else
  (void)plugin;
  return nullptr;
#endif
}

}  // namespace kestin::framework
