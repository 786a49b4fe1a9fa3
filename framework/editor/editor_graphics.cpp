/*
 * Runs an editor: owns the controls, routes pointer and key events to them, repaints what changed
 * and carries one text entry. Tick gathers the rectangles of dirty controls and clears their
 * flags; Draw takes such a list and paints the controls in attach order, then the resizer, then
 * the entry. A press stores the control it hit in captured_, which gets the drags until a release
 * or a lost capture ends it. An open text entry takes the keys, and a press outside closes it
 * without committing.
 */
#include "framework/editor/editor_graphics.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "framework/core/plugin_base.h"
#include "framework/editor/corner_resizer.h"

namespace kestin::framework {
namespace {

// Monotonic, so a change of the system time does not disturb the frame pacing in Tick.
class SteadyClock final : public EditorClock {
 public:
  int64_t NowNs() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// The minimum must not exceed kMaxEditorSide, since std::clamp requires ordered bounds.
int ClampSide(int v, int minimum) {
  return std::clamp(v, minimum, kMaxEditorSide);
}

// Removes the last UTF-8 character of s.
// UTF-8 characters: every byte that is not a continuation byte starts one.
std::size_t CountCharacters(const std::string& s) {
  // "é" is stored as the bytes C3 A9; only C3 passes the test, so it counts once.
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Drops trailing continuation bytes and then the byte that starts the character: "aé" loses A9 and
// C3 and leaves "a". An empty string stays empty.
void PopCharacter(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

const EditorClock& SteadyEditorClock() {
  static const SteadyClock clock;
  return clock;
}

// A frame rate of zero or less becomes 60, which also keeps the budget division in Tick valid.
EditorGraphics::EditorGraphics(PluginBase* delegate, int width, int height, int fps,
                               float drawScale)
    : graphics::Graphics(width, height, drawScale, 1.0f),
      delegate_(delegate),
      fps_(fps > 0 ? fps : 60),
      clock_(&SteadyEditorClock()) {}

EditorGraphics::~EditorGraphics() {
  // A control holding the press (a knob mid-drag) closes its gestures as on a release.
  OnMouseCaptureLost();
  // The entry and the hover pointer refer to controls, so both are dropped before the controls are
  // destroyed. Clearing the flag directly skips the window notification that CloseTextEntry would
  // send.
  entry_.open = false;
  hovered_ = nullptr;
  resizer_.reset();
  while (!controls_.empty()) controls_.pop_back();
}

void EditorGraphics::RunLayout() {
  if (layout_) layout_(this);
}

Control* EditorGraphics::AttachControl(Control* control, int tag) {
  // Takes ownership first, so the control is freed even if growing the list throws. OnAttached
  // comes last, when the control already has its graphics object and tag and can be found in the
  // list.
  std::unique_ptr<Control> owned(control);
  owned->ui_ = this;
  owned->tag_ = tag;
  owned->dirty_ = true;
  controls_.push_back(std::move(owned));
  control->OnAttached();
  return control;
}

Control* EditorGraphics::GetControlWithTag(int tag) const {
  // Negative tags, such as the default -1, mean untagged and match nothing. If a tag is used
  // twice, the control attached first is found.
  if (tag < 0) return nullptr;
  for (const auto& c : controls_) {
    if (c->tag_ == tag) return c.get();
  }
  return nullptr;
}

Control* EditorGraphics::GetControlAt(float x, float y) const {
  auto takes = [x, y](const Control& c) {
    return !c.IsHidden() && !c.GetIgnoreMouse() && !c.IsDisabled() && c.IsHit(x, y);
  };
  if (resizer_ && takes(*resizer_)) return resizer_.get();
  // Searched backwards because later controls are drawn over earlier ones, so the topmost one gets
  // the event.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if (takes(**it)) return it->get();
  }
  return nullptr;
}

void EditorGraphics::SetAllControlsDirty() {
  for (auto& c : controls_) c->SetDirty();
  if (resizer_) resizer_->SetDirty();
  if (entry_.open) entryDirty_ = true;
}

void EditorGraphics::AttachCornerResizer(CornerResizer* resizer, ResizerMode mode,
                                         bool layoutOnResize) {
  resizer_.reset(resizer);
  resizerMode_ = mode;
  layoutOnResize_ = layoutOnResize;
  if (resizer_) {
    resizer_->ui_ = this;
    resizer_->Place({0, 0, static_cast<float>(Width()), static_cast<float>(Height())});
  }
}

void EditorGraphics::Resize(int width, int height, float drawScale, bool needsPlatformResize) {
  width = ClampSide(width, kMinEditorWidth);
  height = ClampSide(height, kMinEditorHeight);
  // The negated comparison also catches NaN; zero, negative and infinite scales fall back to 1 as
  // well.
  if (!(drawScale > 0.0f) || !std::isfinite(drawScale)) drawScale = 1.0f;
  // Compared after clamping, so a corner drag held beyond the size limits ends here instead of
  // repeating the layout and the host request.
  if (width == Width() && height == Height() && drawScale == GetDrawScale()) return;
  graphics::Graphics::Resize(width, height, drawScale);
  if (resizer_) resizer_->Place({0, 0, static_cast<float>(width), static_cast<float>(height)});
  SetAllControlsDirty();
  // The controls are laid out again for the new size (moved, never re-created).
  if (layout_ && (layoutOnResize_ || !resizer_)) layout_(this);
  // Truncated in two steps: width 603 at draw scale 1.25 gives 753, and screen scale 1.5 then
  // gives 1129, where a single step would give 1130. SetScreenScale uses the same two steps, so
  // both arrive at the same pixel size.
  const int px = static_cast<int>(static_cast<int>(width * drawScale) * GetScreenScale());
  const int py = static_cast<int>(static_cast<int>(height * drawScale) * GetScreenScale());
  if (needsPlatformResize) {
    if (window_ != nullptr) window_->SetWindowSize(px, py);
    if (delegate_ != nullptr) {
      delegate_->SetEditorSize(width, height);
      delegate_->SetEditorScale(drawScale);
      delegate_->RequestEditorResize(px, py);
    }
  }
}

void EditorGraphics::SetScreenScale(float scale, bool askHost) {
  if (!(scale > 0.0f) || !std::isfinite(scale) || scale == GetScreenScale()) return;
  graphics::Graphics::SetScreenScale(scale);
  // The logical size is unchanged, so the controls are repainted but not laid out again.
  SetAllControlsDirty();
  const int px = static_cast<int>(static_cast<int>(Width() * GetDrawScale()) * scale);
  const int py = static_cast<int>(static_cast<int>(Height() * GetDrawScale()) * scale);
  if (window_ != nullptr) window_->SetWindowSize(px, py);
  // The host's frame holds the window: without the request it keeps the old pixel size and
  // shows only part of the editor.
  if (askHost && delegate_ != nullptr) delegate_->RequestEditorResize(px, py);
}

float EditorGraphics::QueryScale(float systemScale) const {
  return scaleQuery_ ? scaleQuery_(systemScale) : systemScale;
}

bool EditorGraphics::Tick(graphics::RectList& rects) {
  rects.Clear();
  const int64_t start = NowNs();
  // Half a frame interval: about 8.3 ms at 60 fps.
  const int64_t budgetNs = 500'000'000 / fps_;
  // Puts the tick off when the previous frame cost more than the budget and less than twice that
  // cost has passed since it began. At 60 fps, a 20 ms frame delays the next to 40 ms after its
  // start. The dirty flags are not touched, so the changes are picked up by a later tick.
  if (pacing_ && frameStartNs_ != 0 && frameCostNs_ > budgetNs &&
      start - frameStartNs_ < 2 * frameCostNs_) {
    ++deferredTicks_;
    return false;
  }
  // Only now is the previous frame's cost complete, because Draw adds to it after Tick has
  // returned.
  if (frameStartNs_ != 0) lastFrameCostNs_ = frameCostNs_;
  frameStartNs_ = start;
  frameCostNs_ = 0;
  // Runs before the dirty scan, so that controls it marks are still drawn in this frame.
  if (displayTick_) displayTick_();
  for (auto& c : controls_) {
    // Hidden controls are asked too: one that was just hidden needs its area painted over.
    if (c->IsDirty()) {
      rects.Add(c->GetRECT());
      c->dirty_ = false;
    }
  }
  if (resizer_ && resizer_->IsDirty()) {
    rects.Add(resizer_->GetRECT());
    resizer_->dirty_ = false;
  }
  if (entryDirty_) {
    rects.Add(entry_.bounds.GetPadded(1.0f));
    entryDirty_ = false;
  }
  // The clock can be something other than the steady one, so a negative difference is cut to zero.
  frameCostNs_ += std::max<int64_t>(0, NowNs() - start);
  return rects.Size() > 0;
}

void EditorGraphics::Draw(const graphics::RectList& rects) {
  const int64_t start = NowNs();
  const float f = TotalScale();
  const graphics::Rect all{0, 0, static_cast<float>(Width()), static_cast<float>(Height())};
  pass_.Clear();
  for (const graphics::Rect& r : rects) pass_.Add(r.Intersect(all).SnappedToGrid(f));
  pass_.Optimize();
  for (const graphics::Rect& r : pass_) {
    ++drawnRects_;
    SetDrawRegion(r);
    // The canvas region passed here is the one SetDrawRegion has just set for r, so the two calls
    // must stay in this order.
    DrawControls(r, GetCanvas().Region(), controls_.size());
    if (resizer_ && !resizer_->IsHidden() && resizer_->GetRECT().Intersects(r)) {
      DrawControl(*resizer_, r);
    }
    if (entry_.open && entry_.bounds.GetPadded(1.0f).Intersects(r)) DrawTextEntry(r);
  }
  // The loop leaves the region at the last clip; later drawing starts from the whole editor again.
  SetDrawRegion(all);
  // Draws outside a frame (a paint the system asked for) count towards the current one.
  frameCostNs_ += std::max<int64_t>(0, NowNs() - start);
}

// Paints the controls with an index below end into area, given in device pixels within r. Each
// recursion passes the index of the covering control as its new end, so the range shrinks and the
// recursion terminates.
void EditorGraphics::DrawControls(const graphics::Rect& r, graphics::IntRect area,
                                  std::size_t end) {
  // The topmost control that paints part of the area without reading it hides what lies under
  // it there: only the rest of the area is drawn from below it.
  std::size_t k = end;
  graphics::IntRect covered{};
  for (; k > 0; --k) {
    Control& c = *controls_[k - 1];
    const graphics::Rect clip = c.GetRECT().Intersect(r);
    if (c.IsHidden() || !clip.HasArea()) continue;
    // CoveredPixels must see the region that the control's Draw would get. Its answer is cut to
    // that region, so a control cannot claim pixels it will not paint.
    SetDrawRegion(clip);
    LimitDrawRegion(area);
    covered = c.CoveredPixels().Intersect(GetCanvas().Region());
    if (!covered.Empty()) break;
  }
  if (k == 0) {
    // No control covers anything here, so the background is cleared before drawing starts from the
    // first control.
    SetDrawRegion(r);
    LimitDrawRegion(area);
    GetCanvas().Clear(0xFF000000u);
  } else {
    // k was one past the covering control; now the loop below starts with that control itself.
    --k;
    // Splits what lies around covered into four parts that do not overlap. For area (0, 0, 100,
    // 100) and covered (20, 30, 60, 70) they are (0, 0, 100, 30), (0, 70, 100, 100), (0, 30, 20,
    // 70) and (60, 30, 100, 70). If covered fills the area, all four are empty and nothing beneath
    // is drawn.
    const graphics::IntRect strips[4] = {{area.left, area.top, area.right, covered.top},
                                         {area.left, covered.bottom, area.right, area.bottom},
                                         {area.left, covered.top, covered.left, covered.bottom},
                                         {covered.right, covered.top, area.right, covered.bottom}};
    for (const graphics::IntRect& s : strips) {
      if (!s.Empty()) DrawControls(r, s, k);
    }
  }
  // The extra limit is needed only when area is a part of r. The query changes the draw region,
  // which does not matter because DrawControl sets its own.
  const bool whole = area == GetCanvasRegionOf(r);
  for (std::size_t i = k; i < end; ++i) {
    Control& c = *controls_[i];
    if (!c.IsHidden() && c.GetRECT().Intersects(r)) DrawControl(c, r, whole ? nullptr : &area);
  }
}

graphics::IntRect EditorGraphics::GetCanvasRegionOf(const graphics::Rect& r) {
  SetDrawRegion(r);
  return GetCanvas().Region();
}

void EditorGraphics::DrawControl(Control& c, const graphics::Rect& region,
                                 const graphics::IntRect* area) {
  const graphics::Rect clip = c.GetRECT().Intersect(region);
  if (!clip.HasArea()) return;
  SetDrawRegion(clip);
  if (area != nullptr) {
    LimitDrawRegion(*area);
    if (GetCanvas().Region().Empty()) return;
  }
  c.Draw(*this);
  ++controlDraws_;
}

void EditorGraphics::DrawTextEntry(const graphics::Rect& region) {
  const graphics::Rect clip = entry_.bounds.Intersect(region);
  if (!clip.HasArea()) return;
  SetDrawRegion(clip);
  FillRect(entry_.style.textEntryBgColor, entry_.bounds);
  graphics::Text t = entry_.style;
  t.fgColor = entry_.style.textEntryFgColor;
  DrawText(t, entry_.text.c_str(), entry_.bounds);
}

// ---- Pointer ----

void EditorGraphics::OnMouseDown(float x, float y, const MouseMod& mod) {
  // Kept for OnMouseCaptureLost, which arrives without a position.
  lastX_ = x;
  lastY_ = y;
  lastMod_ = mod;
  if (entry_.open) {
    if (entry_.bounds.Contains(x, y)) return;  // the entry keeps the click
    // The typed text is discarded, and the press still goes on to the control under the pointer.
    CloseTextEntry();
  }
  Control* c = GetControlAt(x, y);
  if (c == nullptr) return;
  // Set before the hook, so that a capture lost while the hook runs still brings the control its
  // release.
  captured_ = c;
  c->OnMouseDown(x, y, mod);
}

void EditorGraphics::OnMouseUp(float x, float y, const MouseMod& mod) {
  lastX_ = x;
  lastY_ = y;
  lastMod_ = mod;
  Control* c = captured_;
  // Cleared before the hook, so that a capture loss raised from inside it does not deliver a
  // second release.
  captured_ = nullptr;
  if (c != nullptr) c->OnMouseUp(x, y, mod);
}

void EditorGraphics::OnMouseDrag(float x, float y, float dX, float dY, const MouseMod& mod) {
  lastX_ = x;
  lastY_ = y;
  lastMod_ = mod;
  // Goes to the pressed control even when the pointer has left its rectangle; events without
  // movement are dropped.
  if (captured_ != nullptr && (dX != 0.0f || dY != 0.0f)) captured_->OnMouseDrag(x, y, dX, dY, mod);
}

void EditorGraphics::OnMouseDblClick(float x, float y, const MouseMod& mod) {
  lastX_ = x;
  lastY_ = y;
  lastMod_ = mod;
  if (entry_.open) {
    if (entry_.bounds.Contains(x, y)) return;
    CloseTextEntry();
  }
  Control* c = GetControlAt(x, y);
  if (c == nullptr) return;
  // A double click captures like a press, so the release after it reaches the same control.
  captured_ = c;
  if (c->GetMouseDblAsSingleClick()) {
    c->OnMouseDown(x, y, mod);
  } else {
    c->OnMouseDblClick(x, y, mod);
  }
}

// The old control is left before the new one is entered. OnMouseOver is repeated while the control
// stays the same, so overrides must cope with repeated calls.
void EditorGraphics::SetHover(Control* c, float x, float y, const MouseMod& mod) {
  if (c != hovered_) {
    if (hovered_ != nullptr) hovered_->OnMouseOut();
    hovered_ = c;
  }
  if (c != nullptr) c->OnMouseOver(x, y, mod);
}

void EditorGraphics::OnMouseOver(float x, float y, const MouseMod& mod) {
  lastX_ = x;
  lastY_ = y;
  lastMod_ = mod;
  // The hover stays as it was while a button is held.
  if (captured_ != nullptr) return;
  SetHover(mouseOverEnabled_ ? GetControlAt(x, y) : nullptr, x, y, mod);
}

void EditorGraphics::OnMouseOut() {
  if (hovered_ != nullptr) hovered_->OnMouseOut();
  hovered_ = nullptr;
}

void EditorGraphics::OnMouseWheel(float x, float y, const MouseMod& mod, float delta) {
  if (captured_ != nullptr) return;
  Control* c = GetControlAt(x, y);
  if (c != nullptr) c->OnMouseWheel(x, y, mod, delta);
}

void EditorGraphics::OnMouseCaptureLost() {
  Control* c = captured_;
  captured_ = nullptr;
  // Ends the press as a release at the last known position, with no buttons or modifiers set.
  if (c != nullptr) c->OnMouseUp(lastX_, lastY_, MouseMod{});
}

bool EditorGraphics::OnKeyDown(float x, float y, const KeyPress& key) {
  if (entry_.open) {
    if (key.code == kKeyReturn) {
      swallowKeyUp_ = key.code;
      CommitTextEntry();
    } else if (key.code == kKeyEscape) {
      swallowKeyUp_ = key.code;
      CloseTextEntry();
    } else if (key.code == kKeyBackspace) {
      // Until the first edit the whole text counts as selected, so Backspace clears it at once
      // instead of removing one character.
      if (entry_.replaceAll) {
        entry_.text.clear();
      } else {
        PopCharacter(entry_.text);
      }
      entry_.replaceAll = false;
      entryDirty_ = true;
    } else if (static_cast<unsigned char>(key.utf8[0]) >= 0x20 && key.utf8[0] != 0x7F) {
      // Control characters and DEL do not get here, while the lead bytes of non-ASCII characters
      // do. The first typed character replaces the initial text.
      if (entry_.replaceAll) entry_.text.clear();
      entry_.replaceAll = false;
      entryDirty_ = true;
      const std::size_t limit = static_cast<std::size_t>(entry_.maxChars);
      // Checked after the clearing above, so a full entry can still be replaced. Characters are
      // counted, not bytes: with a limit of 3, "12é" is full at four bytes, and a further key is
      // dropped but still handled.
      if (limit == 0 || CountCharacters(entry_.text) < limit) entry_.text += key.utf8;
    }
    return true;  // nothing typed into the entry goes further
  }
  Control* c = GetControlAt(x, y);
  // There is no keyboard focus: the control under the pointer is asked first, and the key handler
  // gets what it declines.
  if (c != nullptr && c->OnKeyDown(x, y, key)) return true;
  return keyHandler_ ? keyHandler_(key, false) : false;
}

bool EditorGraphics::OnKeyUp(float /*x*/, float /*y*/, const KeyPress& key) {
  if (entry_.open) return true;
  if (swallowKeyUp_ != 0 && key.code == swallowKeyUp_) {
    swallowKeyUp_ = 0;  // the release of the key that closed the entry
    return true;
  }
  return keyHandler_ ? keyHandler_(key, true) : false;
}

// ---- Text entry ----

void EditorGraphics::CreateTextEntry(Control& owner, const graphics::Text& style,
                                     const graphics::Rect& bounds, const char* str, int valIdx,
                                     int maxChars) {
  // There is only one entry, so a second request closes the first and drops its text.
  if (entry_.open) CloseTextEntry();
  entry_.open = true;
  entry_.owner = &owner;
  entry_.style = style;
  entry_.bounds = bounds;
  entry_.text = str != nullptr ? str : "";
  entry_.valIdx = valIdx;
  entry_.maxChars = maxChars > 0 ? maxChars : 0;
  entry_.replaceAll = true;
  entryDirty_ = true;
  if (window_ != nullptr) window_->TextEntryChanged(true, bounds);
}

void EditorGraphics::CommitTextEntry() {
  if (!entry_.open) return;
  entry_.open = false;
  entryDirty_ = true;
  if (window_ != nullptr) window_->TextEntryChanged(false, entry_.bounds);
  // Copied because the completion hook may open another entry, which overwrites entry_ while the
  // hook still uses the string. Closing the entry beforehand keeps that new entry open.
  const std::string text = entry_.text;
  Control* owner = entry_.owner;
  if (owner != nullptr) {
    owner->SetDirty();
    owner->OnTextEntryCompletion(text.c_str(), entry_.valIdx);
  }
}

// Cancels: unlike CommitTextEntry, the owner is only redrawn and gets no completion call.
void EditorGraphics::CloseTextEntry() {
  if (!entry_.open) return;
  entry_.open = false;
  entryDirty_ = true;
  if (window_ != nullptr) window_->TextEntryChanged(false, entry_.bounds);
  if (entry_.owner != nullptr) entry_.owner->SetDirty();
}

bool EditorGraphics::OpenURL(const char* url) {
  return window_ != nullptr && url != nullptr && window_->OpenURL(url);
}

void EditorGraphics::ParamValueFromDelegate(int index, double normalized) {
  // Several controls may be bound to one parameter, so the search does not stop at the first
  // match.
  for (auto& c : controls_) {
    if (c->GetParamIdx() == index) c->SetValueFromDelegate(normalized);
  }
}

}  // namespace kestin::framework
