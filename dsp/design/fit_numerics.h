#pragma once
// Numeric tools of the digital fits and section matchers: pole matching, the phi form of a
// section's power, a cubic root, a minimax line search and a reweighted two-coefficient fit.
// Pure functions, any thread at the same time; no allocation.
#include <cstdint>

#include "dsp/design/filter_design.h"

namespace kestin {

inline constexpr int kFitMaxRows = 26;

// Rows of a two-coefficient fit: factor of u, factor of v, right-hand side; p0 passes through.
struct FitRows {
  double u[kFitMaxRows] = {};
  double v[kFitMaxRows] = {};
  double rhs[kFitMaxRows] = {};
  double p0 = 0.0;
  int32_t count = 0;
};

// Impulse-invariant denominator of a pole pair (wn in radians per sample, at most pi).
void MatchPolePair(double wn, double zeta, double& a1, double& a2);

// Real numerator whose power on the unit circle has the phi form (P0, P1, P2).
void PhiToNumerator(double p0, double p1, double p2, double& b0, double& b1, double& b2);

// Minimum of P(phi) = P0 (1 - phi) + P1 phi + 4 P2 phi (1 - phi) over [0, 1].
double MinPhiPolynomial(double p0, double p1, double p2);

// |H|^2 of a biquad at phi = sin^2(w / 2). Inline: the selection checks call it hundreds of
// times per design.
inline double BiquadPowerAtPhi(const BiquadCoefficients& c, double phi) {
  const double q = phi * (1.0 - phi);
  const double sn = c.b0 - c.b1 + c.b2, sp = c.b0 + c.b1 + c.b2;
  const double dn = 1.0 - c.a1 + c.a2, dp = 1.0 + c.a1 + c.a2;
  const double num = sn * sn * phi + sp * sp * (1.0 - phi) - 16.0 * c.b0 * c.b2 * q;
  const double den = dn * dn * phi + dp * dp * (1.0 - phi) - 16.0 * c.a2 * q;
  return num / den;
}

// One real root of c0 + c1 x + c2 x^2 + c3 x^3 (a root above 1 preferred, then a negative one).
double SolveCubicRoot(double c0, double c1, double c2, double c3);

// The x minimising max |d[i] x + c[i]|, by bracketing and cutting-plane refinement.
double MinimaxLineSearch(const double* c, const double* d, int count, double x0);

// Lawson-reweighted least squares in (u, v); only the first reweightedRows rows are
// reweighted, the rest keep weight 1.
void FitTwoCoefficients(const FitRows& rows, int reweightedRows, double& p0, double& u, double& v);

}  // namespace kestin
