/*
 * Supplies the arithmetic under the section matchers and fits: placing poles, turning a power
 * curve in phi back into coefficients, and solving small root, minimax and least-squares problems.
 * The functions keep no state between calls and can be used in any order. Degenerate input is
 * mostly met by clamping or by keeping the last usable value, so callers still have to judge
 * whether a result is acceptable.
 */
#include "dsp/design/fit_numerics.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/design_math.h"

namespace kestin {

using design_math::kPi;

// Each analog pole s becomes exp(s) at the sample rate. Up to zeta = 1 the pair is complex, with
// radius exp(-zeta wn); above it the poles are two real exponentials whose negated sum is a1.
// Their product is a2 in both cases.
void MatchPolePair(double wn, double zeta, double& a1, double& a2) {
  if (zeta <= 1.0) {
    a1 = -2.0 * std::exp(-zeta * wn) * std::cos(wn * std::sqrt(1.0 - zeta * zeta));
  } else {
    const double r = std::sqrt(zeta * zeta - 1.0);
    a1 = -(std::exp((-zeta - r) * wn) + std::exp((r - zeta) * wn));
  }
  a2 = std::exp(-2.0 * zeta * wn);
}

// The roots of P0 and P1 are the gains at DC and fs / 2, which give b0 + b2 = w and b1. Since b0
// b2 = -P2 / 4, b0 is the larger root of a quadratic. For (4, 0, 0), w = 1 and the numerator is 1,
// 1, 0.
void PhiToNumerator(double p0, double p1, double p2, double& b0, double& b1, double& b2) {
  const double r0 = std::sqrt(std::max(0.0, p0));
  const double r1 = std::sqrt(std::max(0.0, p1));
  const double w = 0.5 * (r0 + r1);
  b0 = 0.5 * (w + std::sqrt(std::max(0.0, w * w + p2)));
  b1 = 0.5 * (r0 - r1);
  // b0 = 0 only for the all-zero power; its limit is the zero numerator.
  b2 = b0 != 0.0 ? -p2 / (4.0 * b0) : 0.0;
}

double MinPhiPolynomial(double p0, double p1, double p2) {
  double m = std::min(p0, p1);
  const double curvature = -4.0 * p2;
  // The minimum can lie inside the interval only if the parabola opens upwards. For (1, 1, -1) the
  // curvature is 4, v is 0.5 and the minimum is 0.
  if (curvature > 0.0) {
    const double v = std::clamp(-(p1 - p0 + 4.0 * p2) / (2.0 * curvature), 0.0, 1.0);
    m = std::min(m, p0 * (1.0 - v) + p1 * v + 4.0 * p2 * v * (1.0 - v));
  }
  return m;
}

// c3 must not be zero, since the cubic is first divided by it.
double SolveCubicRoot(double c0, double c1, double c2, double c3) {
  const double a = c2 / c3, b = c1 / c3, c = c0 / c3;
  const double qc = (a * a - 3.0 * b) / 9.0;
  const double r = (2.0 * a * a * a - 9.0 * a * b + 27.0 * c) / 54.0;
  const double qc3 = qc * qc * qc;
  double x;
  if (qc3 > r * r) {
    const double theta = std::acos(std::clamp(r / std::sqrt(qc3), -1.0, 1.0));
    const double sq = std::sqrt(qc);
    double bestScore = 0.0;
    x = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double xi = -2.0 * sq * std::cos(theta / 3.0 + i * (2.0 * kPi / 3.0)) - a / 3.0;
      const double inv = 1.0 / xi;
      // The lowest score wins. Roots 2, 0.5 and -4 score -0.5, 1e200 and 0.25, so 2 is taken;
      // without it, -4 would be. Roots from 0 to 1 are the last resort.
      const double score = inv < 1.0 ? -inv : 1e200;
      if (i == 0 || score < bestScore) {
        bestScore = score;
        x = xi;
      }
    }
  } else {
    const double big = std::cbrt(std::fabs(r) + std::sqrt(r * r - qc3));
    // Giving aa the sign opposite to r adds magnitudes under the cube root and avoids
    // cancellation.
    const double aa = r >= 0.0 ? -big : big;
    const double bb = aa != 0.0 ? qc / aa : 0.0;
    x = aa + bb - a / 3.0;
  }
  // Two Newton steps on the undivided cubic remove rounding error left by the closed form.
  for (int i = 0; i < 2; ++i) {
    const double f = c0 + x * (c1 + x * (c2 + x * c3));
    const double df = c1 + x * (2.0 * c2 + x * 3.0 * c3);
    if (df != 0.0) x -= f / df;
  }
  return x;
}

