#pragma once
// The window that presents an editor. Two implementations sit behind it: the offscreen window
// (every test, and the only one outside Windows) and the Win32 window (framework/window/win32,
// the product). The format wrappers get one from the factory (editor_window_factory.h) and hold
// it by this interface; what every window does alike (opening and closing the editor, the mouse
// state, capture and double clicks) is the editor session's (editor_session.h).
// UI thread only; opening allocates.
#include "framework/editor/editor_graphics.h"
#include "framework/graphics/graphics.h"

namespace kestin::framework {

class EditorWindow : public WindowHost {
 public:
  virtual ~EditorWindow() = default;

  // Opens the plug-in's editor in a child of parent (the platform's window handle; the
  // offscreen window takes none). False when the plug-in offers no editor or no window could
  // be made; Graphics() is null then.
  virtual bool Open(void* parent) = 0;
  // The plug-in's editor-close hook, then the graphics object goes, then the window. A second
  // call does nothing.
  virtual void Close() = 0;
  virtual EditorGraphics* Graphics() const = 0;
  virtual void Show(bool show) = 0;

  // ---- Size and scale ----
  virtual int PixelWidth() const = 0;
  virtual int PixelHeight() const = 0;
  // The host gives the editor a new size in device pixels: the plug-in's resize hook.
  virtual void HostResize(int pixelWidth, int pixelHeight) = 0;
  // The host refused a size the editor asked for: the editor, the plug-in's remembered size and
  // the window go back to the size in device pixels that the host still gives it.
  virtual void RevertToPixelSize(int pixelWidth, int pixelHeight) = 0;
  // The display scale the system gives this window (its DPI / 96; 1 where it has none).
  virtual float SystemScale() const = 0;

  // ---- Presenting ----
  // Copies these rectangles (logical units, as the graphics object's last draw pass gives
  // them) of the pixel buffer to the window; nothing else of the buffer is copied.
  virtual void Present(const graphics::RectList& rects) = 0;

  // ---- Input the wrappers forward ----
  // The last pointer position in logical units (for the keys and wheel a host forwards).
  virtual float MouseX() const = 0;
  virtual float MouseY() const = 0;

  // The text entry (TextEntryChanged) and the drop target (SetDropTarget) are the
  // WindowHost's, which the controls reach through their graphics object.
};

}  // namespace kestin::framework
