/*
 * Draws rotary knobs and turns presses, drags, double clicks and typed text into parameter edits.
 * The parameter itself holds the value: a knob keeps only what it last showed, and its IsDirty
 * poll notices changes from elsewhere, lost text entries and the end of the click delay. Drags
 * write through UpdateDrag, while resets and typed values go through SetKnobValue; both also clear
 * the linked parameters. The output variant overrides the shown value and the links, so the base
 * code can start a drag from an estimated gain and switch the estimate off.
 */
#include "ui/controls/knob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "dsp/auto_gain.h"
#include "framework/core/plugin_base.h"
#include "framework/editor/editor_graphics.h"
#include "plugin/params/param_ids.h"
#include "ui/controls/edit_gestures.h"
#include "ui/text/palette.h"
#include "ui/text/text_fit.h"
#include "ui/text/text_style.h"

namespace kestin::ui {

std::optional<double> ParseEntryValue(TextEntryState& entry, const char* text, ValueKind kind,
                                      double minimum, double maximum) {
  const std::optional<std::string> typed = TakeEntryText(entry, text);
  // Unchanged text must not be parsed: a value of 12.34 shown as 12.3 would otherwise be cut to
  // 12.3 by a plain confirmation.
  if (!typed || *typed == entry.entryText) return std::nullopt;
  double value = 0.0;
  if (!ParseValueText(*typed, kind, minimum, maximum, value)) return std::nullopt;
  return value;
}

namespace {

using graphics::Color;
using graphics::Rect;

using palette::kBoldFont;
using palette::kRegularFont;
constexpr uint32_t kBodyColour = palette::kKnobBody;
constexpr uint32_t kTrackColour = palette::kKnobTrack;
constexpr uint32_t kAccentColour = palette::kAccent;
constexpr uint32_t kValueColour = 0xF1E3C2;
constexpr uint32_t kLabelColour = palette::kLabel;
constexpr uint32_t kEntryBackground = palette::kEntryGround;
// Degrees: positions 0, 0.5 and 1 lie at -135, 0 and 135.
constexpr float kArcStart = -135.0f, kArcSweep = 270.0f;
constexpr float kShortestPointer = 3.0f;  // a pointer that a text leaves less of is not drawn

// The shared gestures and their access must be set before construction, which reads
// shared->access, and must outlive the knob.
class Knob : public framework::Control {
 public:
  Knob(const Rect& r, ParamGestures* shared, const KnobSetup& setup)
      : Control(r),
        param(setup.param),
        gestures(shared),
        label(setup.label),
        subLabel(setup.subLabel),
        valueKind(setup.valueKind),
        format(setup.format),
        subLabelIsName(setup.subLabelIsName) {
    drag.gestures = shared;
    drag.access = shared->access;
  }

  // Drawing, drag start, text entry and the change poll read this, so an override moves them
  // together.
  virtual double DisplayedValue() { return gestures->access->GetValue(param); }
  virtual std::vector<int32_t> LinkedParams() { return {}; }

  Rect ValueBox() const {
    const float cx = GetRECT().MW(), cy = GetRECT().MH();
    return {cx - 33, cy - 23, cx + 33, cy - 1};
  }

  void SetKnobValue(double value) {
    ParamValueList list{{static_cast<uint32_t>(param), value}};
    for (const int32_t l : LinkedParams()) list.push_back({static_cast<uint32_t>(l), 0.0});
    gestures->ApplyValues(list);
    SetDirty();
  }

  void OnMouseDown(float x, float y, const framework::MouseMod& mod) override {
    // Ends edits left open by a drag without release; moved is then cleared so that BeginDrag does
    // not end them again.
    if (drag.moved) gestures->EndEdits();
    drag.active = drag.moved = false;
    clickPending = false;
    if (!mod.L) return;
    const Rect box = ValueBox();
    // Only a press on the value text gets the dead zone, since only there can a small wobble still
    // mean a click to type.
    BeginDrag(drag, param, DisplayedValue(), !box.Empty() && box.Contains(x, y), LinkedParams(),
              false);
  }

