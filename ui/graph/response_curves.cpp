/*
 * Keeps the graph's curves in a cache and recomputes the stale ones. One function compares new
 * inputs with the cache and sets dirty flags; the other works through them in the order grid,
 * bands, dynamic responses, total. That order matters, because rebuilding a band flags its dynamic
 * response, which in turn flags the total. Inputs therefore have to be taken before a rebuild for
 * the curves to reflect them.
 */
#include "ui/graph/response_curves.h"

#include <cmath>

#include "dsp/design/band_design.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/response.h"
#include "ui/graph/band_edit_model.h"
#include "ui/graph/frequency_axis.h"

namespace kestin::ui {

namespace {

// != on every field, so that a NaN always counts as a change.
bool KeysDiffer(const CurveKey& a, const CurveKey& b) {
  return a.active != b.active || a.type != b.type || a.frequency != b.frequency ||
         a.gain != b.gain || a.q != b.q || a.slope != b.slope || a.dynamic != b.dynamic ||
         a.scaledRange != b.scaledRange;
}

CurveKey KeyOf(const BandParams& band) {
  CurveKey key;
  // The default key makes parameter edits on an inactive band compare equal, so they trigger no
  // rebuild.
  if (!band.active) return key;
  key.active = true;
  key.type = band.type;
  key.frequency = band.frequencyHz;
  key.gain = band.gainDb;
  key.q = band.q;
  key.slope = ComputeEffectiveSlope(band);
  key.dynamic = IsDynamicBand(band);
  key.scaledRange = band.rangeDb * band.gainScale;
  return key;
}

}  // namespace

bool UpdateCurveInputs(CurveCache& cache, const CurveInputs& inputs) {
  bool changed = false;
  const double left = inputs.left;
  const double width = inputs.width;
  // The cached width starts at -1, so the first non-negative width counts as a change.
  if (inputs.sampleRate != cache.sampleRate || left != cache.left || width != cache.width ||
      inputs.warp != cache.warp || inputs.analog != cache.analog) {
    cache.sampleRate = inputs.sampleRate;
    cache.left = left;
    cache.width = width;
    cache.warp = inputs.warp;
    cache.analog = inputs.analog;
    cache.gridDirty = true;
    cache.totalDirty = true;
    for (bool& dirty : cache.bandDirty) dirty = true;
    changed = true;
  }
  // Wet is mixed in after the bands are multiplied, so a change leaves the band curves valid.
  if (inputs.wet != cache.wet) {
    cache.wet = inputs.wet;
    cache.totalDirty = true;
    changed = true;
  }
  for (int b = 0; b < kNumBands; ++b) {
    const BandParams& band = inputs.params.bands[b];
    const CurveKey key = KeyOf(band);
    if (KeysDiffer(key, cache.keys[b])) {
      cache.keys[b] = key;
      // Copied only when the key differs. A parameter that comes to shape the curve has to join
      // CurveKey and KeysDiffer too, or its edits will not show.
      cache.bands[b] = band;
      cache.totalDirty = true;
      cache.bandDirty[b] = true;
      changed = true;
    }
    // Forced to 0 for inactive and non-dynamic bands, so gains reported for them cause no work.
    const double d = (key.active && key.dynamic) ? inputs.dynamicGainDb[b] : 0.0;
    if (d != cache.dynamicGainDb[b]) {
      cache.dynamicGainDb[b] = d;
      cache.totalDirty = true;
      cache.dynamicDirty[b] = true;
      changed = true;
    }
  }
  return changed;
}

void RebuildCurves(CurveCache& cache) {
  if (cache.gridDirty) {
    cache.gridDirty = false;
    ++cache.counts.grid;
    cache.frequencies.clear();
    const AxisRect axis{static_cast<float>(cache.left), static_cast<float>(cache.width)};
    const double nyquist = 0.5 * cache.sampleRate;
    const int columns = static_cast<int>(cache.width);
    // Both edge columns are included: a width of 800 gives up to 801 points.
    for (int i = 0; i <= columns; ++i) {
      const float x = axis.left + static_cast<float>(i);
      const double f = XToFrequency(axis, x, cache.warp);
      // Ends the grid at the first column above Nyquist, 24000 Hz at a 48000 Hz sample rate, so
      // curves can be shorter than the graph is wide.
      if (f > nyquist) break;
      cache.frequencies.push_back(f);
    }
  }
  // Without a grid (no sample rate yet) every curve is empty: no band is designed.
  const bool haveGrid = !cache.frequencies.empty();
  for (int b = 0; b < kNumBands; ++b) {
    const CurveKey& key = cache.keys[b];
    if (cache.bandDirty[b]) {
      cache.bandDirty[b] = false;
      // Cleared before the active test, so a band just switched off leaves no old curve behind.
      cache.bandResponse[b].clear();
      cache.bandDb[b].clear();
      cache.rangeDb[b].clear();
      if (key.active && haveGrid) {
        ++cache.counts.band[b];
        cache.bandResponse[b] = ComputeBandResponse(cache.bands[b], cache.frequencies,
                                                    cache.sampleRate, cache.analog, 0.0);
        cache.bandDb[b] = ResponseToDb(cache.bandResponse[b], 1.0);
        ++cache.counts.designs;
        if (key.dynamic) {
          // The extreme is the same band with the scaled Range added to its gain: 3 dB with a
          // scaled Range of -6 dB is designed at -3 dB.
          cache.rangeDb[b] =
              ResponseToDb(ComputeBandResponse(cache.bands[b], cache.frequencies, cache.sampleRate,
                                               cache.analog, key.scaledRange),
                           1.0);
          ++cache.counts.designs;
        }
      }
      // The dynamic response was computed from the old band or grid, so it is stale as well. This
      // has to precede the check below.
      cache.dynamicDirty[b] = true;
    }
    if (cache.dynamicDirty[b]) {
      cache.dynamicDirty[b] = false;
      cache.totalDirty = true;
      cache.dynamicResponse[b].clear();
      cache.dynamicDb[b].clear();
      if (key.active && cache.dynamicGainDb[b] != 0.0 && haveGrid) {
        ++cache.counts.dynamic[b];
        cache.dynamicResponse[b] =
            ComputeBandResponse(cache.bands[b], cache.frequencies, cache.sampleRate, cache.analog,
                                cache.dynamicGainDb[b]);
        cache.dynamicDb[b] = ResponseToDb(cache.dynamicResponse[b], 1.0);
        ++cache.counts.designs;
      }
    }
  }
  if (cache.totalDirty) {
    cache.totalDirty = false;
    ++cache.counts.total;
    // Complex values are multiplied rather than dB added, because the Wet mix needs the phase.
    // Starting from 1 gives a flat 0 dB without active bands.
    ComplexCurve product(cache.frequencies.size(), std::complex<double>(1.0, 0.0));
    for (int b = 0; b < kNumBands; ++b) {
      if (!cache.keys[b].active) continue;
      // The dynamic response already contains the band's static gain, so it replaces the static
      // response; multiplying both would count the band twice.
      const ComplexCurve& r =
          cache.dynamicResponse[b].empty() ? cache.bandResponse[b] : cache.dynamicResponse[b];
      if (r.size() != product.size()) continue;  // only without a grid: both empty
      for (std::size_t i = 0; i < product.size(); ++i) product[i] *= r[i];
    }
    cache.totalDb = ResponseToDb(product, cache.wet);
    cache.fullWetDb.clear();
    if (cache.wet < 1.0) cache.fullWetDb = ResponseToDb(product, 1.0);
  }
}

ComplexCurve ComputeBandResponse(BandParams band, const std::vector<double>& frequencies,
                                 double sampleRate, bool analog, double gainOffsetDb) {
  // The band is passed by value, so the offset does not reach the cached copy.
  band.gainDb += gainOffsetDb;
  FilterDesign design;
  DesignBandFilter(design, band, sampleRate);
  ComplexCurve out;
  out.reserve(frequencies.size());
  for (const double f : frequencies) {
    out.push_back(analog ? EvaluateAnalogResponse(design, f)
                         : EvaluateDigitalResponse(design, f, sampleRate));
  }
  return out;
}

DbCurve ResponseToDb(const ComplexCurve& responses, double mix) {
  DbCurve out;
  out.reserve(responses.size());
  for (const std::complex<double>& h : responses) {
    // The dry part is real, so only the wet part adds an imaginary component. With mix 0.5 and H =
    // 0.5 the magnitude is 0.75, about -2.5 dB. Full cancellation gives minus infinity, which
    // users of the curve have to expect.
    out.push_back(20.0 * std::log10(std::hypot(1.0 - mix + mix * h.real(), mix * h.imag())));
  }
  return out;
}

}  // namespace kestin::ui
