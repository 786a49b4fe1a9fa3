/*
 * Holds the platform-independent side of one editor: its graphics object, the held buttons, the
 * last pointer position and the last press. The calls go MakeGraphics, Attach, Open, and each
 * depends on what the one before it set up; Close takes it all down again. In between, the
 * window's pointer, key and drop events come in here and are passed to the graphics object or the
 * registered drop target. Events that arrive without a graphics object reach nothing.
 */
#include "framework/window/editor_session.h"

#include <cmath>
#include <cstdint>

#include "framework/core/plugin_base.h"
#include "framework/window/editor_window.h"
#include "framework/window/window_properties.h"

namespace kestin::framework {

// Rounds outward so that partly covered pixels are included, then clips to the window. At f = 1.5,
// an extent from 1 to 3 scales to 1.5 to 4.5 and becomes 1 to 5.
graphics::IntRect DevicePixels(const graphics::Rect& logical, float f, int width, int height) {
  const graphics::IntRect r{
      static_cast<int>(std::floor(logical.L * f)), static_cast<int>(std::floor(logical.T * f)),
      static_cast<int>(std::ceil(logical.R * f)), static_cast<int>(std::ceil(logical.B * f))};
  return r.Intersect({0, 0, width, height});
}

EditorSession::EditorSession(PluginBase& plugin) : plugin_(plugin) {}

EditorSession::~EditorSession() {
  Close();
}

bool EditorSession::MakeGraphics() {
  // An existing graphics object also gives false, so a second call can't replace a live editor.
  if (graphics_ || !plugin_.Config().hasEditor || !plugin_.GetMakeGraphicsFunc()) return false;
  graphics_.reset(plugin_.GetMakeGraphicsFunc()());
  return graphics_ != nullptr;
}

void EditorSession::Attach(EditorWindow& window, const EditorClock* clock) {
  if (!graphics_) return;
  // Just the address is kept, and Close still uses it, so the window has to outlive the open
  // editor.
  window_ = &window;
  graphics_->SetClock(clock);
  graphics_->SetWindow(&window);
}

int EditorSession::PixelLength(int logical, float drawScale, float screenScale) {
  // The drawn size is cut to a whole number before the screen scale applies. A length of 101 with
  // both scales 1.5 goes 151.5, 151, 226.5, 226; a single multiplication would give 227.
  return static_cast<int>(static_cast<float>(static_cast<int>(logical * drawScale)) * screenScale);
}

void EditorSession::Open(float firstScale) {
  if (!graphics_ || window_ == nullptr || open_) return;
  EditorGraphics& g = *graphics_;
  // Must come before the window is sized, because PixelLength is given the screen scale read back
  // from g.
  g.SetScreenScale(firstScale);
  window_->SetWindowSize(PixelLength(g.Width(), g.GetDrawScale(), g.GetScreenScale()),
                         PixelLength(g.Height(), g.GetDrawScale(), g.GetScreenScale()));
  g.SetLayoutFunc(plugin_.GetLayoutFunc());
  g.RunLayout();
  // The plug-in gets the editor only after RunLayout, so parameter changes aren't sent to an
  // editor that hasn't been laid out.
  plugin_.SetEditorParamSink(&g);
  plugin_.SetOpenEditor(&g);
  open_ = true;
  plugin_.EditorWindowOpened();
}

void EditorSession::Close() {
  if (open_) {
    // Cleared first, so a Close reached again from EditorWindowClosing doesn't repeat this block.
    open_ = false;
    plugin_.EditorWindowClosing();
    plugin_.SetEditorParamSink(nullptr);
    plugin_.SetOpenEditor(nullptr);
    if (window_ != nullptr) {
      window_->RemoveProperty(kDropTargetProperty);
      window_->RemoveProperty(kFramesProperty);
    }
  }
  // Destroyed after the plug-in's two pointers to it have been set to null.
  graphics_.reset();
  buttons_ = 0;
}

void EditorSession::HostResize(int pixelWidth, int pixelHeight) {
  if (graphics_) plugin_.ResizeEditorWindow(pixelWidth, pixelHeight);
}

void EditorSession::RevertToPixelSize(EditorWindow& window, int pixelWidth, int pixelHeight) {
  if (!graphics_) return;
  const float s = graphics_->GetScreenScale();
  // Dividing by the screen scale turns pixels back into logical units: 900 pixels at scale 1.5 are
  // 600. The plug-in then stores the size the graphics object reports, while the window gets the
  // exact pixel size.
  graphics_->Resize(static_cast<int>(static_cast<float>(pixelWidth) / s),
                    static_cast<int>(static_cast<float>(pixelHeight) / s), 1.0f, false);
  plugin_.SetEditorSize(graphics_->Width(), graphics_->Height());
  window.SetWindowSize(pixelWidth, pixelHeight);
}

void EditorSession::PointerMove(float x, float y, const MouseMod& mod) {
  if (!graphics_) return;
  // Taken before the stored position is overwritten. PointerDown stores its position as well, so
  // the first drag step is measured from the press.
  const float dx = x - mouseX_, dy = y - mouseY_;
  mouseX_ = x;
  mouseY_ = y;
  if (buttons_ != 0 || graphics_->IsMouseCaptured()) {
    graphics_->OnMouseDrag(x, y, dx, dy, mod);
  } else {
    graphics_->OnMouseOver(x, y, mod);
  }
}

void EditorSession::PointerDown(float x, float y, const MouseMod& mod, int button, double eventMs,
                                const DoubleClickRule& rule) {
  if (!graphics_) return;
  mouseX_ = x;
  mouseY_ = y;
  buttons_ |= button;
  const bool left = mod.L && (button & kLeftButton) != 0;
  // With maxGapMs 500 and slop 4, left presses at 1000 and 1400 ms that lie 3 apart on each axis
  // make a double click.
  const bool dbl = left && eventMs - lastPressMs_ <= rule.maxGapMs &&
                   std::fabs(x - lastPressX_) <= rule.slop &&
                   std::fabs(y - lastPressY_) <= rule.slop;
  if (dbl) {
    lastPressMs_ = -1e9;  // a third press starts over
    graphics_->OnMouseDblClick(x, y, mod);
    return;
  }
  if (left) {
    lastPressMs_ = eventMs;
    lastPressX_ = x;
    lastPressY_ = y;
  }
  graphics_->OnMouseDown(x, y, mod);
}

void EditorSession::PointerUp(float x, float y, const MouseMod& mod, int button) {
  if (!graphics_) return;
  mouseX_ = x;
  mouseY_ = y;
  // Clears just the released button, so moves remain drags while another is still held.
  buttons_ &= ~button;
  graphics_->OnMouseUp(x, y, mod);
}

void EditorSession::PointerLeft() {
  // With a button held, leaving isn't reported, so a drag can continue outside the window.
  if (graphics_ && buttons_ == 0) graphics_->OnMouseOut();
}

void EditorSession::CaptureLost() {
  // The release of a held button may never arrive once capture is lost; left set, it would turn
  // later moves into drags.
  buttons_ = 0;
  if (graphics_) graphics_->OnMouseCaptureLost();
}

void EditorSession::Wheel(float x, float y, const MouseMod& mod, float notches) {
  if (graphics_) graphics_->OnMouseWheel(x, y, mod, notches);
}

bool EditorSession::KeyDown(const KeyPress& key) {
  return graphics_ && graphics_->OnKeyDown(mouseX_, mouseY_, key);
}

bool EditorSession::KeyUp(const KeyPress& key) {
  return graphics_ && graphics_->OnKeyUp(mouseX_, mouseY_, key);
}

void EditorSession::Drop(const char* utf8Path, float /*x*/, float /*y*/) {
  intptr_t target = 0;
  if (!graphics_ || utf8Path == nullptr || window_ == nullptr ||
      !window_->GetProperty(kDropTargetProperty, target) || target == 0)
    return;
  // The property carries a Control's address as an integer. Close removes it, so it doesn't
  // outlast the editor's controls on the window.
  reinterpret_cast<Control*>(target)->OnDrop(utf8Path);
}

}  // namespace kestin::framework
