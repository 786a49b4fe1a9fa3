#include "dsp/auto_gain.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/band_design.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/response.h"

namespace kestin {

namespace {

double GridFrequency(int i, double fs) {
  const double top = std::min(fs / 2.0, 20000.0);
  return 20.0 * std::pow(top / 20.0, static_cast<double>(i) / (kAutoGainGridPoints - 1));
}

bool SameBand(const AutoGainBandCache& e, const BandParams& band, int32_t slope) {
  if (band.active != e.active) return false;
  if (!band.active) return true;
  return band.type == e.type && band.frequencyHz == e.frequencyHz && band.gainDb == e.gainDb &&
         band.q == e.q && slope == e.effectiveSlope;
}

}  // namespace

double EstimateAutoGain(AutoGainEstimator& estimator, const BandParams* bands, double fs) {
  // Written as a negated equality so that a NaN on either side counts as a change.
  const bool rateChanged = !(fs == estimator.lastSampleRate);
  estimator.lastSampleRate = fs;
  bool changed = rateChanged;

  for (int b = 0; b < kNumBands; ++b) {
    const BandParams& band = bands[b];
    AutoGainBandCache& e = estimator.bands[b];
    const int32_t slope = ComputeEffectiveSlope(band);
    if (!rateChanged && SameBand(e, band, slope)) continue;
    e.active = band.active;
    e.type = band.type;
    e.frequencyHz = band.frequencyHz;
    e.gainDb = band.gainDb;
    e.q = band.q;
    e.effectiveSlope = slope;
    if (band.active) {
      FilterDesign design;
      DesignBandFilter(design, band, fs);
      for (int i = 0; i < kAutoGainGridPoints; ++i)
        e.power[i] = std::norm(EvaluateDigitalResponse(design, GridFrequency(i, fs), fs));
    }
    changed = true;
  }
  if (!changed) return estimator.lastResultDb;

  double sum = 0.0;
  for (int i = 0; i < kAutoGainGridPoints; ++i) {
    double product = 1.0;
    for (const AutoGainBandCache& e : estimator.bands)
      if (e.active) product *= e.power[i];
    sum += product;
  }
  const double mean = sum / kAutoGainGridPoints;
  double result = -10.0 * std::log10(std::max(mean, 1e-12));
  // A non-finite power (NaN) would otherwise pass both limits; it gets no correction.
  if (std::isnan(result)) result = 0.0;
  // + 0.0 turns the -0 of a flat response into 0, so nothing shows "-0.0 dB".
  result = std::clamp(result, -30.0, 30.0) + 0.0;
  estimator.lastResultDb = result;
  return result;
}

}  // namespace kestin
