#pragma once
// The offscreen window every editor test uses. It opens a plug-in's editor through the editor
// session as the Win32 window does, takes events as calls in logical units, keeps a clock that
// only the test moves (every timing of the editor reads it), and draws a frame on request,
// presenting the dirty rectangles into a surface of its own, as a real window receives them.
// Two presses of the left button within kDoubleClickMs and kDoubleClickSlop arrive as a double
// click, as they do from a real system. Properties, opened addresses and the window size are
// recorded.
// UI thread (the test's); allocates.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/graphics/bitmap.h"
#include "framework/window/editor_session.h"
#include "framework/window/editor_window.h"

namespace kestin::framework {

class PluginBase;

class OffscreenWindow final : public EditorWindow, public EditorClock {
 public:
  static constexpr double kDoubleClickMs = 500.0;  // the system's default double-click time
  static constexpr float kDoubleClickSlop = 2.0f;  // logical units either way

  // systemScale: the display scale the system reports for the window (its DPI / 96). Opens the
  // editor at once.
  explicit OffscreenWindow(PluginBase& plugin, float systemScale = 1.0f);
  // The plug-in's editor-close hook, then the graphics object with its controls goes.
  ~OffscreenWindow() override;
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  // ---- EditorWindow ----
  bool Open(void* parent) override;  // no parent; true when the editor is open
  void Close() override;
  // Null when the plug-in offers no editor.
  EditorGraphics* Graphics() const override { return session_.Graphics(); }
  void Show(bool show) override { shown_ = show; }
  int PixelWidth() const override { return pixelWidth_; }
  int PixelHeight() const override { return pixelHeight_; }
  // The host gives the editor a new size in device pixels.
  void HostResize(int pixelWidth, int pixelHeight) override;
  void RevertToPixelSize(int pixelWidth, int pixelHeight) override;
  float SystemScale() const override { return systemScale_; }
  void Present(const graphics::RectList& rects) override;
  float MouseX() const override { return session_.MouseX(); }
  float MouseY() const override { return session_.MouseY(); }
  void SetDropTarget(Control* target) override;

  // ---- Clock ----
  int64_t NowNs() const override { return nowNs_; }
  double NowMs() const { return static_cast<double>(nowNs_) * 1e-6; }
  void Advance(double ms);
  // Advances by whole display frames (1000 / fps ms each), drawing a frame after each.
  void Run(double ms);

  // ---- Frames ----
  // One display frame at the current time: the scale query (while the mouse is not captured),
  // the display tick and dirty queries, the draw pass of what is dirty and its presentation.
  // Returns the pixels.
  const graphics::Bitmap& Frame();
  // Every control drawn again, then a frame.
  const graphics::Bitmap& FullFrame();
  // The dirty rectangles of the last frame, as the controls reported them.
  const graphics::RectList& LastDirty() const { return lastDirty_; }
  void SetSystemScale(float scale) { systemScale_ = scale; }
  // What the window shows: only what was presented reaches it (kept while KeepSurface is on,
  // from the next presentation).
  void KeepSurface(bool keep) { keepSurface_ = keep; }
  const graphics::Bitmap& Surface() const { return surface_; }
  // The device pixels the last frame presented (0 when it presented nothing).
  int64_t LastPresentedPixels() const { return lastPresentedPixels_; }
  bool IsShown() const { return shown_; }

  // ---- Events (logical units) ----
  void MouseMove(float x, float y, MouseMod mod = {});  // drag while a button is held
  void MouseDown(float x, float y, MouseMod mod = Left());
  void MouseUp(float x, float y, MouseMod mod = Left());
  void MouseLeave();
  void Wheel(float x, float y, float notches, MouseMod mod = {});
  void LoseCapture();
  bool KeyDown(const KeyPress& key);
  bool KeyUp(const KeyPress& key);
  // Each character of utf8 as a key press (as the system's character messages would).
  void TypeText(const char* utf8);
  // Down and up, no text. A KeyCode, so that a system's key number does not pass for one.
  void PressKey(KeyCode code);
  void Drop(const char* utf8Path, float x, float y);
  static MouseMod Left() {
    MouseMod m;
    m.L = true;
    return m;
  }

  // Convenience: press, drag in steps to (x2, y2), release.
  void Drag(float x1, float y1, float x2, float y2, int steps = 4, MouseMod mod = Left());
  void Click(float x, float y, MouseMod mod = Left());

  // ---- WindowHost ----
  void SetWindowSize(int pixelWidth, int pixelHeight) override;
  bool OpenURL(const char* url) override;
  void SetProperty(const char* name, intptr_t value) override;
  bool GetProperty(const char* name, intptr_t& value) const override;
  void RemoveProperty(const char* name) override;

  const std::vector<std::string>& OpenedUrls() const { return urls_; }

 private:
  EditorSession session_;
  int64_t nowNs_ = 1'000'000'000;  // a clock that starts away from 0
  float systemScale_;
  graphics::RectList lastDirty_;
  std::map<std::string, intptr_t> properties_;
  std::vector<std::string> urls_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  bool shown_ = true;
  bool keepSurface_ = false;
  graphics::Bitmap surface_;
  int64_t lastPresentedPixels_ = 0;
};

}  // namespace kestin::framework
