#pragma once
// The editor's colours and its two font ids, named once for every control. Colours are 0xRRGGBB,
// drawn opaque unless a control gives an alpha; the fonts are loaded from memory under these ids
// when the editor is built.
// Constants only; any thread.
#include <cstdint>

namespace kestin::ui::palette {

// Grounds, bars and frames.
inline constexpr uint32_t kGround = 0x0C0D10;         // the editor's ground, under the graph
inline constexpr uint32_t kBar = 0x15171B;            // the header bar and the right column
inline constexpr uint32_t kBarLine = 0x262C36;        // their edge lines
inline constexpr uint32_t kButton = 0x1F242D;         // header buttons and switches
inline constexpr uint32_t kButtonOutline = 0x2C333E;  // their outlines, a switch that is off
inline constexpr uint32_t kEntryGround = 0x0B0D11;    // the field of a text entry
inline constexpr uint32_t kListGround = 0x1A1C21;     // popup lists, the top of the band card
inline constexpr uint32_t kListLine = 0x454A53;       // their lines, the band card's box outlines
inline constexpr uint32_t kKnobBody = 0x24272D;       // knob bodies, the graph sliders' tracks
inline constexpr uint32_t kKnobTrack = 0x2A2D33;      // knob tracks, the band card's boxes
inline constexpr uint32_t kKnobOutline = 0x3A404A;    // the band card's knobs, the sliders' edges

// Text and marks.
inline constexpr uint32_t kLightText = 0xC9D1DC;  // button and menu texts
inline constexpr uint32_t kListText = 0xE6E9EE;   // the rows of a list
inline constexpr uint32_t kLabel = 0x8A95A5;      // control labels
inline constexpr uint32_t kDimText = 0x6B7686;    // quiet texts ("by", units, grid labels)
inline constexpr uint32_t kIndicator = 0x888888;  // menu triangles, list indicators
inline constexpr uint32_t kAccent = 0xD6AA55;     // values, thumbs, the current choice
inline constexpr uint32_t kHighlight = 0x3FC8E0;  // the title, the meter, a switch that is on
inline constexpr uint32_t kOnAccent = 0x111111;   // text and marks drawn on a bright fill
inline constexpr uint32_t kWarning = 0xE05A5A;    // a warning line, a save that failed
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kBlack = 0x000000;

inline constexpr const char* kRegularFont = "Kestin-Inter-Regular";
inline constexpr const char* kBoldFont = "Kestin-Inter-Bold";
inline constexpr const char* kFonts[] = {kRegularFont, kBoldFont};

}  // namespace kestin::ui::palette