  void OnMouseDrag(float, float, float, float dY, const framework::MouseMod& mod) override {
    UpdateDrag(drag, dY, mod.S);
    if (drag.moved) SetDirty();
  }

  void OnMouseUp(float, float, const framework::MouseMod&) override {
    // A still click on the value only arms the entry; the poll opens it later, so a double click
    // can cancel it first.
    if (drag.active && !drag.moved && drag.deadZone) {
      clickPending = true;
      clickTime = GetUI() ? GetUI()->NowMs() : 0.0;
    } else if (drag.moved) {
      gestures->EndEdits();
    }
    drag.active = drag.moved = false;
  }

  void OnMouseDblClick(float, float, const framework::MouseMod& mod) override {
    clickPending = false;
    if (mod.L) SetKnobValue(gestures->access->GetDefault(param));
  }

  bool IsDirty() override {
    const double v = DisplayedValue();
    if (v != shownValue) {  // also true when either is not a number
      shownValue = v;
      SetDirty();
    }
    framework::EditorGraphics* ui = GetUI();
    // The entry was taken over or dismissed without a completion call, so the frame drawn around
    // it must go.
    if (entry.entryActive && ui != nullptr && ui->TextEntryOwner() != this) {
      entry.entryActive = false;
      SetDirty();
    }
    if (clickPending && ui != nullptr && ui->NowMs() - clickTime >= kClickToTypeMs) {
      clickPending = false;
      StartValueEntry();
    }
    return Control::IsDirty();
  }

  void StartValueEntry() {
    framework::EditorGraphics* ui = GetUI();
    if (ui == nullptr) return;
    const std::string text = FormatNumber(format, DisplayedValue());
    // Kept for ParseEntryValue, which treats the same text as no edit.
    entry.entryText = text;
    entry.entryActive = true;
    graphics::Text style =
        MakeTextStyle(14.0f, palette::kWhite, kBoldFont, graphics::Align::kCenter);
    style.textEntryBgColor = Color::FromRgb(kEntryBackground);
    style.textEntryFgColor = Color::FromRgb(palette::kWhite);
    ui->CreateTextEntry(*this, style, ValueBox(), text.c_str());
    SetDirty();
  }

  void OnTextEntryCompletion(const char* str, int) override {
    const framework::Param* p = ParamObject();
    std::optional<double> value;
    // Must precede clearing entryActive, which ParseEntryValue requires to be set.
    if (p != nullptr) value = ParseEntryValue(entry, str, valueKind, p->Min(), p->Max());
    entry.entryActive = false;
    SetDirty();
    if (value && p != nullptr) SetKnobValue(p->Constrain(*value));
  }

