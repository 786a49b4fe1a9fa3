#pragma once
// The two A/B buttons of the header over the plug-in's PresetSlots: ABToggle swaps the live
// setting with the stored one, ABCopy copies the live setting into the other side. Both follow
// the live side (a swap by the other button or by a host state load) in the per-frame check.
// UI thread only; a click allocates (the captured values).
#include "framework/editor/control.h"
#include "plugin/presets/preset_slots.h"

namespace kestin::ui {

framework::Control* CreateABToggle(const graphics::Rect& bounds, PresetSlots* slots);  // tag 4
framework::Control* CreateABCopy(const graphics::Rect& bounds, PresetSlots* slots);    // tag 5

}  // namespace kestin::ui
