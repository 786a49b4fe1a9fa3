/*
 * Fits digital sections to analog ones by matching power over a set of frequencies. For each
 * second-order section the poles are fixed first, then a cubic numerator and one extra first-order
 * pole are solved in phi, and the cubic is split into a biquad and a first-order section.
 * FitBandDesign tests each result and falls back to a direct match if it fails; StoreFittedDesign
 * turns the accepted set into the biquad and SVF records. The frequency grid comes from a cache
 * common to all fits.
 */
#include "dsp/design/matched_fit.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/cut_filters.h"
#include "dsp/design/design_math.h"
#include "dsp/design/fit_numerics.h"
#include "dsp/design/rate_points.h"

namespace kestin {
namespace {

using design_math::AnalogPower;
using design_math::kPi;
using design_math::PhiOf;
using design_math::Sq;

// e of a first-order pole at -0.45: ((1 - 0.45) / (1 + 0.45))^2 = 121 / 841, kept as the
// correctly rounded literal: evaluating the squared quotient in double lands one step higher.
constexpr double kFirstOrderStartE = 0.14387633769322236;
// Capacity of the point arrays, shared by the rate's grid and the points around f0.
constexpr int kFitMaxPoints = 24;

// Above this fraction of fs / 2 the points around f0 lose weight towards fs / 2, and a Bell's
// fit leans towards its direct match, fully so at fs / 2.
constexpr double kNearNyquist = 0.9;
constexpr double kNearNyquistSpan = 1.0 - kNearNyquist;

// The fit's own grid cache, shared by every fit in the process (constant-initialised at load).
FitGridCache gFitGridCache;

// A pass-through first-order section that keeps its pole, so that blends match like with like.
constexpr BiquadCoefficients kPassFirstOrder{1.0, 0.45, 0.0, 0.45, 0.0};

// What FitTarget needs besides the frequency: the working (possibly swapped) section, the
// section as passed, and an optional reference biquad with its blend exponent.
struct FitTargetContext {
  AnalogSection working;
  AnalogSection original;
  const BiquadCoefficients* reference = nullptr;
  double exponent = 0.0;
  // Set when working is the reciprocal of original, so that the result has to be inverted at the
  // end.
  bool swapped = false;
};

// With a reference, the target is a geometric blend: exponent 0 gives the analog power, 1 the
// reference's, and 0.5 the mean of the two in dB. For a swapped section the target is a
// reciprocal, so the correction divides.
double FitTarget(const FitTargetContext& context, double w, double phi) {
  const double t = AnalogPower(context.working, w);
  if (context.reference == nullptr) return t;
  const double u =
      std::pow(BiquadPowerAtPhi(*context.reference, phi) / AnalogPower(context.original, w),
               context.exponent);
  return context.swapped ? t / u : t * u;
}

// Splits the cubic c0..c3 into (q0 + q1 phi + q2 phi^2)(1 - phi / l), where l is a real root. The
// quadratic becomes the biquad's numerator and the linear factor that of the first-order section.
FittedSectionPair FactorFittedNumerator(double c0, double c1, double c2, double c3, double pa1,
                                        double pa2, double p, bool swapped) {
  FittedSectionPair pair;
  pair.valid = 1;
  double q0 = c0, q1 = c1, q2 = c2, h = 1.0;
  // With a negligible cubic term there is no factor to split off; h = 1 then leaves the
  // first-order section with its pole alone.
  if (std::fabs(c3) > 1e-12 * (std::fabs(c0) + std::fabs(c1) + std::fabs(c2))) {
    const double l = SolveCubicRoot(c0, c1, c2, c3);
    // A root within 0..1 would put a zero of the power inside the frequency range, with a sign
    // change that no real section can have.
    if (l >= 0.0 && l <= 1.0) pair.valid = 0;
    // The division starts from the constant term for a large root and from the cubic term for a
    // small one, so rounding errors shrink instead of growing from one coefficient to the next.
    if (std::fabs(l) > 1.0) {
      q0 = c0;
      q1 = c1 + q0 / l;
      q2 = c2 + q1 / l;
    } else {
      const double m = c3 * l + c2;
      q2 = -l * c3;
      q1 = -l * m;
      q0 = -l * (m * l + c1);
    }
    // This is the linear factor's value at phi = 1, the first-order section's numerator power at
    // fs / 2 relative to DC.
    h = std::max(0.0, 1.0 - 1.0 / l);
  }
  const double p0 = q0, p1 = q0 + q1 + q2, p2 = -q2 / 4.0;
  // A quadratic that reaches zero or below is no usable power. PhiToNumerator would clamp it
  // silently, so it is rejected here.
  if (!(MinPhiPolynomial(p0, p1, p2) > 0.0)) pair.valid = 0;
  double b0, b1, b2;
  PhiToNumerator(p0, p1, p2, b0, b1, b2);
  // Dividing the biquad by 1 + p and multiplying the first-order section by it leaves the product
  // unchanged and gives the first-order section a gain of 1 at DC.
  const double g = 1.0 + p;
  pair.section = {b0 / g, b1 / g, b2 / g, pa1, pa2};
  const double w = std::sqrt(h);
  pair.firstOrder = {(1.0 + w) * g / 2.0, (1.0 - w) * g / 2.0, 0.0, p, 0.0};
  // Undoes the swap by exchanging numerator and denominator, then divides by b0 so that the
  // leading denominator coefficient is 1 again.
  if (swapped) {
    const BiquadCoefficients s = pair.section;
    pair.section = {1.0 / s.b0, s.a1 / s.b0, s.a2 / s.b0, s.b1 / s.b0, s.b2 / s.b0};
    const BiquadCoefficients f = pair.firstOrder;
    pair.firstOrder = {1.0 / f.b0, f.a1 / f.b0, 0.0, f.b1 / f.b0, 0.0};
  }
  return pair;
}

// Step 1 of the fit: work on the form whose zeros lie at or above its poles (a boost).
FitTargetContext OrientSection(const AnalogSection& section, const BiquadCoefficients* reference,
                               double exponent) {
  FitTargetContext ctx;
  ctx.original = section;
  ctx.working = section;
  ctx.reference = reference;
  ctx.exponent = exponent;
  const AnalogSection& o = section;
  // These are the squared frequencies of zeros and poles, so b2 and a2 must not be zero. At equal
  // frequencies, as in a Bell, damping decides: a cut has the more damped poles and is swapped.
  const double rb = o.b0 / o.b2, ra = o.a0 / o.a2;
  if (ra * 0.999999999 > rb || (std::fabs(rb - ra) <= 1e-9 * ra &&
                                o.a1 / std::sqrt(o.a0 * o.a2) > o.b1 / std::sqrt(o.b0 * o.b2))) {
    ctx.swapped = true;
    ctx.working = {o.a0, o.a1, o.a2, o.b0, o.b1, o.b2};
  }
  return ctx;
}

// The denominator's power in the phi form.
struct DenominatorPower {
  // a0 and a1 are the powers at DC and at fs / 2, where phi is 0 and 1 and the other terms vanish.
  double a0, a1, a2;
  double At(double phi) const { return a0 * (1.0 - phi) + a1 * phi + 4.0 * a2 * phi * (1.0 - phi); }
};

// The fit's points: phi, target power times the denominator's, and weight.
struct FitPoints {
  double phi[kFitMaxPoints];
  double r[kFitMaxPoints];
  double u[kFitMaxPoints];
  int count = 0;
};

// Step 3: the rate's grid plus eight points around f0, those near fs / 2 (and below 20 Hz)
// weighted down.
void CollectFitPoints(const FitTargetContext& ctx, const DenominatorPower& den, double f0,
                      double fs, FitPoints& pts) {
  const AnalogSection& o = ctx.original;
  // The geometric mean of the pole Q and the zero Q sets how tightly the points gather around f0.
  const double qMean = std::sqrt((std::sqrt(o.a0 * o.a2) / o.a1) * (std::sqrt(o.b0 * o.b2) / o.b1));
  FitGrid scratch;
  const FitGrid& grid = FindFitGrid(gFitGridCache, fs, scratch);
  // The grid goes in first and has priority: once the arrays are full, points around f0 are
  // dropped. The grid itself must fit within kFitMaxPoints.
  for (int i = 0; i < grid.count; ++i) {
    pts.phi[pts.count] = grid.phi[i];
    pts.r[pts.count] = FitTarget(ctx, grid.frequencyHz[i] / f0, grid.phi[i]) * den.At(grid.phi[i]);
    pts.u[pts.count] = 1.0;
    ++pts.count;
  }
  const double sq = std::sqrt(qMean);
  // Eight points span 1.5 / sq octaves to each side of f0 in seven equal steps. For a mean Q of 1
  // and f0 = 1000 Hz they run from about 354 Hz to 2828 Hz; a Q of 4 halves the span in octaves.
  const double stepRatio = std::pow(2.0, (3.0 / 7.0) / sq);
  double f = f0 * std::pow(2.0, -1.5 / sq);
  for (int m = 0; m < 8; ++m, f *= stepRatio) {
    // The weight falls from 1 at 90 % of fs / 2 to 0 at fs / 2: at fs = 48000 and f = 22800 it is
    // 0.5. Below 20 Hz it also fades out, reaching 0 at 15 Hz.
    double k = (1.0 - f / (0.5 * fs)) / kNearNyquistSpan;
    if (f < 20.0) k = std::min(k, std::log(f / 15.0) / std::log(4.0 / 3.0));
    if (!(k > 0.0) || pts.count >= kFitMaxPoints) continue;
    const double phi = Sq(std::sin(kPi * f / fs));
    pts.phi[pts.count] = phi;
    pts.r[pts.count] = FitTarget(ctx, f / f0, phi) * den.At(phi);
    pts.u[pts.count] = std::min(1.0, k);
    ++pts.count;
  }
}

double Determinant3(const double (&a)[3][3]) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

struct CubicFit {
  double c2 = 0.0, c3 = 0.0;
  // Power of the first-order denominator at fs / 2 relative to DC. It starts from the pole at
  // -0.45 and is refined by each pass.
  double e = kFirstOrderStartE;
};

// Steps 5 and 6: three weighted solves for c2, c3 and the first-order pole's e, anchored at
// the centre (phic, nc) and at DC (n0); the second pass reweights by the residuals.
CubicFit SolveFitCubic(FitPoints& pts, double phic, double nc, double n0) {
  const int count = pts.count;
  double x1[kFitMaxPoints], x2[kFitMaxPoints], x3[kFitMaxPoints], y[kFitMaxPoints];
  for (int i = 0; i < count; ++i) {
    const double phi = pts.phi[i];
    // The two anchors eliminate c0 and c1, which leaves c2, c3 and e. The columns for c2 and c3
    // vanish at phi = phic, so no choice of them disturbs the centre.
    x1[i] = phi * (phi - phic);
    x2[i] = phi * (phi * phi - phic * phic);
    x3[i] = phi * (nc - pts.r[i]);
    y[i] = -(n0 + (phi / phic) * ((1.0 - phic) * nc - n0) - (1.0 - phi) * pts.r[i]);
  }
  CubicFit fit;
  double& e = fit.e;
  for (int pass = 0; pass < 3; ++pass) {
    double m[3][3] = {}, r[3] = {};
    for (int i = 0; i < count; ++i) {
      // Dividing by the target and the current first-order denominator turns the equation error
      // into a relative power error. As e is itself unknown, the passes repeat with the latest
      // value.
      const double om = pts.u[i] / ((e * pts.phi[i] + 1.0 - pts.phi[i]) * pts.r[i]);
      const double row[3] = {om * x1[i], om * x2[i], om * x3[i]};
      const double yi = om * y[i];
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) m[a][b] += row[a] * row[b];
        r[a] += row[a] * yi;
      }
    }
    // The ridge pulls e towards its start value, which settles it when the points hardly depend on
    // it.
    const double ridge = 1e-6 * (m[0][0] + m[1][1] + m[2][2]) + 0.001 * m[2][2];
    m[2][2] += ridge;
    r[2] += ridge * kFirstOrderStartE;
    const double det = Determinant3(m);
    double sol[3];
    for (int col = 0; col < 3; ++col) {
      double mc[3][3];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) mc[a][b] = b == col ? r[a] : m[a][b];
      // Cramer's rule: the column of the wanted unknown is replaced by the right-hand side.
      sol[col] = Determinant3(mc) / det;
    }
    fit.c2 = sol[0];
    fit.c3 = sol[1];
    // The residuals below must use the e that formed this pass's weights, not the one just solved.
    const double eWeighted = e;
    if (pass == 1) {
      double res[kFitMaxPoints];
      double d = 0.0;
      for (int i = 0; i < count; ++i) {
        res[i] = std::fabs(x1[i] * fit.c2 + x2[i] * fit.c3 + x3[i] * sol[2] - y[i]) /
                 ((eWeighted * pts.phi[i] + 1.0 - pts.phi[i]) * pts.r[i]);
        d = std::max(d, res[i]);
      }
      if (d > 0.0) {
        // The worst point keeps its weight and the others lose some, so a residual a quarter of
        // the largest halves the weight. This affects the third and last pass.
        for (int i = 0; i < count; ++i) pts.u[i] *= std::sqrt(res[i] / d + 1e-12);
      }
    }
    // These limits keep the pole coefficient p between about -0.82 and 0.82. A solution that is
    // not finite falls back to the start value.
    e = std::clamp(sol[2], 0.01, 100.0);
    if (!std::isfinite(sol[2])) e = kFirstOrderStartE;
  }
  return fit;
}

}  // namespace

