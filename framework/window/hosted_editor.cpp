/*
 * Holds one platform window and a cached pixel size that outlives it. While the window is open,
 * its own size overwrites the cache in Size and HostResize; while it is closed, the cache answers.
 * RequestResize compares with that cache, so a refusal has a size to return to.
 */
#include "framework/window/hosted_editor.h"

#include "framework/core/plugin_base.h"
#include "framework/window/editor_window_factory.h"

namespace kestin::framework {

HostedEditor::HostedEditor(PluginBase& plugin) : plugin_(plugin) {}

HostedEditor::~HostedEditor() {
  Close();
}

bool HostedEditor::Open(void* parent) {
  if (window_) return false;
  window_ = OpenPlatformEditorWindow(plugin_, parent);
  if (!window_) return false;
  width_ = window_->PixelWidth();
  height_ = window_->PixelHeight();
  return true;
}

void HostedEditor::Close() {
  window_.reset();
}

float HostedEditor::ScreenScale() const {
  const EditorGraphics* g = Graphics();
  return g != nullptr ? g->GetScreenScale() : 1.0f;
}

void HostedEditor::Size(int& width, int& height) const {
  if (window_) {
    width_ = window_->PixelWidth();
    height_ = window_->PixelHeight();
  }
  Remembered();
  width = width_;
  height = height_;
}

// Both sides are replaced together: a cached 800 x 0 takes width and height afresh, each from the
// editor state if positive there, else from the configuration.
void HostedEditor::Remembered() const {
  if (width_ > 0 && height_ > 0) return;
  const EditorState& s = plugin_.GetEditorState();
  width_ = s.width > 0 ? s.width : plugin_.Config().editorWidth;
  height_ = s.height > 0 ? s.height : plugin_.Config().editorHeight;
}

bool HostedEditor::HostResize(int width, int height) {
  if (!window_) {
    width_ = width;
    height_ = height;
    return false;
  }
  window_->HostResize(width, height);
  width_ = window_->PixelWidth();
  height_ = window_->PixelHeight();
  return true;
}

void HostedEditor::Refused() {
  if (window_) window_->RevertToPixelSize(width_, height_);
}

}  // namespace kestin::framework
