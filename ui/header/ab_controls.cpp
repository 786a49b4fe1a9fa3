/*
 * Both header buttons share a base that remembers the side it last painted and compares it with
 * the live side in each dirty check. A swap made anywhere thus shows up without a notification.
 * Clicks go straight to PresetSlots, and the slot's mutex is held just for the short read of the
 * side.
 */
#include "ui/header/ab_controls.h"

#include <mutex>

#include "framework/editor/editor_graphics.h"
#include "ui/header/header_menus.h"
#include "ui/text/palette.h"
#include "ui/text/text_fit.h"
#include "ui/text/text_style.h"

namespace kestin::ui {

namespace {

using graphics::Rect;

constexpr uint32_t kLiveText = palette::kWhite;
constexpr uint32_t kOtherText = palette::kDimText;
constexpr uint32_t kCopyText = palette::kLightText;

class ABControl : public framework::Control {
 public:
  ABControl(const Rect& bounds, PresetSlots* slots) : Control(bounds), slots_(slots) {
    SetMouseDblAsSingleClick(true);
  }

  // Marks itself before asking the base, so a changed side is reported in this same check.
  bool IsDirty() override {
    if (ReadLive() != shownB_) SetDirty();
    return Control::IsDirty();
  }

  void Draw(graphics::Graphics& g) override {
    // One read serves both the label and the later comparison, so a flip during painting is still
    // noticed.
    shownB_ = ReadLive();
    DrawHeaderBox(g, GetRECT());
    DrawLabel(g, shownB_);
  }

 protected:
  virtual void DrawLabel(graphics::Graphics& g, bool bLive) = 0;
  bool ReadLive() const {
    const std::lock_guard<std::mutex> lock(slots_->abMutex);
    return slots_->abSlot.bLive;
  }

  PresetSlots* slots_;

 private:
  bool shownB_ = false;
};

class ABToggle final : public ABControl {
 public:
  using ABControl::ABControl;

  void OnMouseDown(float, float, const framework::MouseMod& mod) override {
    if (!mod.L) return;
    slots_->ToggleAB();
    // A swap can move any parameter, so the whole editor is repainted.
    if (GetUI() != nullptr) GetUI()->SetAllControlsDirty();
  }

 private:
  void DrawLabel(graphics::Graphics& g, bool bLive) override {
    const Rect r = GetRECT();
    const float half = 0.5f * r.W();
    // One label in two colours: both letters share the box less its padding.
    const Rect room = InsetSides(r, kTextPadding);
    // Each half is moved 4 units towards the middle: in a box from 0 to 60, A gets 4 to 34 and B
    // gets 26 to 56.
    DrawFittedText(g, MakeTextStyle(12, bLive ? kOtherText : kLiveText, palette::kBoldFont), "A",
                   {r.L + 4, r.T, r.L + half + 4, r.B}, room);
    DrawFittedText(g, MakeTextStyle(12, bLive ? kLiveText : kOtherText, palette::kBoldFont), "B",
                   {r.R - half - 4, r.T, r.R - 4, r.B}, room);
  }
};

class ABCopy final : public ABControl {
 public:
  using ABControl::ABControl;

  void OnMouseDown(float, float, const framework::MouseMod& mod) override {
    if (mod.L) slots_->CopyABSlot();
  }

 private:
  void DrawLabel(graphics::Graphics& g, bool bLive) override {
    DrawFittedText(g, MakeTextStyle(12, kCopyText, palette::kRegularFont),
                   bLive ? "A < B" : "A > B", GetRECT(), InsetSides(GetRECT(), kTextPadding));
  }
};

}  // namespace

framework::Control* CreateABToggle(const Rect& bounds, PresetSlots* slots) {
  return new ABToggle(bounds, slots);
}
framework::Control* CreateABCopy(const Rect& bounds, PresetSlots* slots) {
  return new ABCopy(bounds, slots);
}

}  // namespace kestin::ui
