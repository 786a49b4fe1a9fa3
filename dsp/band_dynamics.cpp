#include "dsp/band_dynamics.h"

#include <algorithm>
#include <cmath>

#include "dsp/band_bank.h"
#include "dsp/filter_kernels.h"
#include "dsp/response.h"

namespace kestin {

double DynamicsTargetGainDb(double levelDb, double thresholdDb, double ratioSlope, double rangeDb) {
  const double x = levelDb - thresholdDb;
  double c = 0.0;
  if (x >= 3.0)
    c = x * ratioSlope;
  else if (x > -3.0)
    c = (x + 3.0) * (x + 3.0) / 12.0 * ratioSlope;
  const double magnitude = std::min(std::fabs(rangeDb), c);
  return rangeDb < 0.0 ? -magnitude : magnitude;
}

void UpdateDynamics(const BandBank& bank, BandProcessor& processor, const BandParams& band,
                    bool enable, bool force) {
  DynamicsState& d = processor.dynamics;
  if (force) {
    d.fade = enable ? 1.0 : 0.0;
  } else {
    const double step = 32.0 / bank.crossfadeLength;
    d.fade = std::clamp(d.fade + (enable ? step : -step), 0.0, 1.0);
  }
  if (!enable && d.fade == 0.0) {
    if (d.on) d = DynamicsState{};
    return;
  }

  d.sidechainTarget = band.sidechain == kSourceExternal ? 1.0 : 0.0;
  d.blendStep = 1.0 / bank.crossfadeLength;
  if (force || !d.on) d.sidechainBlend = d.sidechainTarget;
  d.on = 1;
  const int32_t placement = band.placement;
  d.midSide = (placement == kPlaceMid || placement == kPlaceSide) ? 1 : 0;
  d.firstOn = (placement != kPlaceRight && placement != kPlaceSide) ? 1 : 0;
  d.secondOn = (placement != kPlaceLeft && placement != kPlaceMid) ? 1 : 0;

  const double fs = bank.sampleRate;
  bool redesigned = false;
  if (!d.cacheValid || d.cachedType != processor.type ||
      d.cachedLogFrequency != processor.logFrequency || d.cachedLogQ != processor.logQ ||
      d.cachedSampleRate != fs) {
    const double f = std::min(0.49 * fs, std::exp(processor.logFrequency));
    const double q = std::exp(processor.logQ);
    d.detector = DesignBandRegionFilter(processor.type, f, q, fs);
    double c = processor.type == kTypeLowShelf ? f * 0.25 : f;
    c = c > fs / 2.0 ? fs / 2.0 : std::max(c, 20.0);
    d.holdSamples = static_cast<int32_t>(std::ceil(fs / c));
    d.releaseFactor = std::exp(-c / fs);
    d.cachedType = processor.type;
    d.cachedLogFrequency = processor.logFrequency;
    d.cachedLogQ = processor.logQ;
    d.cachedSampleRate = fs;
    redesigned = true;
  }

  if (band.thresholdDb != d.thresholdDb || d.gateLevel == 0.0)
    d.gateLevel = std::pow(10.0, (band.thresholdDb - 3.0) / 20.0) * 0.999999999;
  d.thresholdDb = band.thresholdDb;
  d.rangeDb = band.rangeDb;
  d.ratioSlope = band.ratio >= 100.0 ? 1.0 : 1.0 - 1.0 / band.ratio;

  if (redesigned || band.attackMs != d.cachedAttackMs || band.releaseMs != d.cachedReleaseMs) {
    d.attackCoef = std::exp(-1000.0 / (band.attackMs * fs));
    d.releaseCoef = std::exp(-1000.0 / (band.releaseMs * fs));
    d.cachedAttackMs = band.attackMs;
    d.cachedReleaseMs = band.releaseMs;
  }
  d.cacheValid = 1;
}

void ProcessDynamics(DynamicsState& d, const double* left, const double* right,
                     const double* sidechainLeft, const double* sidechainRight, int n,
                     bool inputMidSide) {
  const SvfDerived detector = DeriveSvf(d.detector);
  const bool toMidSide = d.midSide && !inputMidSide;
  const bool toLeftRight = !d.midSide && inputMidSide;
  const bool on[2] = {d.firstOn != 0, d.secondOn != 0};
  for (int i = 0; i < n; ++i) {
    double in[2] = {left[i], right[i]};
    if (toMidSide) {
      const double m = (in[0] + in[1]) * 0.5, s = (in[0] - in[1]) * 0.5;
      in[0] = m;
      in[1] = s;
    } else if (toLeftRight) {
      const double l = in[0] + in[1], r = in[0] - in[1];
      in[0] = l;
      in[1] = r;
    }

    if (d.sidechainBlend < d.sidechainTarget)
      d.sidechainBlend = std::min(d.sidechainTarget, d.sidechainBlend + d.blendStep);
    else if (d.sidechainBlend > d.sidechainTarget)
      d.sidechainBlend = std::max(d.sidechainTarget, d.sidechainBlend - d.blendStep);
    if (d.sidechainBlend > 0.0) {
      double sc[2] = {sidechainLeft[i], sidechainRight[i]};
      if (d.midSide) {
        const double m = (sc[0] + sc[1]) * 0.5, s = (sc[0] - sc[1]) * 0.5;
        sc[0] = m;
        sc[1] = s;
      }
      in[0] += (sc[0] - in[0]) * d.sidechainBlend;
      in[1] += (sc[1] - in[1]) * d.sidechainBlend;
    }

    double w = 0.0;
    for (int c = 0; c < 2; ++c) {
      if (!on[c]) continue;
      double v = std::fabs(SvfSample(detector, d.detectorState[c], in[c]));
      if (v >= d.peak[c]) {
        d.peak[c] = v;
        d.holdLeft[c] = d.holdSamples;
      } else if (d.holdLeft[c] > 0) {
        d.holdLeft[c] -= 1;
        v = d.peak[c];
      } else {
        d.peak[c] = std::max(d.peak[c] * d.releaseFactor, v);
        v = d.peak[c];
      }
      w = std::max(w, v);
    }

    // An idle detector below the knee costs no logarithm.
    if (w < d.gateLevel && d.gainDb == 0.0) continue;

    double levelDb = -200.0;
    if (w >= d.gateLevel) {
      if (w != d.lastLevel) {
        d.lastLevel = w;
        d.lastLevelDb = w > 0.0 ? 20.0 * std::log10(w) : -200.0;
      }
      levelDb = d.lastLevelDb;
    }
    const double target = DynamicsTargetGainDb(levelDb, d.thresholdDb, d.ratioSlope, d.rangeDb);
    const double coef = std::fabs(target) > std::fabs(d.gainDb) ? d.attackCoef : d.releaseCoef;
    d.gainDb = (d.gainDb - target) * coef + target;
    if (std::fabs(d.gainDb - target) < 1e-6) d.gainDb = target;
  }
}

}  // namespace kestin
