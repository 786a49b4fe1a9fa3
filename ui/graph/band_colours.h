#pragma once
// The colour that identifies each band everywhere in the editor, and its dark form.
// Pure functions, any thread; nothing allocates.
#include <cstdint>

namespace kestin::ui {

// 0xRRGGBB. Hues step by 47 degrees from 217 at band 0, so neighbours never look alike.
int32_t BandColour(int32_t band);
// BandColour with every channel at 40 %.
int32_t BandColourDark(int32_t band);

}  // namespace kestin::ui
