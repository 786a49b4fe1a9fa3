/*
 * Turns a drag on the corner square into editor resizes. A press records the pointer and the
 * editor size, each drag event derives a new size from those, and EditorGraphics::Resize moves the
 * square along through Place. Drag and hover state choose the colour, so the handlers mark the
 * control dirty when they change it.
 */
#include "framework/editor/corner_resizer.h"

#include <cmath>

#include "framework/editor/editor_graphics.h"

namespace kestin::framework {

CornerResizer::CornerResizer(const graphics::Rect& editorBounds, float size, graphics::Color rest,
                             graphics::Color over, graphics::Color drag)
    : Control(editorBounds), size_(size), rest_(rest), over_(over), drag_(drag) {
  Place(editorBounds);
}

void CornerResizer::Place(const graphics::Rect& b) {
  SetTargetAndDrawRECTs({b.R - size_, b.B - size_, b.R, b.B});
  SetDirty();
}

void CornerResizer::Draw(graphics::Graphics& g) {
  const graphics::Rect& r = GetRECT();
  const graphics::Color c = dragging_ ? drag_ : (GetMouseIsOver() ? over_ : rest_);
  g.FillTriangle(c, r.L, r.B, r.R, r.T, r.R, r.B);
}

void CornerResizer::OnMouseDown(float x, float y, const MouseMod& mod) {
  if (!mod.L || GetUI() == nullptr) return;
  dragging_ = true;
  startX_ = x;
  startY_ = y;
  startW_ = GetUI()->Width();
  startH_ = GetUI()->Height();
  SetDirty();
}

void CornerResizer::OnMouseDrag(float x, float y, float /*dX*/, float /*dY*/,
                                const MouseMod& /*mod*/) {
  EditorGraphics* ui = GetUI();
  if (!dragging_ || ui == nullptr) return;
  // Measured from the press instead of added up per event, so rounding errors do not accumulate:
  // startW_ 600 and a pointer 10.4 units to the right give 610.
  const int w = startW_ + static_cast<int>(std::lround(x - startX_));
  const int h = startH_ + static_cast<int>(std::lround(y - startY_));
  if (w != ui->Width() || h != ui->Height()) ui->Resize(w, h, ui->GetDrawScale(), true);
}

void CornerResizer::OnMouseUp(float /*x*/, float /*y*/, const MouseMod& /*mod*/) {
  dragging_ = false;
  SetDirty();
}

void CornerResizer::OnMouseOver(float x, float y, const MouseMod& mod) {
  // Tested before the base sets the flag. The hook is called again for pointer moves within the
  // square, and only the first should cause a redraw.
  if (!GetMouseIsOver()) SetDirty();
  Control::OnMouseOver(x, y, mod);
}

void CornerResizer::OnMouseOut() {
  if (GetMouseIsOver()) SetDirty();
  Control::OnMouseOut();
}

}  // namespace kestin::framework
