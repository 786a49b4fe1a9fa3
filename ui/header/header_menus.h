#pragma once
// The three drop-down buttons of the header: Phase Mode (through an edit gesture), the analyzer
// settings and the display options (through the ViewState, remembered in analyzer.txt and
// display.txt). Each opens its own PopupList, created and attached on its first click.
// UI thread only; opening a list allocates, and the analyzer and options choices write files.
#include <cstdint>

#include "framework/editor/control.h"
#include "plugin/params/param_gestures.h"
#include "plugin/settings/view_state.h"

namespace kestin::ui {

inline constexpr int kPhaseModeParam = 3;

// Tag 6, bound to Phase Mode.
framework::Control* CreatePhaseMenu(const graphics::Rect& bounds, ParamGestures* gestures);
// Tags 7 and 8.
framework::Control* CreateAnalyzerMenu(const graphics::Rect& bounds, ViewState* viewState);
framework::Control* CreateOptionsMenu(const graphics::Rect& bounds, ViewState* viewState);

// The header buttons' ground: a rounded box filled #1F242D, outlined #2C333E inset by half a unit.
void DrawHeaderBox(graphics::Graphics& g, const graphics::Rect& r);
// The box, the text centred 5 units left of the middle and a small down-pointing triangle after it.
void DrawHeaderDropdown(graphics::Graphics& g, const graphics::Rect& r, const char* text);

}  // namespace kestin::ui
