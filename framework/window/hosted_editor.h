#pragma once
// The editor window as a format wrapper holds it (the VST3 view and the CLAP gui alike): the
// window from the factory, and the size the host last agreed to, which the wrapper reports and
// to which a refused resize request returns.
// UI thread only.
#include <memory>

#include "framework/window/editor_window.h"

namespace kestin::framework {

class PluginBase;

class HostedEditor {
 public:
  explicit HostedEditor(PluginBase& plugin);
  ~HostedEditor();
  HostedEditor(const HostedEditor&) = delete;
  HostedEditor& operator=(const HostedEditor&) = delete;

  // Opens the editor in parent. False when one is open already or no window could be opened
  // there.
  bool Open(void* parent);
  void Close();
  EditorWindow* Window() const { return window_.get(); }
  EditorGraphics* Graphics() const { return window_ ? window_->Graphics() : nullptr; }
  // The open editor's screen scale, 1 while closed.
  float ScreenScale() const;

  // The size the host knows, in pixels: the open window's; while closed, the last one agreed,
  // else the plug-in's remembered editor size, else its configured one.
  void Size(int& width, int& height) const;
  // The host gives a new size: the open window takes it (as far as the editor can) and the
  // size becomes the window's; while closed the size is only remembered. False while closed.
  bool HostResize(int width, int height);
  // A resize made inside the editor: askHost(width, height) is the host's answer. True when
  // the host agreed (or the size is the one it has); the size is remembered only then, and on
  // refusal the editor goes back to the size the host still gives it.
  template <typename AskHost>
  bool RequestResize(int width, int height, AskHost&& askHost) {
    // Against the size last agreed, not the window's: the editor has already taken the new one.
    Remembered();
    if (width == width_ && height == height_) return true;
    if (askHost(width, height)) {
      width_ = width;
      height_ = height;
      return true;
    }
    Refused();
    return false;
  }

 private:
  void Remembered() const;  // the plug-in's sizes while none is known
  void Refused();

  PluginBase& plugin_;
  std::unique_ptr<EditorWindow> window_;
  mutable int width_ = 0, height_ = 0;  // pixels; read lazily from the plug-in
};

}  // namespace kestin::framework
