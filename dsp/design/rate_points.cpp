/*
 * Builds the frequency tables that depend on the sample rate alone and hands them out by rate.
 * Each point carries phi = sin^2(pi f / fs), the variable in which a biquad's power is evaluated.
 * The lookups go through FindRateTable, which runs the matching fill function on the first request
 * for a rate.
 */
#include "dsp/design/rate_points.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/design_math.h"

namespace kestin {
namespace {

using design_math::kAudioTopHz;
using design_math::kAudioTopRadiansPerSecond;
using design_math::kPi;
using design_math::PhiOf;
using design_math::Sq;

// The accuracy points step by a product, not a quotient like the other grids: the step is
// 1 / 23 rounded once, which is how these points have always been placed.
constexpr double kAccuracyStep = 1.0 / (kAccuracyPoints - 1);

DesignPointCache gDesignPointCache;

}  // namespace

void FillFitGrid(FitGrid& grid, double fs) {
  // FindRateTable compares this field with the requested rate, so a slot filled without it would
  // not be found again.
  grid.sampleRate = fs;
  grid.count = 0;
  const double top = std::min(0.5 * fs, kAudioTopHz);
  for (int i = 0; i < kFitGridPoints; ++i) {
    const double f = 20.0 * std::pow(top / 20.0, i / (kFitGridPoints - 1.0));
    // At 32 kHz top equals fs / 2, so the last point is dropped and count ends at 15; at 48 kHz
    // all 16 stay.
    if (f <= 15.0 || f >= 0.5 * fs) continue;
    grid.frequencyHz[grid.count] = f;
    grid.phi[grid.count] = Sq(std::sin(kPi * f / fs));
    ++grid.count;
  }
}

// The result may refer to scratch, so scratch must live as long as the returned reference is used.
const FitGrid& FindFitGrid(FitGridCache& cache, double fs, FitGrid& scratch) {
  return FindRateTable(cache, fs, scratch, &FillFitGrid);
}

DesignPointCache& ProcessDesignPointCache() {
  return gDesignPointCache;
}

void FillDesignPoints(DesignPoints& points, double fs) {
  points.sampleRate = fs;
  const double top = std::min(0.4999 * fs, kAudioTopHz);
  for (int i = 0; i < kAccuracyPoints; ++i) {
    const double f = 1000.0 * std::pow(top / 1000.0, i * kAccuracyStep);
    points.accuracyHz[i] = f;
    points.accuracyPhi[i] = Sq(std::sin(kPi * f / fs));
  }
  for (int i = 0; i < kAgreementPoints; ++i) {
    const double f = 20.0 * std::pow(top / 20.0, i / (kAgreementPoints - 1.0));
    points.agreementPhi[i] = Sq(std::sin(kPi * f / fs));
  }
  const double blendTop = std::min(0.5 * fs, kAudioTopHz);
  for (int i = 0; i < kBlendCheckPoints; ++i) {
    const double f = 20.0 * std::pow(blendTop / 20.0, i / (kBlendCheckPoints - 1.0));
    points.blendPhi[i] = Sq(std::sin(kPi * f / fs));
  }
  // At 48 kHz wtop is about 2.618 and t0 about 0.0409, and neighbouring points differ by the
  // factor 64^(1/15), about 1.32.
  const double wtop = std::min(kPi, kAudioTopRadiansPerSecond / fs);
  const double t0 = wtop / 64.0;
  for (int k = 0; k < kBellGridPoints; ++k) {
    const double w = std::min(wtop, t0 * std::pow(wtop / t0, k / (kBellGridPoints - 1.0)));
    points.bellW[k] = w;
    points.bellPhi[k] = PhiOf(w);
  }
}

const DesignPoints& FindDesignPoints(DesignPointCache& cache, double fs, DesignPoints& scratch) {
  return FindRateTable(cache, fs, scratch, &FillDesignPoints);
}

}  // namespace kestin