FittedSectionPair FitSectionNumerator(const AnalogSection& section, double f0, double fs,
                                      const BiquadCoefficients* reference, double exponent) {
  const FitTargetContext ctx = OrientSection(section, reference, exponent);
  const AnalogSection& s = ctx.working;

  // 2. Impulse-invariant poles.
  const double w0 = 2.0 * kPi * f0 / fs;
  double pa1, pa2;
  // The pole frequency is capped at pi, the highest MatchPolePair accepts.
  MatchPolePair(std::min(kPi, std::sqrt(s.a0 / s.a2) * w0), s.a1 / (2.0 * std::sqrt(s.a0 * s.a2)),
                pa1, pa2);
  const DenominatorPower den{Sq(1.0 + pa1 + pa2), Sq(1.0 - pa1 + pa2), -4.0 * pa2};

  FitPoints pts;
  CollectFitPoints(ctx, den, f0, fs, pts);

  // 4. Anchors at the centre and at DC.
  const double wc = std::min(0.9 * kPi, w0);
  const double phic = PhiOf(wc);
  const double nc = FitTarget(ctx, wc / w0, phic) * den.At(phic);
  const double n0 = FitTarget(ctx, 0.0, 0.0) * den.a0;

  const CubicFit fit = SolveFitCubic(pts, phic, nc, n0);

  // 7. Back to coefficients.
  const double e = fit.e, c2 = fit.c2, c3 = fit.c3;
  const double se = std::sqrt(e);
  // Inverts e = ((1 - p) / (1 + p))^2; the start value of e gives p = 0.45 back.
  const double p = (1.0 - se) / (1.0 + se);
  const double qs = Sq(1.0 + p);
  const double cc0 = qs * n0;
  // Recovers c1 from the condition that the curve passes exactly through the centre anchor. The
  // factor qs accounts for the first-order denominator's power of (1 + p)^2 at DC.
  const double cc1 =
      qs * ((e * phic + 1.0 - phic) * nc - n0 - c2 * phic * phic - c3 * phic * phic * phic) / phic;
  return FactorFittedNumerator(cc0, cc1, qs * c2, qs * c3, pa1, pa2, p, ctx.swapped);
}

