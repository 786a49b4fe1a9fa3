#pragma once
// Magnitude-matched conversion of single analog sections to digital ones, the dedicated bell
// matcher and the Low Cut / High Cut design. Pure, any thread, no allocation.
#include <cstdint>
#include <limits>

#include "dsp/design/filter_design.h"
#include "dsp/design/fit_numerics.h"

namespace kestin {

// The Bell match's frequency grid (radians per sample and their phi) depends on the centre, Q
// and rate alone, so a band whose gain alone moves (dynamics) keeps it between designs. Owned by
// one band; a NaN key never compares equal, so a fresh memo always misses.
struct BellGridMemo {
  double w0 = std::numeric_limits<double>::quiet_NaN();
  double q = std::numeric_limits<double>::quiet_NaN();
  double wtop = std::numeric_limits<double>::quiet_NaN();
  int32_t count = 0;
  double w[kFitMaxRows] = {};
  double phi[kFitMaxRows] = {};
  double phim = 0.0;  // phi of the centre min(pi, w0)
  // The amplitude 10^(|gain| / 40) of the last gain, which stays while a band sweeps.
  double absGainDb = std::numeric_limits<double>::quiet_NaN();
  double a = 0.0;
  // 2^(0.5 / Q) of the last Q, which stays while a band sweeps its centre.
  double spreadQ = std::numeric_limits<double>::quiet_NaN();
  double spread = 0.0;
};

// One analog section (s normalised to f0) as one digital section: impulse-invariant poles,
// numerator exact at DC (when the section passes DC) and at the centre min(f0, 0.45 fs).
// A first-order section gives a first-order result.
BiquadCoefficients MatchAnalogSection(const AnalogSection& section, double f0, double fs);

// The bell prototype matched directly; stable also for f0 above fs / 2. memo (may be null)
// keeps the grid between calls of one band.
BiquadCoefficients MatchBellSection(double f0, double gainDb, double q, double fs,
                                    BellGridMemo* memo = nullptr);

// Fills analog, biquad and sectionCount of a Low Cut or High Cut band: the matched
// Butterworth sections and a first-order all-pass that completes the low-frequency delay.
void DesignCutFilter(const BandParams& band, double fs, FilterDesign& design);

}  // namespace kestin
