#pragma once
// Matched digital fit of analog prototypes. Pure functions (the fit's grid comes from a
// lock-free per-rate cache); any thread, at the same time; no allocation.
//
// The fit works in phi = sin^2(w / 2), where a biquad's power is a quadratic form
// P(phi) = P0 (1 - phi) + P1 phi + 4 P2 phi (1 - phi). Each second-order analog section S
// becomes one biquad and one first-order section:
//  - poles: impulse-invariant from S's poles, giving the denominator power A(phi);
//  - the first-order pole p enters as e = ((1 - p) / (1 + p))^2, its power as (e phi + 1 - phi);
//  - the numerator power of both together is a cubic N(phi) = c0 + c1 phi + c2 phi^2 + c3 phi^3
//    fitted to |S|^2 A(phi) (e phi + 1 - phi) on the rate's grid plus eight points around f0:
//    c0 and c1 from exact anchors at DC and at the centre, then c2, c3 and e by three weighted
//    least-squares passes on the relative error;
//  - N is split into the first-order numerator (its real root) and a quadratic phi form, which
//    becomes real coefficients; a cut is fitted as the boost it inverts, then inverted back.
#include <cstdint>

#include "dsp/design/filter_design.h"
#include "dsp/params.h"

namespace kestin {

struct FittedSectionPair {
  BiquadCoefficients section;     // the second-order part
  BiquadCoefficients firstOrder;  // b2 = a2 = 0
  uint8_t valid = 0;              // 0 when the numerator has no real factoring or a zero on [0, 1]
};

struct FittedBandDesign {
  int32_t fittedCount = 0;                   // second-order sections, at most 2
  int32_t firstOrderCount = 0;               // first-order sections, at most 3
  BiquadCoefficients fittedSections[2];      // in the order of the analog sections
  BiquadCoefficients firstOrderSections[3];  // paired into biquads by StoreFittedDesign
};

// One analog section (s normalised to f0) fitted at rate fs. reference, when given, is a
// biquad whose power the target leans towards by the factor (reference / analog)^exponent.
FittedSectionPair FitSectionNumerator(const AnalogSection& section, double f0, double fs,
                                      const BiquadCoefficients* reference, double exponent);

// A fitted pair is used only when valid, finite and stable with margin, its pole radius within
// the matched pole's (w0 = 2 pi f0 / fs) and its first-order pole within 0.95.
bool AcceptFittedSection(const FittedSectionPair& pair, const AnalogSection& section, double w0);

// Fits the n analog sections of a band (first-order ones matched directly).
FittedBandDesign FitBandDesign(const BandParams& band, const AnalogSection* sections, int n,
                               double gainDb, double fs);

// Writes the sections as biquads and SVF sections, pads analog from n, sets sectionCount.
void StoreFittedDesign(const FittedBandDesign& fitted, int n, FilterDesign& design);

}  // namespace kestin