// Decides whether a fit may be used; it has to run before the coefficients reach the SVF
// conversion, which takes a root and divides.
bool AcceptFittedSection(const FittedSectionPair& pair, const AnalogSection& section, double w0) {
  if (!pair.valid) return false;
  const BiquadCoefficients& s = pair.section;
  const BiquadCoefficients& f = pair.firstOrder;
  if (!std::isfinite(s.b0 + s.b1 + s.b2 + s.a1 + s.a2 + f.b0 + f.b1 + f.a1)) return false;
  // The radius of the section's own impulse-invariant poles, whose a2 would be r squared. The test
  // matters for swapped sections, where the poles come from the fitted numerator.
  const double r = std::exp(-std::min(kPi, std::sqrt(section.a0 / section.a2) * w0) * section.a1 /
                            (2.0 * std::sqrt(section.a0 * section.a2)));
  // The second condition and a2 below 1 keep the poles inside the unit circle. The third keeps the
  // denominator at z = -1, a divisor in ConvertBiquadToSvf, away from zero.
  return r >= s.a2 && s.a2 + 1.0 > std::fabs(s.a1) && 1.0 - s.a1 + s.a2 > 1e-6 &&
         std::fabs(f.a1) <= 0.95;
}

FittedBandDesign FitBandDesign(const BandParams& band, const AnalogSection* sections, int n,
                               double gainDb, double fs) {
  FittedBandDesign out;
  const double f0 = band.frequencyHz;
  const double w0 = 2.0 * kPi * f0 / fs;
  const bool bell = band.type == kTypeBell;
  for (int i = 0; i < n; ++i) {
    const AnalogSection& sec = sections[i];
    if (sec.a2 == 0.0) {
      // First-order sections are matched directly and share their three places with the companions
      // of the fitted sections.
      if (out.firstOrderCount < 3) {
        out.firstOrderSections[out.firstOrderCount++] = MatchAnalogSection(sec, f0, fs);
      }
      continue;
    }
    if (out.fittedCount >= 2 || out.firstOrderCount >= 3) continue;
    const double m = f0 / (0.5 * fs);  // centre over fs / 2
    FittedSectionPair pair;
    // At fs = 48000 and f0 = 22800, m is 0.95 and the fit leans halfway towards the direct match.
    // From m = 1 on, the direct match is used alone, and it also stands when the leaning fit is
    // rejected.
    if (bell && m > kNearNyquist) {
      const BiquadCoefficients matched = MatchBellSection(f0, gainDb, band.q, fs);
      pair = {matched, kPassFirstOrder, 1};
      if (m < 1.0) {
        const FittedSectionPair fit =
            FitSectionNumerator(sec, f0, fs, &matched, (m - kNearNyquist) / kNearNyquistSpan);
        if (AcceptFittedSection(fit, sec, w0)) pair = fit;
      }
    } else {
      pair = FitSectionNumerator(sec, f0, fs, nullptr, 0.0);
      if (!AcceptFittedSection(pair, sec, w0)) {
        const BiquadCoefficients matched =
            bell ? MatchBellSection(f0, gainDb, band.q, fs) : MatchAnalogSection(sec, f0, fs);
        // The pass-through companion keeps the section counts the same whether or not a fit
        // succeeded, which BlendFittedDesigns relies on when it pairs two gains by index.
        pair = {matched, kPassFirstOrder, 1};
      }
    }
    out.fittedSections[out.fittedCount++] = pair.section;
    out.firstOrderSections[out.firstOrderCount++] = pair.firstOrder;
  }
  return out;
}

