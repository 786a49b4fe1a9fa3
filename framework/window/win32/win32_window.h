#pragma once
// The Win32 window that presents an editor inside a host's window (the Windows build only; the
// factory makes it, and every Win32 call of the editor lives in this folder). The editor
// session opens the editor in a child window of the host's window, at the scale of the
// window's DPI (dpi.h). A 16 ms timer drives the display frame: the scale query while no
// window holds the mouse capture, the display tick and dirty queries, and the dirty rectangles
// invalidated; WM_PAINT draws the update region and presents only the rectangles drawn
// (update_region.h). Mouse input is captured while a button is held, hover is tracked
// (WM_MOUSELEAVE), the wheel and keys go to the graphics object in the framework's key codes;
// an EDIT child takes the keys while the framework's text entry is open, with the keyboard
// hook that keeps them from the host (text_entry_hook.h); files dropped on the window go to
// its drop target (drop_target.h). Window properties are the window's own (SetPropA).
// UI thread (the host's) only; allocates.
#include <windows.h>

#include <memory>

#include "framework/editor/editor_graphics.h"
#include "framework/window/editor_session.h"
#include "framework/window/editor_window.h"

namespace kestin::framework {

class PluginBase;

class Win32Window final : public EditorWindow {
 public:
  static constexpr UINT kFrameTimerMs = 16;
  static constexpr UINT_PTR kFrameTimerId = 1;
  static constexpr int kTextEntryId = 100;

  explicit Win32Window(PluginBase& plugin);
  // The plug-in's editor-close hook, then the graphics object goes, then the window.
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // ---- EditorWindow ----
  // Opens the editor in a child of parent (an HWND).
  bool Open(void* parent) override;
  void Close() override;
  EditorGraphics* Graphics() const override { return session_.Graphics(); }
  void Show(bool show) override;
  int PixelWidth() const override { return pixelWidth_; }
  int PixelHeight() const override { return pixelHeight_; }
  void HostResize(int pixelWidth, int pixelHeight) override;
  void RevertToPixelSize(int pixelWidth, int pixelHeight) override;
  float SystemScale() const override;
  void Present(const graphics::RectList& rects) override;
  float MouseX() const override { return session_.MouseX(); }
  float MouseY() const override { return session_.MouseY(); }
  void SetDropTarget(Control* target) override;

  HWND Handle() const { return hwnd_; }
  // One display frame now (what the timer does).
  void FrameTick();

  // ---- WindowHost ----
  void SetWindowSize(int pixelWidth, int pixelHeight) override;
  bool OpenURL(const char* url) override;
  void SetProperty(const char* name, intptr_t value) override;
  bool GetProperty(const char* name, intptr_t& value) const override;
  void RemoveProperty(const char* name) override;
  void* NativeHandle() const override { return hwnd_; }
  void TextEntryChanged(bool open, const graphics::Rect& bounds) override;

  // The class's window procedure (the one DropWindowProc and subclasses sit above).
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Paint();
  void MouseAt(LPARAM lParam, float& x, float& y) const;
  DoubleClickRule DoubleClicks() const;
  void DestroyEntry();

  EditorSession session_;
  HWND hwnd_ = nullptr;
  HWND entry_ = nullptr;
  WNDPROC entryProc_ = nullptr;
  bool entryClosing_ = false;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  bool tracking_ = false;
  graphics::RectList dirty_;
};

// Copies the rectangles (logical units) of the graphics object's pixel buffer to the window
// (device-independent bitmaps of their rows); nothing else of the buffer is copied.
void PresentRects(EditorGraphics& graphics, HWND hwnd, const graphics::RectList& rects);
// Keys as the graphics object takes them (the framework's key codes), from a key message's
// virtual key: the named keys, letters, digits and the space; other keys have no code.
KeyPress KeyFromVirtualKey(WPARAM vk);

}  // namespace kestin::framework
