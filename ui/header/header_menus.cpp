/*
 * A left click on a header menu asks the subclass for fresh entries, opens the list under the
 * button and hands the chosen id back to the same subclass. The ids are the one link between
 * building and selecting, so both sides must agree on their ranges. The phase menu edits a plug-in
 * parameter through ParamGestures, while the other two change the ViewState first and then write
 * to its settings folder. The box drawing at the end also serves the A/B buttons and the preset
 * browser.
 */
#include "ui/header/header_menus.h"

#include <utility>
#include <vector>

#include "framework/editor/editor_graphics.h"
#include "plugin/settings/settings_files.h"
#include "ui/header/popup_list.h"
#include "ui/text/palette.h"
#include "ui/text/text_fit.h"
#include "ui/text/text_style.h"

namespace kestin::ui {

namespace {

using graphics::Color;
using graphics::Rect;

constexpr uint32_t kBoxColour = palette::kButton;
constexpr uint32_t kBoxOutline = palette::kButtonOutline;
constexpr uint32_t kLabelColour = palette::kLightText;
constexpr uint32_t kTriangleColour = palette::kIndicator;
constexpr float kTriangleRoom = 11.0f;  // the gap before the triangle and its width

const char* const kPhaseModeNames[2] = {"Zero Latency", "Natural Phase"};

PopupItem Entry(const char* label, int32_t id, bool checked = false) {
  PopupItem item;
  item.label = label;
  item.id = id;
  item.checked = checked;
  return item;
}

// The list takes an empty label for a separator, so a default item is enough.
PopupItem Separator() {
  return PopupItem{};
}

// Ids count up from firstId in label order, so the index is the id minus firstId: with firstId 10,
// the third label gets 12. A current value outside the labels checks no row.
template <std::size_t N>
PopupItem MakeSubmenu(const char* title, int32_t firstId, int current,
                      const char* const (&labels)[N]) {
  PopupItem header = Entry(title, -1);
  for (std::size_t i = 0; i < N; ++i) {
    const int32_t index = static_cast<int32_t>(i);
    header.children.push_back(Entry(labels[i], firstId + index, index == current));
  }
  return header;
}

// A header button that opens its own PopupList under itself.
class HeaderMenu : public framework::Control {
 public:
  explicit HeaderMenu(const Rect& bounds, int paramIdx = -1) : Control(bounds, paramIdx) {
    SetMouseDblAsSingleClick(true);
  }

  void OnMouseDown(float, float, const framework::MouseMod& mod) override {
    if (!mod.L || GetUI() == nullptr) return;
    if (popup_ == nullptr) {
      popup_ = new PopupList();
      GetUI()->AttachControl(popup_);
    }
    // Entries are rebuilt on each click, so the check marks show the present state. The list keeps
    // this callback with its raw pointer to the button, so the button must still exist when a
    // choice arrives.
    popup_->OpenPopupList(GetRECT(), BuildEntries(), [this](int32_t id) { OnSelect(id); });
  }

 protected:
  virtual std::vector<PopupItem> BuildEntries() = 0;
  virtual void OnSelect(int32_t id) = 0;

 private:
  PopupList* popup_ = nullptr;  // owned by the graphics object once attached
};

class PhaseMenu final : public HeaderMenu {
 public:
  PhaseMenu(const Rect& bounds, ParamGestures* gestures)
      : HeaderMenu(bounds, kPhaseModeParam), gestures_(gestures) {}

  void Draw(graphics::Graphics& g) override {
    DrawHeaderDropdown(g, GetRECT(), kPhaseModeNames[CurrentMode()]);
  }

 private:
  // Splits the value at 0.5, so the result is always a valid index into the two names.
  int CurrentMode() const { return GetValue() >= 0.5 ? 1 : 0; }

  std::vector<PopupItem> BuildEntries() override {
    const int mode = CurrentMode();
    return {Entry(kPhaseModeNames[0], 0, mode == 0), Entry(kPhaseModeNames[1], 1, mode == 1)};
  }

  // OnPhaseMenuSelect
  void OnSelect(int32_t id) override {
    // Choosing the mode already in force makes no edit.
    if (id == CurrentMode()) return;
    if (gestures_ != nullptr) {
      gestures_->ApplyValues({{static_cast<uint32_t>(kPhaseModeParam), static_cast<double>(id)}});
    }
    // The label and the check marks read the control's own value, so it is set here besides the
    // edit sent through the gestures.
    SetValue(static_cast<double>(id));
    SetDirty();
  }

  ParamGestures* gestures_;
};

class AnalyzerMenu final : public HeaderMenu {
 public:
  AnalyzerMenu(const Rect& bounds, ViewState* viewState)
      : HeaderMenu(bounds), viewState_(viewState) {}

  void Draw(graphics::Graphics& g) override { DrawHeaderDropdown(g, GetRECT(), "Analyzer"); }

 private:
  std::vector<PopupItem> BuildEntries() override {
    static const char* const kSpeeds[] = {"Very slow", "Slow", "Medium", "Fast"};
    static const char* const kTilts[] = {"0 dB/oct", "1.5 dB/oct", "3 dB/oct", "4.5 dB/oct",
                                         "6 dB/oct"};
    static const char* const kRanges[] = {"60 dB", "90 dB", "120 dB"};
    const AnalyzerSettings a = viewState_->GetAnalyzer();
    // The sub-menus start at 0, 10 and 20, which leaves each a block of ten ids. An eleventh label
    // would run into the next block and be decoded as another setting.
    return {MakeSubmenu("Speed", 0, a.speed, kSpeeds),  MakeSubmenu("Tilt", 10, a.tilt, kTilts),
            MakeSubmenu("Range", 20, a.range, kRanges), Separator(),
            Entry("Input signal", 30, a.pre != 0),      Entry("Output signal", 31, a.post != 0),
            Entry("Sidechain", 32, a.sidechain != 0),   Separator(),
            Entry("Freeze", 33, a.freeze != 0),         Entry("Peak hold", 34, a.peakHold != 0)};
  }

