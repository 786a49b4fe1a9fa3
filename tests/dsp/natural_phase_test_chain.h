#pragma once
// Test helpers for the Natural Phase stage: the bands' digital filters run in the time domain
// (each design's SVF sections as trapezoidal state-variable filters, at the band's placement),
// the analog reference as closed-form products, and a least-squares sine measurement.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/design/design_selection.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/response.h"

namespace kestin::test {

using Complex = std::complex<double>;

// One SVF section in the trapezoidal form: H = m0 + (m2 + j m1 W) / (1 - W^2 + j k W).
struct SvfRunner {
  SvfCoefficients c;
  double s1 = 0.0, s2 = 0.0;
  double Run(double x) {
    const double a1 = 1.0 / (1.0 + c.g * (c.g + c.k)), a2 = c.g * a1, a3 = c.g * a2;
    const double v3 = x - s2;
    const double v1 = a1 * s1 + a2 * v3;
    const double v2 = s2 + a2 * s1 + a3 * v3;
    s1 = 2.0 * v1 - s1;
    s2 = 2.0 * v2 - s2;
    return c.m0 * x + c.m1 * v1 + c.m2 * v2;
  }
};

// The digital bands in order, each at its placement, as the band bank applies them.
struct DigitalChain {
  struct Band {
    int32_t placement;
    int count;
    SvfRunner left[kMaxSections], right[kMaxSections];
  };
  std::vector<Band> bands;

  void Add(const BandParams& band, double fs) {
    FilterDesign d;
    ChooseBandDesign(d, band, fs, nullptr, true);
    Band b{band.placement, d.sectionCount, {}, {}};
    for (int i = 0; i < d.sectionCount; ++i) b.left[i].c = b.right[i].c = d.svf[i];
    bands.push_back(b);
  }
  static double Cascade(SvfRunner* s, int count, double x) {
    for (int i = 0; i < count; ++i) x = s[i].Run(x);
    return x;
  }
  void Run(double& l, double& r) {
    for (Band& b : bands) {
      switch (b.placement) {
        case kPlaceLeft:
          l = Cascade(b.left, b.count, l);
          break;
        case kPlaceRight:
          r = Cascade(b.right, b.count, r);
          break;
        case kPlaceMid:
        case kPlaceSide: {
          double m = 0.5 * (l + r), s = 0.5 * (l - r);
          if (b.placement == kPlaceMid)
            m = Cascade(b.left, b.count, m);
          else
            s = Cascade(b.left, b.count, s);
          l = m + s;
          r = m - s;
          break;
        }
        default:
          l = Cascade(b.left, b.count, l);
          r = Cascade(b.right, b.count, r);
          break;
      }
    }
  }
};

inline Complex AnalogOf(const BandParams& band, double f, double fs) {
  FilterDesign d;
  ChooseBandDesign(d, band, fs, nullptr, true);
  return EvaluateAnalogResponse(d, f);
}

// Complex amplitude H of y[n] = Re(H e^(j w n)) over [first, y.size()), by least squares.
inline Complex FitSine(const std::vector<double>& y, size_t first, double f, double fs) {
  double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
  for (size_t n = first; n < y.size(); ++n) {
    const double w = 2.0 * std::numbers::pi * f * static_cast<double>(n) / fs;
    const double c = std::cos(w), s = std::sin(w);
    cc += c * c;
    ss += s * s;
    cs += c * s;
    yc += y[n] * c;
    ys += y[n] * s;
  }
  const double det = cc * ss - cs * cs;
  const double a = (yc * ss - ys * cs) / det, b = (ys * cc - yc * cs) / det;
  return Complex(a, -b);
}

inline std::vector<double> Sine(size_t frames, double f, double fs, double amplitude = 1.0) {
  std::vector<double> x(frames);
  for (size_t n = 0; n < frames; ++n)
    x[n] = amplitude * std::cos(2.0 * std::numbers::pi * f * static_cast<double>(n) / fs);
  return x;
}

inline Complex Delay(double f, double fs, int samples) {
  return std::polar(1.0, -2.0 * std::numbers::pi * f * samples / fs);
}

}  // namespace kestin::test
