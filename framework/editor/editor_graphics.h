#pragma once
// The editor graphics object: the drawing layer's Graphics plus everything that makes it an
// editor. Controls are attached in order with optional tags (drawing order = attachment order,
// hit testing in reverse); pointer events are dispatched with capture (a release always
// reaches the control that took the press), hover tracking, double clicks and the wheel; keys
// go to an open text entry, then to the control under the mouse, then to the key handler. A
// window drives it once per display frame: Tick (scale query, display tick function, per-frame
// dirty queries into a rectangle list), then Draw (the dirty rectangles snapped to the device
// grid and simplified, every control clipped to each). It also holds a corner resizer, one
// text entry, the URL opener and the logical size, clamped by Resize.
// UI thread only. Attaching, resizing and the draw pass's lists allocate.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/editor_hooks.h"
#include "framework/editor/control.h"
#include "framework/graphics/graphics.h"

namespace kestin::framework {

class PluginBase;

// The monotonic clock every time-based behaviour of the editor reads.
class EditorClock {
 public:
  virtual int64_t NowNs() const = 0;

 protected:
  ~EditorClock() = default;
};
// The steady clock, for windows that have no clock of their own.
const EditorClock& SteadyEditorClock();

// What the graphics object and its controls need of the window that presents it (the window
// layer's EditorWindow extends it); properties are the window's named values (integers).
class WindowHost {
 public:
  virtual void SetWindowSize(int pixelWidth, int pixelHeight) = 0;
  virtual bool OpenURL(const char* url) = 0;
  virtual void SetProperty(const char* name, intptr_t value) = 0;
  virtual bool GetProperty(const char* name, intptr_t& value) const = 0;
  virtual void RemoveProperty(const char* name) = 0;
  virtual void* NativeHandle() const { return nullptr; }
  // The text entry opened over bounds (logical units) or closed: a window with native text
  // input gives it the keyboard focus here (and keeps the keys typed into it from the host).
  virtual void TextEntryChanged(bool /*open*/, const graphics::Rect& /*bounds*/) {}
  // The control that files dropped anywhere on the window go to (null: none), kept in the
  // window's drop-target property.
  virtual void SetDropTarget(Control* target) = 0;

 protected:
  ~WindowHost() = default;
};

class CornerResizer;

enum class ResizerMode { kScale, kSize };  // kSize: dragging changes the logical size

inline constexpr int kMinEditorWidth = 800;
inline constexpr int kMinEditorHeight = 450;
inline constexpr int kMaxEditorSide = 16384;

class EditorGraphics : public graphics::Graphics, public EditorParamSink, public EditorSurface {
 public:
  using KeyHandler = std::function<bool(const KeyPress& key, bool isUp)>;
  using DisplayTickFunc = std::function<void()>;
  // The window's display scale: given the system's scale for the window, the scale to use.
  using ScaleQuery = std::function<float(float systemScale)>;

  EditorGraphics(PluginBase* delegate, int width, int height, int fps, float drawScale);
  // Ends a mouse capture as a release first, then destroys the controls in reverse order.
  virtual ~EditorGraphics();

  PluginBase* GetDelegate() const { return delegate_; }
  int FPS() const { return fps_; }

  // ---- Window, clock ----
  void SetWindow(WindowHost* window) { window_ = window; }  // not owned; null: none
  WindowHost* GetWindow() const { return window_; }
  void SetClock(const EditorClock* clock) { clock_ = clock ? clock : &SteadyEditorClock(); }
  int64_t NowNs() const { return clock_->NowNs(); }
  double NowMs() const { return static_cast<double>(clock_->NowNs()) * 1e-6; }
  void SetLayoutFunc(LayoutFunc layout) { layout_ = std::move(layout); }
  // Runs the layout function with this object (first build or relayout).
  void RunLayout();

