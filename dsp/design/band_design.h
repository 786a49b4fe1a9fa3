#pragma once
// The band design entry: one band's analog prototype turned into digital sections, and the
// guard every design entry ends with. Pure, any thread at the same time; no allocation.
#include "dsp/design/filter_design.h"
#include "dsp/params.h"

namespace kestin {

// Designs one band for sample rate fs. Reads type, frequency, gain, Q and slope only;
// the gain is designed as given. Always leaves a well-formed, finite record.
void DesignBandFilter(FilterDesign& result, const BandParams& band, double fs);

// Replaces the digital sections of a design that is non-finite or unstable by pass-through
// sections (section count kept). Every design entry ends with it.
void GuardBandDesign(FilterDesign& design);

}  // namespace kestin
