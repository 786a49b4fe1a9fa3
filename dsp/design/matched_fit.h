#pragma once
// Matched digital fit of analog prototypes. Pure functions apart from the process-wide grid
// cache, which is lock-free and allocation-free. Any thread, at the same time; no allocation.
#include <atomic>
#include <cstdint>

#include "dsp/design/filter_design.h"

namespace kestin {

inline constexpr int kFitGridPoints = 16;
inline constexpr int kFitGridSlots = 8;
inline constexpr int kFitMaxRows = 26;

// Fit frequencies of one sample rate: a log grid from 20 Hz to min(fs / 2, 20 kHz).
struct FitGrid {
  double sampleRate = 0.0;
  int32_t count = 0;
  double frequencyHz[kFitGridPoints] = {};
  double phi[kFitGridPoints] = {};
};

inline constexpr int32_t kGridSlotFree = 0;
inline constexpr int32_t kGridSlotFilling = 1;
inline constexpr int32_t kGridSlotReady = 2;

// Slots are claimed by compare-and-swap and published by a release store; never released.
struct FitGridCache {
  std::atomic<int32_t> state[kFitGridSlots] = {};
  FitGrid grid[kFitGridSlots];
};

// The one cache every design in the process shares (constant-initialised at load).
FitGridCache& ProcessFitGridCache();

struct FittedSectionPair {
  BiquadCoefficients section;     // the second-order part
  BiquadCoefficients firstOrder;  // b2 = a2 = 0
  uint8_t valid = 0;
};

struct FittedBandDesign {
  int32_t fittedCount = 0;
  int32_t firstOrderCount = 0;
  BiquadCoefficients fittedSections[2];
  BiquadCoefficients firstOrderSections[3];
};

// Rows of a two-coefficient fit: factor of u, factor of v, right-hand side; p0 passes through.
struct FitRows {
  double u[kFitMaxRows] = {};
  double v[kFitMaxRows] = {};
  double rhs[kFitMaxRows] = {};
  double p0 = 0.0;
  int32_t count = 0;
};

// --- numeric tools shared with the section matchers ---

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

// --- band fit ---

void FillFitGrid(FitGrid& grid, double fs);
// The cached grid for fs, or scratch filled privately when no slot is free.
const FitGrid& FindFitGrid(FitGridCache& cache, double fs, FitGrid& scratch);

// What FitTarget needs besides the frequency: the working (possibly swapped) section, the
// section as passed, and an optional reference biquad with its blend exponent.
struct FitTargetContext {
  AnalogSection working;
  AnalogSection original;
  const BiquadCoefficients* reference = nullptr;
  double exponent = 0.0;
  bool swapped = false;
};
double FitTarget(const FitTargetContext& context, double w, double phi);

FittedSectionPair FitSectionNumerator(const AnalogSection& section, double f0, double fs,
                                      const BiquadCoefficients* reference, double exponent);
FittedSectionPair FactorFittedNumerator(double c0, double c1, double c2, double c3, double pa1,
                                        double pa2, double p, bool swapped);
bool AcceptFittedSection(const FittedSectionPair& pair, const AnalogSection& section, double w0);

// --- fixed points of one sample rate ---

inline constexpr int kAccuracyPoints = 24;
inline constexpr int kAgreementPoints = 48;
inline constexpr int kBlendCheckPoints = 32;
inline constexpr int kBellGridPoints = 16;

// Frequencies that depend on the sample rate alone: the selection's check points and the Bell
// match's base grid. Computed once per rate so that a redesign costs no sin or pow for them.
struct DesignPoints {
  double sampleRate = 0.0;
  double accuracyHz[kAccuracyPoints] = {};  // 1 kHz up to min(0.4999 fs, 20 kHz)
  double accuracyPhi[kAccuracyPoints] = {};
  double agreementPhi[kAgreementPoints] = {};  // 20 Hz up to min(0.4999 fs, 20 kHz)
  double blendPhi[kBlendCheckPoints] = {};     // 20 Hz up to min(fs / 2, 20 kHz)
  // From wtop / 64 to wtop (radians, wtop = min(pi, 2 pi 20 kHz / fs)): the Bell grid of any
  // band whose centre lies at or above wtop / 8.
  double bellW[kBellGridPoints] = {};
  double bellPhi[kBellGridPoints] = {};
};

// Claimed and published like FitGridCache.
struct DesignPointCache {
  std::atomic<int32_t> state[kFitGridSlots] = {};
  DesignPoints points[kFitGridSlots];
};

// The one point cache every design in the process shares (constant-initialised at load).
DesignPointCache& ProcessDesignPointCache();

void FillDesignPoints(DesignPoints& points, double fs);
// The cached points for fs, or scratch filled privately when no slot is free (or fs is not a
// usable rate).
const DesignPoints& FindDesignPoints(DesignPointCache& cache, double fs, DesignPoints& scratch);

FittedBandDesign FitBandDesign(const BandParams& band, const AnalogSection* sections, int n,
                               double gainDb, double fs);
// Writes the sections as biquads and SVF sections, pads analog from n, sets sectionCount.
void StoreFittedDesign(const FittedBandDesign& fitted, int n, FilterDesign& design);

}  // namespace kestin