  // ---- Controls ----
  // Takes ownership; tag -1 for none. Calls OnAttached. Returns the control.
  Control* AttachControl(Control* control, int tag = -1);
  int NControls() const { return static_cast<int>(controls_.size()); }
  Control* GetControl(int index) const { return controls_[static_cast<std::size_t>(index)].get(); }
  Control* GetControlWithTag(int tag) const;  // null when none
  // The topmost visible control that takes the mouse at (x, y), the corner resizer included.
  Control* GetControlAt(float x, float y) const;
  void SetAllControlsDirty();
  void AttachCornerResizer(CornerResizer* resizer, ResizerMode mode, bool layoutOnResize);
  CornerResizer* GetCornerResizer() const { return resizer_.get(); }

  // ---- Size and scale ----
  // Clamped to kMin..kMaxEditorSide on each axis (sizes of 0 or less give the minimum).
  // Changes the buffer, redraws everything, runs the layout function; with
  // needsPlatformResize the plug-in is told the new size and asks the host for it.
  void Resize(int width, int height, float drawScale, bool needsPlatformResize = true);
  // A new display scale. With askHost (the scale of an open editor changed) the window's new
  // pixel size goes to the host as a resize request, as the corner resizer's does; a host that
  // refuses it leaves the editor the size in pixels it still gives (the format layer's
  // fallback, the same as for a refused corner resizer).
  void SetScreenScale(float scale, bool askHost = false);
  void SetScaleQuery(ScaleQuery query) { scaleQuery_ = std::move(query); }
  // The scale the query gives for systemScale (systemScale itself without a query).
  float QueryScale(float systemScale) const;

  // ---- Display frame (called by the window) ----
  void SetDisplayTickFunc(DisplayTickFunc f) { displayTick_ = std::move(f); }
  // Runs the display tick function and the per-frame dirty query of every control; fills
  // rects with the drawing rectangles of the dirty ones. True when anything must be drawn.
  // With pacing on, a frame (this tick and the draws until the next) that kept the thread
  // busy for C, more than half the frame interval, lets the next tick run only once C has
  // passed idle as well: frames costlier than their share come less often instead of
  // saturating the thread that also carries the host's messages. A tick that is not due
  // answers false and changes nothing; what became dirty meanwhile is collected by the next.
  bool Tick(graphics::RectList& rects);
  // Windows on a real display turn pacing on; off by default, so that code driving the
  // object directly gets a frame on every tick.
  void SetFramePacing(bool on) { pacing_ = on; }
  // Ticks that came before their frame was due, since creation.
  uint64_t DeferredTicks() const { return deferredTicks_; }
  // The thread time the last whole frame took (its tick and draws), in nanoseconds.
  int64_t LastFrameCostNs() const { return lastFrameCostNs_; }
  // Draws the rectangles (snapped to the device grid, simplified): every visible control that
  // meets a rectangle, clipped to it, then the corner resizer and the text entry. Under the
  // pixels a control sets without reading them (CoveredPixels) nothing is drawn or cleared.
  void Draw(const graphics::RectList& rects);
  uint64_t ControlDrawCount() const { return controlDraws_; }  // control draws since creation
  // Counts the rectangles drawn: a control drawn in parts within one rectangle sees one value.
  uint64_t DrawnRectangles() const { return drawnRects_; }
  // The rectangles the last Draw drew, after snapping and simplification.
  const graphics::RectList& LastDrawPass() const { return pass_; }

  // ---- Pointer and keys (logical units) ----
  void OnMouseDown(float x, float y, const MouseMod& mod);
  void OnMouseUp(float x, float y, const MouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const MouseMod& mod);
  void OnMouseDblClick(float x, float y, const MouseMod& mod);
  // Movement without a button: hover tracking.
  void OnMouseOver(float x, float y, const MouseMod& mod);
  void OnMouseOut();  // the pointer left the window
  void OnMouseWheel(float x, float y, const MouseMod& mod, float delta);
  // The window lost the mouse capture: the captured control gets a release at the last point.
  void OnMouseCaptureLost();
  bool IsMouseCaptured() const { return captured_ != nullptr; }
  Control* GetCapturedControl() const { return captured_; }
  void EnableMouseOver(bool enable) { mouseOverEnabled_ = enable; }
  bool OnKeyDown(float x, float y, const KeyPress& key);
  bool OnKeyUp(float x, float y, const KeyPress& key);
  void SetKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

