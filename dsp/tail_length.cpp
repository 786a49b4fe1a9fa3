/*
 * Estimates the ringing time from the slowest-decaying pole among the active bands.
 * ComputeTailSamples designs each active band at its scaled gain, and again at full dynamic range
 * where it has dynamics, then turns the smallest decay rate into seconds and samples.
 */
#include "dsp/tail_length.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "dsp/design/band_design.h"
#include "dsp/design/filter_design.h"
#include "dsp/natural_phase_latency.h"

namespace kestin {

const double kTailDecayNepers = std::log(31622.776601683792);

namespace {

constexpr double kMaxTailSeconds = 5.0;

// Slowest decay rate of one analog section, in units of the normalised frequency.
double SectionDecayRate(const AnalogSection& s) {
  const double a0 = std::fabs(s.a0), a1 = std::fabs(s.a1), a2 = std::fabs(s.a2);
  if (a2 != 0.0) {
    // Two real poles: take the slower one; a complex pair decays at a1 / (2 a2). With a2 = 1, a1 =
    // 3, a0 = 2, d is 1 and the rate is 1, the other pole being 2.
    const double d = a1 * a1 - 4.0 * a2 * a0;
    return d >= 0.0 ? (a1 - std::sqrt(d)) / (2.0 * a2) : a1 / (2.0 * a2);
  }
  if (a1 != 0.0) return a0 / a1;
  // No pole, no ringing: infinity never wins the minimum.
  return std::numeric_limits<double>::infinity();
}

double SlowestDecay(const BandParams& band, double fs) {
  FilterDesign design;
  DesignBandFilter(design, band, fs);
  // Turns normalised rates into nepers per second, with the reference held at or below Nyquist.
  const double scale = 2.0 * std::numbers::pi * std::min(fs / 2.0, design.referenceHz);
  double slowest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < design.sectionCount; ++i)
    slowest = std::min(slowest, SectionDecayRate(design.analog[i]) * scale);
  return slowest;
}

bool HasDynamicGain(const BandParams& band) {
  return band.dynamics &&
         (band.type == kTypeBell || band.type == kTypeLowShelf || band.type == kTypeHighShelf);
}

}  // namespace

int32_t ComputeTailSamples(const Params& params, double fs) {
  const double gs = params.gainScalePercent / 100.0;
  double slowest = std::numeric_limits<double>::infinity();
  bool anyActive = false;
  for (const BandParams& band : params.bands) {
    if (!band.active) continue;
    anyActive = true;
    BandParams variant = band;
    variant.gainDb = gs * band.gainDb;
    slowest = std::min(slowest, SlowestDecay(variant, fs));
    if (HasDynamicGain(band)) {
      variant.gainDb = gs * band.gainDb + gs * band.rangeDb;
      slowest = std::min(slowest, SlowestDecay(variant, fs));
    }
  }
  if (!anyActive) return 0;
  // An infinite rate gives 0 s; a rate of zero or less would never decay, so it takes the cap.
  double t =
      slowest <= 0.0 ? kMaxTailSeconds : std::min(kTailDecayNepers / slowest, kMaxTailSeconds);
  if (params.phaseMode == kNaturalPhase) t += (2.0 * NaturalPhaseLatency(fs) + 1.0) / fs;
  const double samples = std::ceil(std::min(t, kMaxTailSeconds) * fs);
  // A NaN (from a NaN rate) or a non-positive rate gives no tail rather than an undefined cast.
  if (!(samples > 0.0)) return 0;
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  return samples >= static_cast<double>(kMost) ? kMost : static_cast<int32_t>(samples);
}

}  // namespace kestin
