#pragma once
// The CLAP editor window (the gui extension), embedded only, where the window layer has a
// platform window ("win32", the Windows build): the window layer's window in the host's parent.
// Sizes are pixels; the window knows its own DPI, so set_scale answers false. The editor's own
// resize requests go to the host's gui extension. Main thread only. Other platforms offer no
// gui extension yet.
#include <cstdint>

#include "framework/window/hosted_editor.h"
#include "sdk/clap/clap.h"

namespace kestin::framework {

class ClapPlugin;

class ClapGui {
 public:
  explicit ClapGui(ClapPlugin& plugin);
  ~ClapGui();
  ClapGui(const ClapGui&) = delete;
  ClapGui& operator=(const ClapGui&) = delete;

  bool Create(const char* api, bool isFloating);
  void Destroy();
  bool SetParent(const clap_window_t* window);
  bool Show();
  bool Hide();
  bool GetSize(std::uint32_t* width, std::uint32_t* height);
  bool SetSize(std::uint32_t width, std::uint32_t height);
  // The editor's own resize (pixels): the host's request_resize; the size is remembered only
  // when the host agrees, and on refusal the editor goes back to its previous size.
  bool RequestResize(int width, int height);

  EditorGraphics* Graphics() const;
  float ScreenScale() const;

 private:
  ClapPlugin& plugin_;
  bool created_ = false;
  HostedEditor editor_;
};

// The extension table (null where the window layer has no platform window).
const clap_plugin_gui_t* ClapGuiExtension();

}  // namespace kestin::framework