namespace {

struct LineEval {
  double f;
  double slope;
};

// The first line reaching the largest |d x + c|. The maximum is found without a branch per
// line (its comparisons mispredict), then the first line that attains it gives the slope.
LineEval EvaluateLines(const double* c, const double* d, int count, double x) {
  // Four running maxima break the chain of dependent comparisons; the largest of them is the
  // same value (|v| is never -0, and a NaN line is skipped by every one of them).
  double m[4] = {-1.0, -1.0, -1.0, -1.0};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    for (int j = 0; j < 4; ++j) {
      const double a = std::fabs(d[i + j] * x + c[i + j]);
      m[j] = a > m[j] ? a : m[j];
    }
  }
  for (; i < count; ++i) {
    const double a = std::fabs(d[i] * x + c[i]);
    m[0] = a > m[0] ? a : m[0];
  }
  const double m01 = m[1] > m[0] ? m[1] : m[0], m23 = m[3] > m[2] ? m[3] : m[2];
  const double f = m23 > m01 ? m23 : m01;
  LineEval e{f, 0.0};
  for (i = 0; i < count; ++i) {
    const double v = d[i] * x + c[i];
    if (std::fabs(v) == f) {
      e.slope = v > 0.0 ? d[i] : (v < 0.0 ? -d[i] : 0.0);
      break;
    }
  }
  return e;
}

}  // namespace

// The largest of several |d x + c| is convex in x, so walking downhill until the slope changes
// sign brackets the minimum. Without lines, or with all slopes zero, x0 is returned.
double MinimaxLineSearch(const double* c, const double* d, int count, double x0) {
  if (count <= 0) return x0;
  double maxD = 0.0;
  for (int i = 0; i < count; ++i) maxD = std::max(maxD, std::fabs(d[i]));
  if (!(maxD > 0.0)) return x0;

  const LineEval e0 = EvaluateLines(c, d, count, x0);
  const bool startPositive = e0.slope > 0.0;
  const double dir = startPositive ? -1.0 : 1.0;
  // The first step changes no line by more than about 0.01; doubling it then reaches distant
  // minima quickly.
  double h = 0.01 / maxD;
  double xPrev = x0, xNew = x0;
  LineEval ePrev = e0, eNew = e0;
  for (int step = 0; step < 60; ++step) {
    ePrev = eNew;
    xPrev = xNew;
    xNew = xPrev + dir * h;
    eNew = EvaluateLines(c, d, count, xNew);
    h *= 2.0;
    if ((eNew.slope > 0.0) != startPositive) break;
  }
  double xL, xR;
  LineEval eL, eR;
  if (xNew < xPrev) {
    xL = xNew, eL = eNew, xR = xPrev, eR = ePrev;
  } else {
    xL = xPrev, eL = ePrev, xR = xNew, eR = eNew;
  }
  double best = eL.f < eR.f ? xL : xR;
  double bestF = std::min(eL.f, eR.f);
  for (int it = 0; it < 20 && eR.slope > eL.slope; ++it) {
    // The active lines at both ends cross here. With lines x and x - 2 and ends 0 and 2, the
    // slopes are -1 and 1 and the crossing is x = 1, the optimum.
    const double x = (xL * eL.slope - xR * eR.slope + eR.f - eL.f) / (eL.slope - eR.slope);
    const LineEval e = EvaluateLines(c, d, count, x);
    if (e.f < bestF) {
      bestF = e.f;
      best = x;
    }
    // The end's line is a lower bound of the convex maximum, so a value that meets it cannot be
    // improved.
    if (e.f <= eL.f + eL.slope * (x - xL) + (e.f + 1.0) * 1e-12 || e.slope == 0.0) break;
    if (e.slope > 0.0) {
      xR = x, eR = e;
    } else {
      xL = x, eL = e;
    }
  }
  return best;
}

void FitTwoCoefficients(const FitRows& rows, int reweightedRows, double& p0, double& u, double& v) {
  const int n = std::min<int>(rows.count, kFitMaxRows);
  const int nw = std::clamp(reweightedRows, 0, n);
  double weight[kFitMaxRows];
  for (int i = 0; i < n; ++i) weight[i] = 1.0;
  double su = 0.0, sv = 0.0;
  for (int pass = 0; pass < 3; ++pass) {
    if (pass > 0) {
      double mean = 0.0;
      for (int i = 0; i < nw; ++i) {
        const double r = rows.u[i] * su + rows.v[i] * sv - rows.rhs[i];
        // Multiplying by the residual shifts weight to the worst rows pass by pass. The small
        // constant keeps a row that fits exactly from dropping out for good.
        weight[i] *= std::fabs(r) + 1e-12;
        mean += weight[i];
      }
      mean = nw > 0 ? mean / nw : 1.0;
      if (mean > 0.0 && std::isfinite(mean)) {
        // Bringing the mean back to 1 keeps the balance with the rows whose weight is fixed.
        for (int i = 0; i < nw; ++i) weight[i] /= mean;
      }
    }
    double uu = 0.0, uv = 0.0, vv = 0.0, ur = 0.0, vr = 0.0;
    for (int i = 0; i < n; ++i) {
      const double w = weight[i];
      uu += w * rows.u[i] * rows.u[i];
      uv += w * rows.u[i] * rows.v[i];
      vv += w * rows.v[i] * rows.v[i];
      ur += w * rows.u[i] * rows.rhs[i];
      vr += w * rows.v[i] * rows.rhs[i];
    }
    const double det = uu * vv - uv * uv;
    // A degenerate system keeps the previous solution.
    if (det != 0.0 && std::isfinite(det)) {
      su = (ur * vv - uv * vr) / det;
      sv = (uu * vr - uv * ur) / det;
    }
  }
  p0 = rows.p0;
  u = su;
  v = sv;
}

}  // namespace kestin
