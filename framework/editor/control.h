#pragma once
// The control base: a drawing rectangle and a mouse target rectangle in logical units, a tag,
// hidden / disabled / ignore-mouse flags, mouse-over state, an optional parameter binding and
// the hooks the graphics object calls. Controls are owned by the graphics object they are
// attached to and live until it is destroyed.
// UI thread only; the base allocates nothing after construction.
#include <string>

#include "framework/graphics/graphics.h"

namespace kestin::framework {

class EditorGraphics;
class PluginBase;

// Buttons and modifier keys at the time of a pointer event.
struct MouseMod {
  bool L = false;  // left button
  bool R = false;  // right button
  bool S = false;  // Shift
  bool C = false;  // Control
  bool A = false;  // Alt
};

// The framework's key codes. A key that types a printable ASCII character has that character's
// code, letters in upper case ('A' for a and A, '5', ' ', '-'); the other keys have the codes
// below, above every character. Each window translates its system's keys into these.
enum KeyCode : int {
  kKeyNone = 0,
  kKeyBackspace = 0x100,
  kKeyTab,
  kKeyReturn,
  kKeyEscape,
  kKeyDelete,
  kKeyInsert,
  kKeyLeft,
  kKeyUp,
  kKeyRight,
  kKeyDown,
  kKeyHome,
  kKeyEnd,
  kKeyPageUp,
  kKeyPageDown,
  kKeyClear,
  kKeyPause,
  kKeySelect,
  kKeyPrint,
  kKeySnapshot,
  kKeyHelp,
};

// A key event: the key's code (KeyCode), the modifiers and the typed text.
struct KeyPress {
  int code = kKeyNone;
  bool S = false, C = false, A = false;
  char utf8[8] = {};  // the character the key types, empty for none
};

class Control {
 public:
  explicit Control(const graphics::Rect& bounds, int paramIdx = -1);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // ---- Hooks ----
  virtual void Draw(graphics::Graphics& g) = 0;
  virtual void OnMouseDown(float /*x*/, float /*y*/, const MouseMod& /*mod*/) {}
  virtual void OnMouseUp(float /*x*/, float /*y*/, const MouseMod& /*mod*/) {}
  // dX, dY: movement since the previous drag event (or the press).
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/,
                           const MouseMod& /*mod*/) {}
  // Default: nothing. Controls edit their parameters through the plug-in's edit gestures.
  virtual void OnMouseDblClick(float x, float y, const MouseMod& mod);
  virtual void OnMouseOver(float x, float y, const MouseMod& mod);  // sets mouse-over
  virtual void OnMouseOut();                                        // clears mouse-over
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const MouseMod& /*mod*/, float /*d*/) {}
  // False: not handled, the graphics object's key handler gets the key.
  virtual bool OnKeyDown(float /*x*/, float /*y*/, const KeyPress& /*key*/) { return false; }
  virtual void OnResize() {}    // after the rectangles changed (relayout)
  virtual void OnAttached() {}  // after AttachControl
  // The per-frame dirty query: true asks for a redraw of the drawing rectangle this frame.
  virtual bool IsDirty() { return dirty_; }
  // Asked with the canvas's region set to where the next Draw will draw: the device pixels of
  // that region the draw sets without reading them, so that nothing under this control need
  // be drawn there first (empty: none).
  virtual graphics::IntRect CoveredPixels() { return {}; }
  // The text entry this control opened was confirmed (valIdx as given to CreateTextEntry).
  virtual void OnTextEntryCompletion(const char* /*str*/, int /*valIdx*/) {}
  virtual void OnDrop(const char* /*utf8Path*/) {}
  // The plug-in pushed a parameter value (normalised) to the bound control.
  virtual void SetValueFromDelegate(double normalized);
  // Hit test in logical units; default: inside the mouse target rectangle.
  virtual bool IsHit(float x, float y) const { return target_.Contains(x, y); }

  // ---- State ----
  const graphics::Rect& GetRECT() const { return rect_; }
  const graphics::Rect& GetTargetRECT() const { return target_; }
  void SetRECT(const graphics::Rect& r) { rect_ = r; }
  void SetTargetRECT(const graphics::Rect& r) { target_ = r; }
  void SetTargetAndDrawRECTs(const graphics::Rect& r) { rect_ = target_ = r; }

  int GetTag() const { return tag_; }
  int GetParamIdx() const { return paramIdx_; }
  void SetParamIdx(int idx) { paramIdx_ = idx; }
  double GetValue() const { return value_; }  // normalised value of the binding
  void SetValue(double normalized) { value_ = normalized; }

  // Hiding or showing marks the control dirty, so that what lies under it is drawn again.
  void Hide(bool hide);
  bool IsHidden() const { return hidden_; }
  void SetDisabled(bool disabled);
  bool IsDisabled() const { return disabled_; }
  void SetIgnoreMouse(bool ignore) { ignoreMouse_ = ignore; }
  bool GetIgnoreMouse() const { return ignoreMouse_; }
  bool GetMouseIsOver() const { return mouseIsOver_; }
  void ClearMouseOver() { mouseIsOver_ = false; }
  // With the flag, a double click arrives as a plain button down.
  void SetMouseDblAsSingleClick(bool single) { dblAsSingle_ = single; }
  bool GetMouseDblAsSingleClick() const { return dblAsSingle_; }

  void SetDirty(bool dirty = true) { dirty_ = dirty; }
  bool GetDirtyFlag() const { return dirty_; }

  EditorGraphics* GetUI() const { return ui_; }
  PluginBase* GetDelegate() const;

 private:
  friend class EditorGraphics;
  graphics::Rect rect_;
  graphics::Rect target_;
  EditorGraphics* ui_ = nullptr;
  int tag_ = -1;
  int paramIdx_ = -1;
  double value_ = 0.0;
  bool hidden_ = false;
  bool disabled_ = false;
  bool ignoreMouse_ = false;
  bool mouseIsOver_ = false;
  bool dblAsSingle_ = false;
  bool dirty_ = true;  // a new control draws in the next frame
};

}  // namespace kestin::framework
