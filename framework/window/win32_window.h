#pragma once
// The Win32 window that presents an editor inside a host's window (Windows build only). It
// opens the plug-in's editor as the offscreen window does (make-graphics, this window, the
// layout function, the plug-in's editor-open hook) in a child window of the host's window,
// whose class takes double clicks. A 16 ms timer drives the display frame: the scale query
// while no window holds the mouse capture, the display tick and dirty queries, and the dirty
// rectangles invalidated; WM_PAINT draws the update region and presents the pixel buffer as a
// device-independent bitmap. Mouse input is captured while a button is held, hover is tracked
// (WM_MOUSELEAVE), the wheel and keys go to the graphics object; an EDIT child takes the keys
// while the framework's text entry is open; files dropped on the window go to the control under
// them (DragAcceptFiles). Window properties are the window's own (SetPropA).
// UI thread (the host's) only; allocates.
#if defined(_WIN32)
#include <windows.h>

#include <memory>

#include "framework/editor/editor_graphics.h"

namespace kestin::framework {

class PluginBase;

class Win32Window final : public WindowHost {
 public:
  static constexpr UINT kFrameTimerMs = 16;
  static constexpr UINT_PTR kFrameTimerId = 1;
  static constexpr int kTextEntryId = 100;

  // Opens the editor in a child of parent. Graphics() is null when the plug-in offers no
  // editor or the window could not be made.
  Win32Window(PluginBase& plugin, HWND parent);
  // The plug-in's editor-close hook, then the graphics object goes, then the window.
  ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  EditorGraphics* Graphics() const { return graphics_.get(); }
  HWND Handle() const { return hwnd_; }
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }
  void Show(bool show);
  // The host gives the editor a new size in device pixels: the plug-in's resize hook.
  void HostResize(int pixelWidth, int pixelHeight);
  // The host refused a size the editor asked for: the editor, the plug-in's remembered size and
  // the window go back to the size in device pixels that the host still gives it.
  void RevertToPixelSize(int pixelWidth, int pixelHeight);
  // One display frame now (what the timer does).
  void FrameTick();
  // The last pointer position in logical units (for keys and wheel the host forwards).
  float MouseX() const { return mouseX_; }
  float MouseY() const { return mouseY_; }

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
  void DestroyEntry();
  void Close();

  PluginBase& plugin_;
  std::unique_ptr<EditorGraphics> graphics_;
  HWND hwnd_ = nullptr;
  HWND entry_ = nullptr;
  WNDPROC entryProc_ = nullptr;
  bool entryClosing_ = false;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  float mouseX_ = 0, mouseY_ = 0;
  bool tracking_ = false;
  int buttons_ = 0;  // buttons held (bits: left, right, middle)
  bool open_ = false;
  graphics::RectList dirty_;
};

// What the editor adds to every Win32 editor window of the process (set once, when its module
// loads): created runs when the window exists, before its first scale query; opened after the
// plug-in's editor-open hook; closing before the plug-in's editor-close hook.
struct Win32WindowHooks {
  void (*created)(EditorGraphics& graphics, HWND window) = nullptr;
  void (*opened)(EditorGraphics& graphics, HWND window) = nullptr;
  void (*closing)(EditorGraphics& graphics, HWND window) = nullptr;
};
void SetWin32WindowHooks(const Win32WindowHooks& hooks);

// Copies the graphics object's pixel buffer to the window (the device-independent bitmap).
void PresentEditorFrame(EditorGraphics& graphics, HWND hwnd);
// Keys as the graphics object takes them, from a key message's virtual key.
KeyPress KeyFromVirtualKey(WPARAM vk);

}  // namespace kestin::framework

#else
namespace kestin::framework {
// Elsewhere there is no Win32 window; the type exists so that owners compile everywhere.
class Win32Window final {};
}  // namespace kestin::framework
#endif  // _WIN32
