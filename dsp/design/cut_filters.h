#pragma once
// Magnitude-matched conversion of single analog sections to digital ones, the dedicated bell
// matcher and the Low Cut / High Cut design. Pure, any thread, no allocation.
#include "dsp/design/filter_design.h"

namespace kestin {

// One analog section (s normalised to f0) as one digital section: impulse-invariant poles,
// numerator exact at DC (when the section passes DC) and at the centre min(f0, 0.45 fs).
// A first-order section gives a first-order result.
BiquadCoefficients MatchAnalogSection(const AnalogSection& section, double f0, double fs);

// The bell prototype matched directly; stable also for f0 above fs / 2.
BiquadCoefficients MatchBellSection(double f0, double gainDb, double q, double fs);

// Fills analog, biquad and sectionCount of a Low Cut or High Cut band: the matched
// Butterworth sections and a first-order all-pass that completes the low-frequency delay.
void DesignCutFilter(const BandParams& band, double fs, FilterDesign& design);

}  // namespace kestin