  void Draw(graphics::Graphics& g) override {
    const Rect& rect = GetRECT();
    const float cx = rect.MW(), cy = rect.MH();
    // With a 70 px side R is 32 and r is 27; the 3 px arc reaches 1.5 px beyond R, within the
    // bounds.
    const float R = std::min(rect.W(), rect.H()) / 2 - 3;
    const float r = R - 5;
    g.FillCircle(Color::FromRgb(kBodyColour), cx, cy, r);
    g.DrawCircle(Color::FromRgb(palette::kBlack), cx, cy, r);
    g.DrawArc(Color::FromRgb(kTrackColour), cx, cy, R, kArcStart, -kArcStart, nullptr, 3.0f);
    const double value = DisplayedValue();
    ParamAccess& access = *gestures->access;
    const float a = static_cast<float>(access.ToNormalized(param, value)) * kArcSweep + kArcStart;
    const framework::Param* p = ParamObject();
    // The accent arc grows from the default: with the default at 0.5 and the value at 0.75 it
    // spans 0 to 67.5 degrees. A default at the maximum would leave a full knob without an arc, so
    // that case starts at the lower end.
    float o = kArcStart;
    if (p != nullptr && p->Default() < p->Max())
      o = static_cast<float>(access.ToNormalized(param, p->Default())) * kArcSweep + kArcStart;
    const Color accent = Color::FromRgb(kAccentColour);
    if (a != o) g.DrawArc(accent, cx, cy, R, std::min(a, o), std::max(a, o), nullptr, 3.0f);
    // The three lines stay inside the body; the pointer gives way where it would cross one.
    const std::string text = FormatNumber(format, value);
    const float inside = r - kTextClearance;
    Rect inked[3];
    int lines = 0;
    auto line = [&](const std::string& t, const Rect& box, float size, uint32_t colour,
                    const char* font) {
      if (t.empty()) return;
      const graphics::Text style = MakeTextStyle(size, colour, font, graphics::Align::kCenter);
      const Rect room = RoomInCircle(box, style.size, cx, cy, inside);
      const FittedText fit = FitText(g, style, t, box, room);
      DrawFitted(g, fit, room);
      inked[lines++] = InkBox(g, fit).GetPadded(kTextClearance + 1.0f);  // 1: the pointer's half
    };
    line(text, {rect.L, cy - 20, rect.R, cy - 4}, 13.0f, kValueColour, kBoldFont);
    line(label, {rect.L, cy - 5, rect.R, cy + 9}, 10.0f, kLabelColour, kBoldFont);
    line(subLabel, {rect.L, cy + 8, rect.R, cy + 20}, subLabelIsName ? 10.0f : 9.0f, kLabelColour,
         subLabelIsName ? kBoldFont : kRegularFont);
    // R - 11 is r - 6, so a pointer that no text obstructs is 6 px long.
    const float from = RadialStartClearOf(cx, cy, a, R - 11, r, inked, lines);
    if (r - from >= kShortestPointer) g.DrawRadialLine(accent, cx, cy, a, from, r, nullptr, 2.0f);
    if (entry.entryActive) g.DrawRect(accent, ValueBox().GetPadded(1.5f));
  }

  // Null without a plugin or for an index out of range; callers then ignore the typed text or draw
  // the arc from its start.
  const framework::Param* ParamObject() const {
    const framework::PluginBase* plugin = GetDelegate();
    if (plugin == nullptr || param < 0 || param >= plugin->NumParams()) return nullptr;
    return &plugin->GetParam(param);
  }

  int32_t param;
  ParamGestures* gestures;
  DragGesture drag;
  std::string label;
  std::string subLabel;
  ValueKind valueKind;
  std::string format;
  bool subLabelIsName;
  TextEntryState entry;
  bool clickPending = false;
  double clickTime = 0.0;
  double shownValue = 0.0;
};

class OutputKnob final : public Knob {
 public:
  OutputKnob(const Rect& r, SnapshotFunc snap, ParamGestures* shared)
      : Knob(r, shared,
             {kParamOutputGain, "OUTPUT", "dB", false, ValueKind::kValueDecibels, "%.1f"}),
        snapshot(std::move(snap)) {}

  bool AutoGainOn() const { return gestures->access->GetValue(kParamAutoGain) >= 0.5; }

  double DisplayedValue() override {
    if (!AutoGainOn() || !snapshot) return gestures->access->GetValue(kParamOutputGain);
    double fs = 0.0;
    // The gain scale is applied first so that the estimate matches the bands as they are scaled.
    // The snapshot call comes in its own statement, so fs is filled before the estimate reads it.
    const Params scaled = ApplyGainScale(snapshot(fs));
    return EstimateAutoGain(estimator, scaled.bands, fs);
  }

  // A turn or typed value also writes 0 to Auto Gain, and because the drag began at the displayed
  // estimate the knob does not jump. When it is off already there is nothing to link.
  std::vector<int32_t> LinkedParams() override {
    if (AutoGainOn()) return {kParamAutoGain};
    return {};
  }

  SnapshotFunc snapshot;
  AutoGainEstimator estimator;
};

}  // namespace

framework::Control* CreateKnob(const Rect& bounds, ParamGestures* gestures,
                               const KnobSetup& setup) {
  return new Knob(bounds, gestures, setup);
}

framework::Control* CreateOutputKnob(const Rect& bounds, SnapshotFunc snapshot,
                                     ParamGestures* gestures) {
  return new OutputKnob(bounds, std::move(snapshot), gestures);
}

}  // namespace kestin::ui
