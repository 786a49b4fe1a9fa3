#include "framework/window/offscreen_window.h"

#include <cmath>
#include <cstring>

#include "framework/core/plugin_base.h"

namespace kestin::framework {

OffscreenWindow::OffscreenWindow(PluginBase& plugin, float systemScale)
    : plugin_(plugin), systemScale_(systemScale) {
  if (!plugin.Config().hasEditor || !plugin.GetMakeGraphicsFunc()) return;
  graphics_.reset(plugin.GetMakeGraphicsFunc()());
  if (!graphics_) return;
  EditorGraphics& g = *graphics_;
  g.SetClock(this);
  g.SetWindow(this);
  // The window opens at the scale the system reports for it.
  g.SetScreenScale(g.QueryScale(systemScale_));
  pixelWidth_ =
      static_cast<int>(static_cast<int>(g.Width() * g.GetDrawScale()) * g.GetScreenScale());
  pixelHeight_ =
      static_cast<int>(static_cast<int>(g.Height() * g.GetDrawScale()) * g.GetScreenScale());
  g.SetLayoutFunc(plugin.GetLayoutFunc());
  g.RunLayout();
  plugin.SetEditorParamSink(&g);
  open_ = true;
  plugin.EditorWindowOpened();
}

OffscreenWindow::~OffscreenWindow() {
  Close();
}

void OffscreenWindow::Close() {
  if (open_) {
    open_ = false;
    plugin_.EditorWindowClosing();
    plugin_.SetEditorParamSink(nullptr);
  }
  graphics_.reset();
}

void OffscreenWindow::Advance(double ms) {
  nowNs_ += static_cast<int64_t>(std::llround(ms * 1e6));
}

void OffscreenWindow::Run(double ms) {
  const double frameMs = 1000.0 / (graphics_ ? graphics_->FPS() : 60);
  for (double t = 0; t + 1e-9 < ms; t += frameMs) {
    Advance(frameMs);
    Frame();
  }
}

const graphics::Bitmap& OffscreenWindow::Frame() {
  static const graphics::Bitmap kNone;
  if (!graphics_) return kNone;
  EditorGraphics& g = *graphics_;
  if (!g.IsMouseCaptured()) g.SetScreenScale(g.QueryScale(systemScale_), true);
  if (g.Tick(lastDirty_)) g.Draw(lastDirty_);
  return g.Pixels();
}

const graphics::Bitmap& OffscreenWindow::FullFrame() {
  if (graphics_) graphics_->SetAllControlsDirty();
  return Frame();
}

void OffscreenWindow::MouseMove(float x, float y, MouseMod mod) {
  if (!graphics_) return;
  const float dx = x - mouseX_, dy = y - mouseY_;
  mouseX_ = x;
  mouseY_ = y;
  if (buttonDown_ || graphics_->IsMouseCaptured()) {
    graphics_->OnMouseDrag(x, y, dx, dy, mod);
  } else {
    graphics_->OnMouseOver(x, y, mod);
  }
}

void OffscreenWindow::MouseDown(float x, float y, MouseMod mod) {
  if (!graphics_) return;
  if (x != mouseX_ || y != mouseY_) MouseMove(x, y, {});
  mouseX_ = x;
  mouseY_ = y;
  buttonDown_ = true;
  const bool dbl = mod.L && NowMs() - lastPressMs_ <= kDoubleClickMs &&
                   std::fabs(x - lastPressX_) <= kDoubleClickSlop &&
                   std::fabs(y - lastPressY_) <= kDoubleClickSlop;
  if (dbl) {
    lastPressMs_ = -1e9;  // a third press starts over
    graphics_->OnMouseDblClick(x, y, mod);
  } else {
    if (mod.L) {
      lastPressMs_ = NowMs();
      lastPressX_ = x;
      lastPressY_ = y;
    }
    graphics_->OnMouseDown(x, y, mod);
  }
}

void OffscreenWindow::MouseUp(float x, float y, MouseMod mod) {
  if (!graphics_) return;
  if (x != mouseX_ || y != mouseY_) MouseMove(x, y, mod);
  buttonDown_ = false;
  graphics_->OnMouseUp(x, y, mod);
}

void OffscreenWindow::MouseLeave() {
  if (graphics_) graphics_->OnMouseOut();
}

void OffscreenWindow::Wheel(float x, float y, float notches, MouseMod mod) {
  if (graphics_) graphics_->OnMouseWheel(x, y, mod, notches);
}

void OffscreenWindow::LoseCapture() {
  buttonDown_ = false;
  if (graphics_) graphics_->OnMouseCaptureLost();
}

bool OffscreenWindow::KeyDown(const KeyPress& key) {
  return graphics_ && graphics_->OnKeyDown(mouseX_, mouseY_, key);
}

bool OffscreenWindow::KeyUp(const KeyPress& key) {
  return graphics_ && graphics_->OnKeyUp(mouseX_, mouseY_, key);
}

void OffscreenWindow::TypeText(const char* utf8) {
  for (const char* p = utf8; p != nullptr && *p != 0;) {
    KeyPress k;
    int n = 1;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0xF0) {
      n = 4;
    } else if (c >= 0xE0) {
      n = 3;
    } else if (c >= 0xC0) {
      n = 2;
    }
    for (int i = 0; i < n && p[i] != 0; ++i) k.utf8[i] = p[i];
    k.vk = (c >= 'a' && c <= 'z') ? c - 32 : c;
    KeyDown(k);
    KeyUp(k);
    p += std::strlen(k.utf8);
  }
}

void OffscreenWindow::PressKey(int vk) {
  KeyPress k;
  k.vk = vk;
  KeyDown(k);
  KeyUp(k);
}

void OffscreenWindow::Drop(const char* utf8Path, float x, float y) {
  if (graphics_) graphics_->OnDrop(utf8Path, x, y);
}

void OffscreenWindow::HostResize(int pixelWidth, int pixelHeight) {
  if (graphics_) plugin_.ResizeEditorWindow(pixelWidth, pixelHeight);
}

void OffscreenWindow::Drag(float x1, float y1, float x2, float y2, int steps, MouseMod mod) {
  MouseDown(x1, y1, mod);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    MouseMove(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, mod);
  }
  MouseUp(x2, y2, mod);
}

void OffscreenWindow::Click(float x, float y, MouseMod mod) {
  MouseDown(x, y, mod);
  MouseUp(x, y, mod);
}

void OffscreenWindow::SetWindowSize(int pixelWidth, int pixelHeight) {
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
}

bool OffscreenWindow::OpenURL(const char* url) {
  urls_.emplace_back(url);
  return true;
}

void OffscreenWindow::SetProperty(const char* name, intptr_t value) {
  properties_[name] = value;
}

bool OffscreenWindow::GetProperty(const char* name, intptr_t& value) const {
  const auto it = properties_.find(name);
  if (it == properties_.end()) return false;
  value = it->second;
  return true;
}

void OffscreenWindow::RemoveProperty(const char* name) {
  properties_.erase(name);
}

}  // namespace kestin::framework
