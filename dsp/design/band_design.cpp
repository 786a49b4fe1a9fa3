// The band design entry: the analog prototype of each type, turned into digital sections.
#include "dsp/design/band_design.h"

#include <cmath>

#include "dsp/design/analog_prototypes.h"
#include "dsp/design/cut_filters.h"
#include "dsp/design/design_selection.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/matched_fit.h"

namespace kestin {
namespace {

bool Finite(const BiquadCoefficients& c) {
  return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
         std::isfinite(c.a2);
}

bool Finite(const SvfCoefficients& c) {
  return std::isfinite(c.g) && std::isfinite(c.k) && std::isfinite(c.m0) && std::isfinite(c.m1) &&
         std::isfinite(c.m2);
}

bool Finite(const AnalogSection& c) {
  return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a0) &&
         std::isfinite(c.a1) && std::isfinite(c.a2);
}

// Poles strictly inside the unit circle.
bool Stable(double a1, double a2) {
  // With a2 = 0.905, a1 = -1.9 passes because 1.9 < 1.905, while a1 = -1.91 fails. NaN fails too,
  // since comparisons with it are false.
  return std::fabs(a2) < 1.0 && std::fabs(a1) < 1.0 + a2;
}

bool StableSvf(const SvfCoefficients& c) {
  return c.g > 0.0 && c.k > 0.0;
}

}  // namespace

// The last guard before the audio path: a design that came out non-finite or unstable (no
// known input does) runs as pass-through sections, keeping its section count so that the band
// bank's structure is unchanged.
void GuardBandDesign(FilterDesign& design) {
  bool ok = std::isfinite(design.referenceHz);
  for (int i = 0; i < design.sectionCount && ok; ++i) {
    ok = Finite(design.biquad[i]) && Finite(design.svf[i]) && Finite(design.analog[i]) &&
         Stable(design.biquad[i].a1, design.biquad[i].a2) && StableSvf(design.svf[i]);
  }
  if (ok) return;
  // One bad section replaces every digital section, as the remaining ones alone would give only
  // part of the response. Finite analog sections stay, so they can then describe a different
  // response from the digital ones.
  for (int i = 0; i < design.sectionCount; ++i) {
    design.biquad[i] = BiquadCoefficients{};
    design.svf[i] = SvfCoefficients{};
    if (!Finite(design.analog[i])) design.analog[i] = AnalogSection{};
  }
  if (!std::isfinite(design.referenceHz)) design.referenceHz = 1000.0;
}

void DesignBandFilter(FilterDesign& result, const BandParams& band, double fs) {
  // The cases below fill only the fields they need; the reset keeps a reused record from carrying
  // old sections along.
  result = FilterDesign{};
  result.referenceHz = band.frequencyHz;
  switch (band.type) {
    case kTypeLowCut:
    case kTypeHighCut:
      DesignCutFilter(band, fs, result);
      // Must follow DesignCutFilter, which sets the section count, and includes its trailing
      // all-pass: order 4 gives two filter sections plus that one, so three conversions.
      for (int i = 0; i < result.sectionCount; ++i) {
        result.svf[i] = ConvertBiquadToSvf(result.biquad[i]);
      }
      break;
    case kTypeNotch:
    case kTypeBandPass: {
      result.sectionCount = 1;
      result.analog[0] =
          band.type == kTypeNotch ? NotchPrototype(band.q) : BandPassPrototype(band.q);
      // Only the SVF form is stored here; biquad[0] keeps its default from the reset.
      result.svf[0] =
          ConvertBiquadToSvf(MatchAnalogSection(result.analog[0], band.frequencyHz, fs));
      break;
    }
    case kTypeBell:
    case kTypeLowShelf:
    case kTypeHighShelf:
    case kTypeTilt: {
      const int n = DesignAnalogPrototype(band, band.gainDb, result.analog);
      const FittedBandDesign fitted = FitBandDesign(band, result.analog, n, band.gainDb, fs);
      StoreFittedDesign(fitted, n, result);
      // At 0 dB the output mix is forced to the input alone, so rounding in the fit cannot colour
      // the signal; g and k keep their fitted values.
      if (band.gainDb == 0.0) {
        for (int i = 0; i < result.sectionCount; ++i) {
          result.svf[i].m0 = 1.0;
          result.svf[i].m1 = 0.0;
          result.svf[i].m2 = 0.0;
        }
      }
      break;
    }
    default:
      break;
  }
  // An unknown type also ends here, with the record as reset except for referenceHz.
  GuardBandDesign(result);
}

}  // namespace kestin