// Expects design.analog to hold the band's n sections already. Fitted sections come first, then
// the first-order ones multiplied in pairs.
void StoreFittedDesign(const FittedBandDesign& fitted, int n, FilterDesign& design) {
  int i = 0;
  for (int j = 0; j < fitted.fittedCount && i < kMaxSections; ++j) {
    design.biquad[i++] = fitted.fittedSections[j];
  }
  for (int j = 0; j < fitted.firstOrderCount && i < kMaxSections; j += 2) {
    const BiquadCoefficients& x = fitted.firstOrderSections[j];
    if (j + 1 < fitted.firstOrderCount) {
      const BiquadCoefficients& y = fitted.firstOrderSections[j + 1];
      design.biquad[i++] = {x.b0 * y.b0, x.b0 * y.b1 + y.b0 * x.b1, x.b1 * y.b1, x.a1 + y.a1,
                            x.a1 * y.a1};
    } else {
      design.biquad[i++] = x;
    }
  }
  for (int j = 0; j < i; ++j) design.svf[j] = ConvertBiquadToSvf(design.biquad[j]);
  // A Bell has one analog section but yields two biquads, a fitted one and its first-order
  // companion. The surplus analog entry becomes a unit section, so products over sectionCount stay
  // right.
  for (int j = std::max(0, n); j < i; ++j) design.analog[j] = AnalogSection{};
  design.sectionCount = i;
}

}  // namespace kestin
