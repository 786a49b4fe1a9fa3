#pragma once
// What every editor window shares, whatever presents it: the open sequence (the plug-in's
// make-graphics function, the window and clock, the first scale and size, the layout function,
// the parameter sink, the plug-in's editor-open hook), the close sequence, and the pointer
// state (position, buttons held, which control keeps a press, double clicks from the press
// times the window reports). A window owns one session and forwards its platform's events.
// UI thread only; opening allocates.
#include <memory>

#include "framework/editor/editor_graphics.h"
#include "framework/graphics/bitmap.h"

namespace kestin::framework {

class EditorWindow;
class PluginBase;

// When two presses of the left button make a double click.
struct DoubleClickRule {
  double maxGapMs = 500.0;  // the system's double-click time
  float slop = 2.0f;        // logical units either way
};

// The device pixels a logical rectangle covers at f device pixels per unit (left and top to the
// floor, right and bottom to the ceiling), within a buffer of width x height.
graphics::IntRect DevicePixels(const graphics::Rect& logical, float f, int width, int height);

class EditorSession {
 public:
  static constexpr int kLeftButton = 1;
  static constexpr int kRightButton = 2;
  static constexpr int kAllButtons = kLeftButton | kRightButton;

  explicit EditorSession(PluginBase& plugin);
  // Closes the editor when it is still open.
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // ---- Opening and closing ----
  // The first step: the plug-in's make-graphics function. False when the plug-in offers no
  // editor or made none.
  bool MakeGraphics();
  // The window that presents the graphics object (and its clock; null: the steady clock).
  void Attach(EditorWindow& window, const EditorClock* clock);
  // The rest of the opening: the first screen scale, the window sized to the editor at it, the
  // layout function, the parameter sink and the plug-in's editor-open hook.
  void Open(float firstScale);
  // The close sequence: the plug-in's editor-close hook, the sink cleared and the window's
  // properties removed (a drop after closing must reach no control), then the graphics object
  // goes with its controls. Does nothing when nothing is open.
  void Close();
  bool IsOpen() const { return open_; }
  EditorGraphics* Graphics() const { return graphics_.get(); }
  // The window's pixel size for the editor's logical size at a screen scale.
  static int PixelLength(int logical, float drawScale, float screenScale);

  // ---- Size ----
  void HostResize(int pixelWidth, int pixelHeight);
  void RevertToPixelSize(EditorWindow& window, int pixelWidth, int pixelHeight);

  // ---- Pointer (logical units) ----
  // Movement: a drag while a button is held or a control keeps the press, else hover.
  void PointerMove(float x, float y, const MouseMod& mod);
  // A press of button at eventMs (the system's time of the press): the second press of the
  // left button within the rule's time and distance arrives as a double click.
  void PointerDown(float x, float y, const MouseMod& mod, int button, double eventMs,
                   const DoubleClickRule& rule);
  void PointerUp(float x, float y, const MouseMod& mod, int button);
  // The pointer left the window: hover ends unless a button is held.
  void PointerLeft();
  // Another window took the mouse: no button is held, the pressed control gets its release.
  void CaptureLost();
  void Wheel(float x, float y, const MouseMod& mod, float notches);
  bool KeyDown(const KeyPress& key);
  bool KeyUp(const KeyPress& key);
  // A dropped file goes to the window's drop target (SetDropTarget), wherever it was dropped, as
  // the Win32 drop procedure hands it; with no target it is ignored.
  void Drop(const char* utf8Path, float x, float y);
  bool ButtonsHeld() const { return buttons_ != 0; }
  float MouseX() const { return mouseX_; }
  float MouseY() const { return mouseY_; }

 private:
  PluginBase& plugin_;
  std::unique_ptr<EditorGraphics> graphics_;
  WindowHost* window_ = nullptr;
  bool open_ = false;
  float mouseX_ = 0, mouseY_ = 0;
  int buttons_ = 0;  // buttons held (kLeftButton, kRightButton)
  double lastPressMs_ = -1e9;
  float lastPressX_ = -1e9f, lastPressY_ = -1e9f;
};

}  // namespace kestin::framework
