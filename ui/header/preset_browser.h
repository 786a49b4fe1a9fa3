#pragma once
// The header's preset browser: a previous arrow, a name box that shows the current preset (with
// " *" while modified) and opens the preset menu, and a next arrow. It loads, steps through,
// saves, renames, deletes and imports presets over the factory table and the user preset folder;
// every parameter change goes through the PresetSlots' gestures. It is also the editor window's
// drop target: a preset file dropped anywhere on the editor is imported here.
// UI thread only; allocates, and its actions read and write preset files.
#include <string>
#include <string_view>

#include "framework/editor/control.h"
#include "framework/editor/editor_graphics.h"
#include "plugin/presets/preset_slots.h"

namespace kestin::ui {

// Tag 3: over the union of header slots 0 to 2.
framework::Control* CreatePresetBrowser(const graphics::Rect& bounds, PresetSlots* slots);

// Makes target the window's drop target (the window keeps it in its drop-target property,
// framework/window/window_properties.h): the drop target always becomes the new control, so
// that a second editor in the same window never leaves it pointing at a destroyed one. No
// window: nothing.
void RegisterDropTarget(framework::EditorGraphics& g, framework::Control* target);

// What the name box shows: "No Preset", or the current preset's base name with " *" while the
// live values differ from its own.
std::string PresetDisplayName(PresetSlots& slots);

// After a rename that succeeded on disk: the A/B slot's stored side and the current preset refer
// to the new name. The reference values are read back from the renamed file, or kept as they
// were when it cannot be read.
void AdoptRenamedPreset(PresetSlots& slots, std::string_view folder, const PresetRef& old,
                        const std::string& renamed);

// The name after its last '/', or the whole name.
std::string PresetBaseName(std::string_view name);

// The text fitted to width in the style: unchanged when it fits; otherwise cut at a UTF-8
// character boundary and ended by "…", keeping a " *" mark.
std::string ElideText(const graphics::Graphics& g, const graphics::Text& style,
                      std::string_view text, float width);

}  // namespace kestin::ui
