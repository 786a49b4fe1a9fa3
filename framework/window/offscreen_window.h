#pragma once
// The offscreen window every editor test uses. It opens a plug-in's editor the way a real
// window does (make-graphics function, the window, the layout function, the plug-in's
// editor-open hook), takes events as calls in logical units, keeps a clock that only the test
// moves (every timing of the editor reads it), and draws a frame on request. Two presses of
// the left button within kDoubleClickMs and kDoubleClickSlop arrive as a double click, as
// they do from a real system. Properties, opened addresses and the window size are recorded.
// UI thread (the test's); allocates.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/editor/editor_graphics.h"
#include "framework/graphics/bitmap.h"

namespace kestin::framework {

class PluginBase;

class OffscreenWindow final : public WindowHost, public EditorClock {
 public:
  static constexpr double kDoubleClickMs = 500.0;  // the system's default double-click time
  static constexpr float kDoubleClickSlop = 2.0f;  // logical units either way

  // systemScale: the display scale the system reports for the window (its DPI / 96).
  explicit OffscreenWindow(PluginBase& plugin, float systemScale = 1.0f);
  // The plug-in's editor-close hook, then the graphics object with its controls goes.
  ~OffscreenWindow();
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  // Null when the plug-in offers no editor.
  EditorGraphics* Graphics() const { return graphics_.get(); }
  // Closes the editor now (as the destructor does).
  void Close();

  // ---- Clock ----
  int64_t NowNs() const override { return nowNs_; }
  double NowMs() const { return static_cast<double>(nowNs_) * 1e-6; }
  void Advance(double ms);
  // Advances by whole display frames (1000 / fps ms each), drawing a frame after each.
  void Run(double ms);

  // ---- Frames ----
  // One display frame at the current time: the scale query (while the mouse is not captured),
  // the display tick and dirty queries, and the draw pass of what is dirty. Returns the pixels.
  const graphics::Bitmap& Frame();
  // Every control drawn again, then a frame.
  const graphics::Bitmap& FullFrame();
  // The dirty rectangles of the last frame, as the controls reported them.
  const graphics::RectList& LastDirty() const { return lastDirty_; }
  void SetSystemScale(float scale) { systemScale_ = scale; }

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
  void PressKey(int vk);  // down and up, no text
  void Drop(const char* utf8Path, float x, float y);
  // The host gives the editor a new size in device pixels.
  void HostResize(int pixelWidth, int pixelHeight);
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

  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }
  const std::vector<std::string>& OpenedUrls() const { return urls_; }

 private:
  PluginBase& plugin_;
  std::unique_ptr<EditorGraphics> graphics_;
  int64_t nowNs_ = 1'000'000'000;  // a clock that starts away from 0
  float systemScale_;
  float mouseX_ = 0, mouseY_ = 0;
  bool buttonDown_ = false;
  double lastPressMs_ = -1e9;
  float lastPressX_ = -1e9f, lastPressY_ = -1e9f;
  graphics::RectList lastDirty_;
  std::map<std::string, intptr_t> properties_;
  std::vector<std::string> urls_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  bool open_ = false;
};

}  // namespace kestin::framework