  // ---- Text entry ----
  // Opens over bounds with the style's entry colours, holding str; replaces an open one. With
  // maxChars above 0, a typed character that would make the text longer than that many
  // characters is refused (the text it opens with is kept as given).
  void CreateTextEntry(Control& owner, const graphics::Text& style, const graphics::Rect& bounds,
                       const char* str, int valIdx = -1, int maxChars = 0);
  bool IsTextEntryOpen() const { return entry_.open; }
  const std::string& TextEntryText() const { return entry_.text; }
  Control* TextEntryOwner() const { return entry_.open ? entry_.owner : nullptr; }
  // Confirms: closes and hands the text to the owner's completion hook.
  void CommitTextEntry();
  // Dismisses without completion.
  void CloseTextEntry();

  // ---- URL ----
  bool OpenURL(const char* url);

  // EditorParamSink: the value goes to every control bound to the index.
  void ParamValueFromDelegate(int index, double normalized) override;

  // ---- EditorSurface ----
  int EditorWidth() const override { return Width(); }
  int EditorHeight() const override { return Height(); }
  float EditorDrawScale() const override { return GetDrawScale(); }
  float EditorScreenScale() const override { return GetScreenScale(); }
  void ResizeEditor(int width, int height) override { Resize(width, height, 1.0f, false); }
  void SetEditorWindowSize(int pixelWidth, int pixelHeight) override {
    if (window_ != nullptr) window_->SetWindowSize(pixelWidth, pixelHeight);
  }

 private:
  struct TextEntry {
    bool open = false;
    Control* owner = nullptr;
    graphics::Text style;
    graphics::Rect bounds;
    std::string text;
    int valIdx = -1;
    int maxChars = 0;        // 0: no limit
    bool replaceAll = true;  // the first key typed replaces the shown text
  };
  void SetHover(Control* c, float x, float y, const MouseMod& mod);
  // Draws controls [0, end) that meet r, within the device pixels area of r's region.
  void DrawControls(const graphics::Rect& r, graphics::IntRect area, std::size_t end);
  graphics::IntRect GetCanvasRegionOf(const graphics::Rect& r);
  // With area, only within those device pixels.
  void DrawControl(Control& c, const graphics::Rect& region,
                   const graphics::IntRect* area = nullptr);
  void DrawTextEntry(const graphics::Rect& region);

  PluginBase* delegate_;
  int fps_;
  WindowHost* window_ = nullptr;
  const EditorClock* clock_;
  LayoutFunc layout_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::unique_ptr<CornerResizer> resizer_;
  ResizerMode resizerMode_ = ResizerMode::kSize;
  bool layoutOnResize_ = false;
  Control* captured_ = nullptr;
  Control* hovered_ = nullptr;
  bool mouseOverEnabled_ = false;
  float lastX_ = 0, lastY_ = 0;
  MouseMod lastMod_;
  KeyHandler keyHandler_;
  DisplayTickFunc displayTick_;
  ScaleQuery scaleQuery_;
  TextEntry entry_;
  bool entryDirty_ = false;
  int swallowKeyUp_ = 0;
  graphics::RectList pass_;
  uint64_t controlDraws_ = 0;
  uint64_t drawnRects_ = 0;
  bool pacing_ = false;
  int64_t frameStartNs_ = 0;  // when the current frame's tick ran (0: no frame yet)
  int64_t frameCostNs_ = 0;   // the current frame's busy time so far
  int64_t lastFrameCostNs_ = 0;
  uint64_t deferredTicks_ = 0;
};

}  // namespace kestin::framework
