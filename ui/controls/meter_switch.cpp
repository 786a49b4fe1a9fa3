/*
 * Shows output peaks as falling bars and gives parameters a clickable on/off button. The meter's
 * IsDirty is its clock: each poll takes the peaks gathered since the last one, ages levels and
 * holds by the elapsed time, and asks for a redraw only when a bar's pixel row or the readout's
 * tenth changes. Draw then just paints that state. Polls empty the peak pair, so a second reader
 * of it would rob the meter. The button keeps no state of its own beyond what it last drew and
 * reads its parameter afresh.
 */
#include "ui/controls/meter_switch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "framework/editor/editor_graphics.h"
#include "ui/text/palette.h"
#include "ui/text/text_style.h"

namespace kestin::ui {
namespace {

using graphics::Color;
using graphics::Rect;

constexpr double kNegInf = -std::numeric_limits<double>::infinity();
constexpr float kReadoutHeight = 18.0f;
constexpr float kBarsTop = 24.0f;    // below the control's top
constexpr float kBarsBottom = 4.0f;  // above the control's bottom
constexpr float kBarWidth = 11.0f;
constexpr float kBarPitch = 13.0f;
using palette::kBoldFont;
using palette::kRegularFont;

class Meter final : public framework::Control {
 public:
  Meter(const Rect& r, std::atomic<float>* peaks) : Control(r), peakSource(peaks) {}

  // Level v (dB) to a row, unrounded.
  double Row(double v) const {
    // In a control 160 px high with its top at 0 the bars span rows 24 to 156, 2 px per dB, so 0
    // dB falls on row 36.
    const double top = GetRECT().T + kBarsTop, bottom = GetRECT().B - kBarsBottom;
    v = std::clamp(v, kMeterBottomDb, kMeterTopDb);  // minus infinity lands on the bottom
    return top + ((kMeterTopDb - v) / (kMeterTopDb - kMeterBottomDb)) * (bottom - top);
  }

  int64_t Now() const { return GetUI() ? GetUI()->NowNs() : 0; }

  void OnAttached() override {
    // Peaks gathered while no editor was open are dropped.
    if (peakSource != nullptr) {
      peakSource[0].exchange(0.0f);
      peakSource[1].exchange(0.0f);
    }
    // Starts the clock here; from 0 the first interval would cover the clock's whole past.
    lastTick = Now();
  }

  bool IsDirty() override {
    const int64_t now = Now();
    const double dt = static_cast<double>(now - lastTick) * 1e-9;
    const double fall = kMeterFallDbPerSecond * dt;
    for (int c = 0; c < 2; ++c) {
      // Reading and zeroing in one step keeps a peak that lands between a separate load and store
      // from being lost.
      const float p = peakSource != nullptr ? peakSource[c].exchange(0.0f) : 0.0f;
      const double in = p > 0.0f ? 20.0 * std::log10(static_cast<double>(p)) : kNegInf;
      // At 60 polls a second the bar falls 20 / 60 = 0.33 dB a poll unless the new peak is higher.
      // Minus infinity less a finite fall stays minus infinity.
      levelDb[c] = std::max(levelDb[c] - fall, in);
      if (in >= peakDb[c]) {
        peakDb[c] = in;
        holdSeconds[c] = 0.0;
      } else {
        holdSeconds[c] += dt;
        // After the hold the marker falls as fast as the bar but does not sink below it.
        if (holdSeconds[c] > kMeterHoldSeconds) peakDb[c] = std::max(peakDb[c] - fall, levelDb[c]);
      }
      maxPeakDb = std::max(maxPeakDb, in);
    }
    lastTick = now;
    // Whole rows are compared, so a fall too small to move a bar by a pixel costs no redraw.
    const int bars[4] = {static_cast<int>(Row(levelDb[0])), static_cast<int>(Row(levelDb[1])),
                         static_cast<int>(Row(peakDb[0])), static_cast<int>(Row(peakDb[1]))};
    // Whole tenths of a dB, -3.14 becoming -31, to match the one decimal drawn.
    const double readout = std::isinf(maxPeakDb) ? kNegInf : std::round(10.0 * maxPeakDb);
    if (!std::equal(bars, bars + 4, shownBars) || readout != shownReadout) {
      std::copy(bars, bars + 4, shownBars);
      shownReadout = readout;
      SetDirty();
    }
    return Control::IsDirty();
  }

