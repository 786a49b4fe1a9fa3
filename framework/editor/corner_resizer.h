#pragma once
// The corner resizer: a square handle in the editor's bottom-right corner, drawn as a filled
// triangle in one of three colours (at rest, under the mouse, while dragged). In size mode a
// drag changes the editor's logical size by the pointer's movement at the same draw scale.
// The graphics object places it, hit-tests it before every control and draws it last.
// UI thread only.
#include "framework/editor/control.h"

namespace kestin::framework {

class CornerResizer : public Control {
 public:
  CornerResizer(const graphics::Rect& editorBounds, float size, graphics::Color rest,
                graphics::Color over, graphics::Color drag);

  void Draw(graphics::Graphics& g) override;
  void OnMouseDown(float x, float y, const MouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const MouseMod& mod) override;
  void OnMouseUp(float x, float y, const MouseMod& mod) override;
  void OnMouseDblClick(float /*x*/, float /*y*/, const MouseMod& /*mod*/) override {}
  void OnMouseOver(float x, float y, const MouseMod& mod) override;
  void OnMouseOut() override;

  // Moves the square to the corner of the editor's bounds.
  void Place(const graphics::Rect& editorBounds);
  bool IsDragging() const { return dragging_; }
  float Size() const { return size_; }

 private:
  float size_;
  graphics::Color rest_, over_, drag_;
  bool dragging_ = false;
  float startX_ = 0, startY_ = 0;
  int startW_ = 0, startH_ = 0;
};

}  // namespace kestin::framework