  // OnAnalyzerMenuSelect
  void OnSelect(int32_t id) override {
    const AnalyzerSettings first = viewState_->GetAnalyzer();
    if (id == 33) {
      // Freeze lives only in memory: it is never written to the file.
      AnalyzerSettings now = viewState_->GetAnalyzer();
      // Flips the value read at the start of the call; the early return then skips the file write
      // below.
      now.freeze = first.freeze != 0 ? 0 : 1;
      viewState_->SetAnalyzer(now);
      return;
    }
    AnalyzerSettings next = first;
    // Within a block the id carries the new value itself: 12 sets tilt to 2, and 21 sets range to
    // 1. From 30 on, an id flips a flag.
    if (id >= 0 && id <= 9) {
      next.speed = static_cast<uint8_t>(id);
    } else if (id >= 10 && id <= 19) {
      next.tilt = static_cast<uint8_t>(id - 10);
    } else if (id >= 20 && id <= 29) {
      next.range = static_cast<uint8_t>(id - 20);
    } else if (id == 30) {
      next.pre = next.pre != 0 ? 0 : 1;
    } else if (id == 31) {
      next.post = next.post != 0 ? 0 : 1;
    } else if (id == 32) {
      next.sidechain = next.sidechain != 0 ? 0 : 1;
    } else if (id == 34) {
      next.peakHold = next.peakHold != 0 ? 0 : 1;
    }
    viewState_->SetAnalyzer(next);
    WriteAnalyzerSettings(viewState_->settingsFolder, next);
  }

  ViewState* viewState_;
};

class OptionsMenu final : public HeaderMenu {
 public:
  OptionsMenu(const Rect& bounds, ViewState* viewState)
      : HeaderMenu(bounds), viewState_(viewState) {}

  void Draw(graphics::Graphics& g) override {
    const Rect r = GetRECT();
    DrawHeaderBox(g, r);
    DrawFittedText(g, MakeTextStyle(12, kLabelColour, palette::kRegularFont), "Options", r,
                   InsetSides(r, kTextPadding));
  }

 private:
  std::vector<PopupItem> BuildEntries() override {
    return {Entry("Show all Ranges", 0, viewState_->showAllRanges.load()),
            Entry("Notes", 1, viewState_->notes.load())};
  }

  // OnOptionsMenuSelect: the file keeps the other flags as they are on disk.
  void OnSelect(int32_t id) override {
    // Any id but 0 means Notes, which holds as long as BuildEntries offers just 0 and 1.
    std::atomic<bool>& field = id == 0 ? viewState_->showAllRanges : viewState_->notes;
    // The new value is kept in a local, so memory and file receive the same one.
    const bool value = !field.load();
    field.exchange(value);
    WriteDisplayFlag(viewState_->settingsFolder,
                     id == 0 ? DisplayFlag::kShowAllRanges : DisplayFlag::kNotes, value);
  }

  ViewState* viewState_;
};

}  // namespace

void DrawHeaderBox(graphics::Graphics& g, const Rect& r) {
  g.FillRoundRect(Color::FromRgb(kBoxColour), r, 4.0f);
  // The inset of half a unit keeps the one-unit stroke inside the box.
  g.DrawRoundRect(Color::FromRgb(kBoxOutline), r.GetPadded(-0.5f), 4.0f, nullptr, 1.0f);
}

void DrawHeaderDropdown(graphics::Graphics& g, const Rect& r, const char* text) {
  DrawHeaderBox(g, r);
  const graphics::Text style = MakeTextStyle(12, kLabelColour, palette::kRegularFont);
  const Rect box{r.L - 5, r.T, r.R - 5, r.B};
  // The text keeps its padding and leaves room for the triangle 5 units after it.
  const Rect room{r.L + kTextPadding, r.T, r.R - kTextPadding - kTriangleRoom, r.B};
  // The text is fitted before the triangle is placed, because a shrunk or cut label ends
  // elsewhere. Null text is treated as empty.
  const FittedText fit = FitText(g, style, text != nullptr ? text : "", box, room);
  DrawFitted(g, fit, room);
  float left = 0, right = 0;
  FittedExtent(g, fit, left, right);
  const float m = 0.5f * (r.T + r.B) - 1;
  // The triangle follows the drawn text, not the box: text ending at 60 puts it from 65 to 71,
  // with its tip at 68.
  g.FillTriangle(Color::FromRgb(kTriangleColour), right + 5, m, right + 11, m, right + 8, m + 3.5f);
}

framework::Control* CreatePhaseMenu(const Rect& bounds, ParamGestures* gestures) {
  return new PhaseMenu(bounds, gestures);
}
framework::Control* CreateAnalyzerMenu(const Rect& bounds, ViewState* viewState) {
  return new AnalyzerMenu(bounds, viewState);
}
framework::Control* CreateOptionsMenu(const Rect& bounds, ViewState* viewState) {
  return new OptionsMenu(bounds, viewState);
}

}  // namespace kestin::ui