  void Draw(graphics::Graphics& g) override {
    const Rect& r = GetRECT();
    char text[16];
    if (std::isinf(maxPeakDb)) {
      std::snprintf(text, sizeof text, "-\xE2\x88\x9E dB");
    } else {
      std::snprintf(text, sizeof text, "%.1f dB", maxPeakDb);
    }
    g.DrawText(MakeTextStyle(13.0f, maxPeakDb > 0.0 ? palette::kAccent : palette::kLightText,
                             kBoldFont, graphics::Align::kCenter),
               text, {r.L, r.T, r.R, r.T + kReadoutHeight});
    const float x0 = r.MW() - 17.0f;
    const float top = r.T + kBarsTop, bottom = r.B - kBarsBottom;
    for (int c = 0; c < 2; ++c) {
      const float bl = x0 + kBarPitch * static_cast<float>(c), br = bl + kBarWidth;
      g.FillRect(Color::FromRgb(0x212226), {bl, top, br, bottom});
      const float level = static_cast<float>(Row(levelDb[c]));
      if (level < bottom) g.FillRect(Color::FromRgb(palette::kHighlight), {bl, level, br, bottom});
      const float peak = static_cast<float>(Row(peakDb[c]));
      if (peak < bottom) g.FillRect(Color::FromRgb(palette::kLightText), {bl, peak, br, peak + 2});
    }
    const graphics::Text scale =
        MakeTextStyle(9.0f, palette::kLabel, kRegularFont, graphics::Align::kNear);
    for (int n = 0; n >= -48; n -= 12) {
      std::snprintf(text, sizeof text, "%d", n);
      // The box reaches 6 dB above and below n, from 6 to -54 over the loop, so the clamp in Row
      // does not shift its middle off n.
      g.DrawText(scale, text,
                 {x0 + 29, static_cast<float>(Row(n + 6)), r.R, static_cast<float>(Row(n - 6))});
    }
  }

  void OnMouseDown(float, float y, const framework::MouseMod& mod) override {
    // A click in the readout strip forgets the maximum only; bars and held peaks run on.
    if (mod.L && y <= GetRECT().T + kReadoutHeight) {
      maxPeakDb = kNegInf;
      SetDirty();
    }
  }
  void OnMouseDblClick(float x, float y, const framework::MouseMod& mod) override {
    OnMouseDown(x, y, mod);
  }

  // Two atomics, left and right, not owned; null leaves the meter at minus infinity.
  std::atomic<float>* peakSource;
  double levelDb[2] = {kNegInf, kNegInf};
  double peakDb[2] = {kNegInf, kNegInf};
  double holdSeconds[2] = {0.0, 0.0};
  double maxPeakDb = kNegInf;
  int shownBars[4] = {0, 0, 0, 0};
  double shownReadout = 0.0;
  int64_t lastTick = 0;
};

class Switch final : public framework::Control {
 public:
  Switch(const Rect& r, int p, const char* text, ParamGestures* shared)
      : Control(r), param(p), label(text), gestures(shared) {}

  bool On() const { return gestures->access->GetValue(param) >= 0.5; }

  bool IsDirty() override {
    // shownOn changes only in Draw, so the button stays dirty until it has been painted.
    if (On() != shownOn) SetDirty();
    return Control::IsDirty();
  }

  void Draw(graphics::Graphics& g) override {
    shownOn = On();
    const Rect& r = GetRECT();
    g.FillRoundRect(Color::FromRgb(palette::kButton), r, 4.0f);
    g.DrawRoundRect(Color::FromRgb(shownOn ? palette::kHighlight : palette::kButtonOutline),
                    r.GetPadded(-0.5f), 4.0f);
    g.DrawText(MakeTextStyle(12.0f, shownOn ? palette::kHighlight : palette::kLightText,
                             kRegularFont, graphics::Align::kCenter),
               label.c_str(), r);
  }

  void OnMouseDown(float, float, const framework::MouseMod& mod) override {
    if (!mod.L) return;
    // Toggles from the parameter's present value, not from the last drawn one, which may be stale.
    gestures->ApplyValues({{static_cast<uint32_t>(param), On() ? 0.0 : 1.0}});
    SetDirty();
  }
  // Both clicks of a double click toggle.
  void OnMouseDblClick(float x, float y, const framework::MouseMod& mod) override {
    OnMouseDown(x, y, mod);
  }

  int param;
  std::string label;
  ParamGestures* gestures;
  bool shownOn = false;
};

}  // namespace

framework::Control* CreateMeter(const Rect& bounds, std::atomic<float>* outputPeak) {
  return new Meter(bounds, outputPeak);
}

framework::Control* CreateSwitch(const Rect& bounds, int param, const char* label,
                                 ParamGestures* gestures) {
  return new Switch(bounds, param, label, gestures);
}

bool ReadMeter(const framework::Control* meter, MeterReading& out) {
  // Null and controls of another type both fail the cast and leave out untouched.
  const auto* m = dynamic_cast<const Meter*>(meter);
  if (m == nullptr) return false;
  out = {{m->levelDb[0], m->levelDb[1]}, {m->peakDb[0], m->peakDb[1]}, m->maxPeakDb};
  return true;
}

}  // namespace kestin::ui
