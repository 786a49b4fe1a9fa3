/*
 * Runs an editor without a display: events reach the session as direct calls, time moves only
 * through Advance, and Frame performs one display cycle. The session is given this object as both
 * window and clock. In Frame the scale is settled first, then Tick fills the dirty list, Draw
 * renders it, and Present copies that pass into the surface if one is kept.
 */
#include "framework/window/offscreen_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/window/window_properties.h"

namespace kestin::framework {
namespace {

// Right only when R is set alone; both flags, or neither, count as left.
int ButtonOf(const MouseMod& mod) {
  return mod.R && !mod.L ? EditorSession::kRightButton : EditorSession::kLeftButton;
}

}  // namespace

OffscreenWindow::OffscreenWindow(PluginBase& plugin, float systemScale)
    : session_(plugin), systemScale_(systemScale) {
  Open(nullptr);
}

OffscreenWindow::~OffscreenWindow() {
  // Needed before the members go: session_ is declared first and so destroyed last, when
  // properties_, from which its closing removes entries, would already be gone.
  Close();
}

bool OffscreenWindow::Open(void* /*parent*/) {
  if (session_.IsOpen()) return true;
  if (!session_.MakeGraphics()) return false;
  session_.Attach(*this, this);
  // The window opens at the scale the system reports for it.
  session_.Open(session_.Graphics()->QueryScale(systemScale_));
  return true;
}

void OffscreenWindow::Close() {
  session_.Close();
}

void OffscreenWindow::Advance(double ms) {
  // Rounded to whole nanoseconds: a 60 fps frame adds 16,666,667.
  nowNs_ += static_cast<int64_t>(std::llround(ms * 1e6));
}

void OffscreenWindow::Run(double ms) {
  const EditorGraphics* g = Graphics();
  const double frameMs = 1000.0 / (g ? g->FPS() : 60);
  // A started frame runs in full: at 60 fps, 40 ms starts frames at 0, 16.67 and 33.33, so the
  // clock moves 50 ms. The small tolerance keeps rounding in the sum from adding another.
  for (double t = 0; t + 1e-9 < ms; t += frameMs) {
    Advance(frameMs);
    Frame();
  }
}

const graphics::Bitmap& OffscreenWindow::Frame() {
  // Static because the caller gets a reference that must outlive this call.
  static const graphics::Bitmap kNone;
  EditorGraphics* g = Graphics();
  if (g == nullptr) return kNone;
  lastPresentedPixels_ = 0;
  if (!g->IsMouseCaptured()) g->SetScreenScale(g->QueryScale(systemScale_), true);
  if (g->Tick(lastDirty_)) {
    g->Draw(lastDirty_);
    Present(g->LastDrawPass());
  }
  return g->Pixels();
}

const graphics::Bitmap& OffscreenWindow::FullFrame() {
  if (EditorGraphics* g = Graphics()) g->SetAllControlsDirty();
  return Frame();
}

void OffscreenWindow::Present(const graphics::RectList& rects) {
  EditorGraphics* g = Graphics();
  if (g == nullptr) return;
  const graphics::Bitmap& px = g->Pixels();
  // At an unchanged size the surface is left alone, since the rectangles bring only what was
  // redrawn and the rest must remain from earlier frames.
  if (keepSurface_ && (surface_.width != px.width || surface_.height != px.height))
    surface_.Resize(px.width, px.height);
  for (const graphics::Rect& r : rects) {
    const graphics::IntRect d = DevicePixels(r, g->TotalScale(), px.width, px.height);
    if (d.Empty()) continue;
    // Counted even when no surface is kept; overlapping rectangles count twice.
    lastPresentedPixels_ += static_cast<int64_t>(d.right - d.left) * (d.bottom - d.top);
    if (!keepSurface_) continue;
    for (int y = d.top; y < d.bottom; ++y)
      std::copy(px.Row(y) + d.left, px.Row(y) + d.right, surface_.Row(y) + d.left);
  }
}

void OffscreenWindow::MouseMove(float x, float y, MouseMod mod) {
  session_.PointerMove(x, y, mod);
}

void OffscreenWindow::MouseDown(float x, float y, MouseMod mod) {
  if (Graphics() == nullptr) return;
  // A real pointer moves to where it presses first.
  if (x != MouseX() || y != MouseY()) MouseMove(x, y, {});
  // Timed by this window's clock: two clicks at one spot with no Advance between them are 0 ms
  // apart, within the double-click time.
  session_.PointerDown(x, y, mod, ButtonOf(mod), NowMs(), {kDoubleClickMs, kDoubleClickSlop});
}

void OffscreenWindow::MouseUp(float x, float y, MouseMod mod) {
  if (Graphics() == nullptr) return;
  if (x != MouseX() || y != MouseY()) MouseMove(x, y, mod);
  // The release names both buttons, whatever mod says.
  session_.PointerUp(x, y, mod, EditorSession::kAllButtons);
}

void OffscreenWindow::MouseLeave() {
  session_.PointerLeft();
}

void OffscreenWindow::Wheel(float x, float y, float notches, MouseMod mod) {
  session_.Wheel(x, y, mod, notches);
}

void OffscreenWindow::LoseCapture() {
  session_.CaptureLost();
}

bool OffscreenWindow::KeyDown(const KeyPress& key) {
  return session_.KeyDown(key);
}

bool OffscreenWindow::KeyUp(const KeyPress& key) {
  return session_.KeyUp(key);
}

void OffscreenWindow::TypeText(const char* utf8) {
  for (const char* p = utf8; p != nullptr && *p != 0;) {
    KeyPress k;
    int n = 1;
    const unsigned char c = static_cast<unsigned char>(*p);
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three. The copy below stops at
    // the terminator, so a cut-off character is not read past its end.
    if (c >= 0xF0) {
      n = 4;
    } else if (c >= 0xE0) {
      n = 3;
    } else if (c >= 0xC0) {
      n = 2;
    }
    for (int i = 0; i < n && p[i] != 0; ++i) k.utf8[i] = p[i];
    k.code = (c >= 'a' && c <= 'z') ? c - 32 : c;
    KeyDown(k);
    KeyUp(k);
    p += std::strlen(k.utf8);
  }
}

void OffscreenWindow::PressKey(KeyCode code) {
  KeyPress k;
  k.code = code;
  KeyDown(k);
  KeyUp(k);
}

void OffscreenWindow::Drop(const char* utf8Path, float x, float y) {
  session_.Drop(utf8Path, x, y);
}

void OffscreenWindow::HostResize(int pixelWidth, int pixelHeight) {
  session_.HostResize(pixelWidth, pixelHeight);
}

void OffscreenWindow::RevertToPixelSize(int pixelWidth, int pixelHeight) {
  session_.RevertToPixelSize(*this, pixelWidth, pixelHeight);
}

void OffscreenWindow::SetDropTarget(Control* target) {
  SetProperty(kDropTargetProperty, reinterpret_cast<intptr_t>(target));
}

// Four steps from 0 to 100 move to 25, 50, 75 and 100, the release point. With steps at 0 the loop
// is skipped, and MouseUp makes the one move.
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
