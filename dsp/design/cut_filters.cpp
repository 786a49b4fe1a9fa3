#include "dsp/design/cut_filters.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/analog_prototypes.h"
#include "dsp/design/design_math.h"
#include "dsp/design/fit_numerics.h"
#include "dsp/design/matched_fit.h"
#include "dsp/design/rate_points.h"

namespace kestin {
namespace {

using design_math::AnalogPower;
using design_math::kAudioTopRadiansPerSecond;
using design_math::kPi;
using design_math::PhiOf;
using design_math::Sq;

constexpr int kMatchMaxPoints = 22;

struct PhiForm {
  double p0, p1, p2;
  double At(double phi) const { return p0 * (1.0 - phi) + p1 * phi + 4.0 * p2 * phi * (1.0 - phi); }
};

PhiForm DenominatorPhiForm(double pa1, double pa2) {
  return {Sq(1.0 + pa1 + pa2), Sq(1.0 - pa1 + pa2), -4.0 * pa2};
}

struct Grid {
  double w[kMatchMaxPoints];
  int count = 0;
};

// Three points around a polynomial's natural frequency, where the response bends fastest.
void AddGridPointsNear(Grid& grid, double x0, double x1, double x2, double w0, double t,
                       double wmax) {
  if (!(x0 > 0.0 && x1 > 0.0)) return;
  const bool second = x2 != 0.0;
  const double v = second ? std::sqrt(x0 / x2) : x0 / x1;
  const double q = second ? std::sqrt(x0 * x2) / x1 : 0.5;
  const double spread = std::pow(2.0, 0.5 / std::max(0.5, q));
  const double pts[3] = {v * w0 / spread, v * w0, v * w0 * spread};
  for (double w : pts) {
    if (w > t && w < wmax && grid.count < kMatchMaxPoints) grid.w[grid.count++] = w;
  }
}

// Least-squares start, then minimax in P2 along the line that keeps the centre exact.
PhiForm FitNumeratorCentred(const PhiForm& den, double tc, double phic, const FitRows& rows) {
  const double e = (tc * den.At(phic) - (1.0 - phic) * rows.p0) / phic;
  const double l = -4.0 * (1.0 - phic);
  double c[kFitMaxRows], d[kFitMaxRows];
  double sdc = 0.0, sdd = 0.0;
  for (int i = 0; i < rows.count; ++i) {
    d[i] = rows.u[i] * l + rows.v[i];
    c[i] = rows.u[i] * e - rows.rhs[i];
    sdc += d[i] * c[i];
    sdd += d[i] * d[i];
  }
  const double start = sdd > 0.0 ? -sdc / sdd : 0.0;
  const double p2 = MinimaxLineSearch(c, d, rows.count, start);
  return {rows.p0, e + l * p2, p2};
}

void AddNumeratorRow(FitRows& rows, double phi, double e, double p0) {
  const int i = rows.count++;
  rows.u[i] = phi * e;
  rows.v[i] = 4.0 * phi * (1.0 - phi) * e;
  rows.rhs[i] = 1.0 - (1.0 - phi) * p0 * e;
}

// The grid points of the Bell fit, in the order the rows take them.
void FillBellGrid(BellGridMemo& grid, double w0, double q, double wtop,
                  const DesignPoints& points) {
  grid.w0 = w0;
  grid.q = q;
  grid.wtop = wtop;
  grid.count = 0;
  const double wm = std::min(kPi, w0);
  const double t0 = std::min(wtop / 64.0, wm / 8.0);
  auto addAt = [&](double w, double phi) {
    if (grid.count >= kFitMaxRows) return;
    grid.w[grid.count] = w;
    grid.phi[grid.count] = phi;
    ++grid.count;
  };
  auto add = [&](double w) { addAt(w, PhiOf(w)); };
  if (t0 == wtop / 64.0) {
    // The grid then depends on the sample rate alone.
    for (int k = 0; k < kBellGridPoints; ++k) addAt(points.bellW[k], points.bellPhi[k]);
  } else {
    // The ends need no pow: x^0 is 1 and x^1 is x exactly.
    const double span = wtop / t0;
    for (int k = 0; k < 16; ++k) {
      const double g = k == 0 ? 1.0 : (k == 15 ? span : std::pow(span, k / 15.0));
      add(std::min(wtop, t0 * g));
    }
  }
  if (!(grid.spreadQ == q)) {
    grid.spreadQ = q;
    grid.spread = std::pow(2.0, 0.5 / q);
  }
  const double h = grid.spread;
  double hj = 1.0;
  for (int j = 1; j <= 4; ++j) {
    hj *= h;
    if (wm * hj < wtop) add(wm * hj);
    if (wm / hj < wtop && wm / hj > t0) add(wm / hj);
  }
  grid.phim = PhiOf(wm);
}

PhiForm FitBellNumerator(const PhiForm& den, double w0, double a, double q, double wtop,
                         const BellGridMemo& grid) {
  const AnalogSection target{1.0, a / q, 1.0, 1.0, 1.0 / (a * q), 1.0};
  auto power = [&](double w) { return AnalogPower(target, w / w0); };
  FitRows rows;
  rows.p0 = den.p0;
  const double wm = std::min(kPi, w0);
  auto addAt = [&](double w, double phi) {
    if (rows.count >= kFitMaxRows) return;
    AddNumeratorRow(rows, phi, 1.0 / (power(w) * den.At(phi)), rows.p0);
  };
  auto add = [&](double w) { addAt(w, PhiOf(w)); };
  for (int i = 0; i < grid.count; ++i) addAt(grid.w[i], grid.phi[i]);
  const PhiForm centred = FitNumeratorCentred(den, power(wm), grid.phim, rows);

  const double tb = std::clamp((w0 / kPi - 1.0) / 0.15, 0.0, 1.0);
  if (tb == 0.0) return centred;

  // Above Nyquist: lean toward a free fit that also covers the band's top.
  const int earlier = rows.count;
  const double wa = 0.5 * (wtop + kPi);
  if (wa > wtop) add(wa);
  if (kPi > wtop) add(kPi);
  double p0, p1f, p2f;
  FitTwoCoefficients(rows, earlier, p0, p1f, p2f);
  const double d1 = p1f - centred.p1, d2 = p2f - centred.p2;
  double sgr = 0.0, sgg = 0.0;
  for (int i = 0; i < earlier; ++i) {
    const double r0 = rows.u[i] * centred.p1 + rows.v[i] * centred.p2 - rows.rhs[i];
    const double g = rows.u[i] * d1 + rows.v[i] * d2;
    sgr += g * r0;
    sgg += g * g;
  }
  const double s = sgg > 0.0 ? std::clamp(-sgr / sgg, 0.0, 1.0) : 0.0;
  return {centred.p0, centred.p1 + s * tb * d1, centred.p2 + s * tb * d2};
}

// What every case of MatchSection works from: the section, its numerator normalised to unit DC
// gain, the centre and the grid of match frequencies (radians per sample).
struct SectionMatch {
  AnalogSection s;
  AnalogSection n;      // numerator divided by c
  double c = 1.0;       // |DC gain|, or 1 for a section without DC
  bool dcLess = false;  // the section passes no DC
  double w0 = 0.0;      // 2 pi f0 / fs
  double wc = 0.0;      // the centre, at most 0.9 pi
  double phic = 0.0;    // phi of the centre
  double tc = 0.0;      // target power at the centre
  Grid grid;

  double Target(double w) const { return AnalogPower(n, w / w0); }
};

SectionMatch PrepareSectionMatch(const AnalogSection& section, double f0, double fs) {
  SectionMatch m;
  m.s = section;
  const AnalogSection& s = m.s;
  m.w0 = 2.0 * kPi * f0 / fs;
  const double wmax = std::min(kPi, kAudioTopRadiansPerSecond / fs);
  m.wc = std::min(0.9 * kPi, m.w0);
  m.phic = PhiOf(m.wc);

  const double dc = s.b0 / s.a0;
  m.dcLess = !(dc * dc > 0.0);
  m.c = m.dcLess ? 1.0 : std::fabs(dc);
  m.n = s;
  m.n.b0 /= m.c;
  m.n.b1 /= m.c;
  m.n.b2 /= m.c;

  const double t = std::min(wmax / 64.0, m.wc / 8.0);
  const double x = std::pow(wmax / t, 1.0 / 15.0);
  double wk = t;
  for (int k = 0; k < 16; ++k, wk *= x) m.grid.w[m.grid.count++] = std::min(wmax, wk);
  AddGridPointsNear(m.grid, s.a0, s.a1, s.a2, m.w0, t, wmax);
  AddGridPointsNear(m.grid, s.b0, s.b1, s.b2, m.w0, t, wmax);
  m.tc = m.Target(m.wc);
  return m;
}

// Notch: a double zero on the unit circle at the notch frequency, over a denominator refitted
// away from the notch.
BiquadCoefficients MatchNotchSection(const SectionMatch& m, const PhiForm& den) {
  const AnalogSection& s = m.s;
  const double wz = std::min(2.0 * kPi, std::sqrt(s.a0 / s.a2) * m.w0);
  double cz = PhiOf(wz);
  if (wz > kPi) cz = 2.0 - cz;
  const PhiForm num{den.p0, den.p0 * Sq(1.0 - cz) / (cz * cz), -den.p0 / (4.0 * cz * cz)};
  PhiForm use = den;
  if (wz > 0.01) {
    FitRows rows;
    rows.p0 = den.p0;
    for (int i = 0; i < m.grid.count && rows.count < kFitMaxRows; ++i) {
      const double w = m.grid.w[i];
      const double f = std::min(1.0, Sq(std::fabs(std::log(w / wz)) / 0.05));
      if (f < 1e-12) continue;
      const double phi = PhiOf(w);
      const double e = f * m.Target(w) / num.At(phi);
      if (!std::isfinite(e)) continue;
      const int r = rows.count++;
      rows.u[r] = phi * e;
      rows.v[r] = 4.0 * phi * (1.0 - phi) * e;
      rows.rhs[r] = f - (1.0 - phi) * den.p0 * e;
    }
    double a0f, a1f, a2f;
    FitTwoCoefficients(rows, rows.count, a0f, a1f, a2f);
    const double tpi = m.Target(kPi);
    // With the notch at Nyquist both P1 and T(pi) vanish; no bound applies then.
    if (tpi > 0.0) {
      const double bound = num.p1 / (2.0 * tpi);
      if (std::isfinite(bound)) a1f = std::max(a1f, bound);
    }
    if (std::isfinite(a1f) && std::isfinite(a2f) && MinPhiPolynomial(a0f, a1f, a2f) > 0.0) {
      use = {a0f, a1f, a2f};
    }
  }
  double nb0, nb1, nb2, d0, d1, d2;
  if (wz <= kPi) {
    // The exact factor b (1 - 2 cos(wz) z^-1 + z^-2) of the numerator's phi form: its zeros
    // stay on the circle, where the square root in the general factorisation can leave
    // them 1e-8 off and the notch only 60 to 100 dB deep.
    nb0 = nb2 = std::sqrt(num.p0) / (4.0 * cz);
    nb1 = -2.0 * (1.0 - 2.0 * cz) * nb0;
  } else {
    PhiToNumerator(num.p0, num.p1, num.p2, nb0, nb1, nb2);
  }
  PhiToNumerator(use.p0, use.p1, use.p2, d0, d1, d2);
  return {nb0 / d0, nb1 / d0, nb2 / d0, d1 / d0, d2 / d0};
}

// Any other second-order section: the numerator fitted with the centre exact, then its
// Nyquist value and zero radius bounded.
BiquadCoefficients MatchGeneralSection(const SectionMatch& m, const PhiForm& den, double pa1,
                                       double pa2) {
  const AnalogSection& s = m.s;
  FitRows rows;
  rows.p0 = m.dcLess ? 0.0 : den.p0;
  for (int i = 0; i < m.grid.count; ++i) {
    const double w = m.grid.w[i];
    const double phi = PhiOf(w);
    AddNumeratorRow(rows, phi, 1.0 / (m.Target(w) * den.At(phi)), rows.p0);
  }
  PhiForm num = FitNumeratorCentred(den, m.tc, m.phic, rows);

  // Bound the Nyquist value and the zero radius; both moves keep the centre exact.
  double k = 1.0;
  if (s.b0 > 0.0 && s.b1 > 0.0 && s.b2 > 0.0) {
    k = std::exp(-(s.b1 / (2.0 * std::sqrt(s.b0 * s.b2))) *
                 std::min(kPi, std::sqrt(s.b0 / s.b2) * m.w0));
  }
  const double eb = Sq(std::max(1e-12, (1.0 - k) / (1.0 + k)));
  const double nreq = m.Target(kPi) * den.p1;
  const double phic = m.phic;
  for (int it = 0; it < 21; ++it) {
    const bool last = it == 20;
    bool changed = false;
    const double p1 = std::clamp(num.p1, 0.5 * nreq, 2.0 * nreq);
    if (p1 != num.p1) {
      if (!last) num.p2 -= (p1 - num.p1) / (4.0 * (1.0 - phic));
      num.p1 = p1;
      changed = true;
    }
    const double w = 0.5 * (std::sqrt(num.p0) + std::sqrt(num.p1));
    const double p2 = std::clamp(num.p2, -(1.0 - eb) * w * w, (1.0 / eb - 1.0) * w * w);
    if (p2 != num.p2) {
      if (!last) num.p1 -= 4.0 * (1.0 - phic) * (p2 - num.p2);
      num.p2 = p2;
      changed = true;
    }
    if (!changed) break;
  }
  double b0, b1, b2;
  PhiToNumerator(num.p0, num.p1, num.p2, b0, b1, b2);
  return {b0 * m.c, b1 * m.c, b2 * m.c, pa1, pa2};
}

double FirstOrderPole(double u) {
  return (1.0 - std::sqrt(u)) / (1.0 + std::sqrt(u));
}

// First order: the pole fitted through u, the Nyquist value of its normalised power; with DC
// (a shelf or low-pass part) or without (a high-pass part).
BiquadCoefficients MatchFirstOrderSection(const SectionMatch& m) {
  const AnalogSection& s = m.s;
  const double tc = m.tc, phic = m.phic;
  double cl[kMatchMaxPoints], dl[kMatchMaxPoints], ti[kMatchMaxPoints], ph[kMatchMaxPoints];
  for (int i = 0; i < m.grid.count; ++i) {
    ph[i] = PhiOf(m.grid.w[i]);
    ti[i] = m.Target(m.grid.w[i]);
  }
  if (!m.dcLess) {
    const double v = (tc - 1.0) * (1.0 - phic) / phic;
    const double fn = kPi / m.w0, g = m.wc / m.w0;
    double u = (s.a1 * s.a1 * fn * fn + s.a0 * s.a0) * ((1.0 - phic) / phic) * g * g /
               ((fn * fn - g * g) * s.a0 * s.a0);
    const double lo = std::max(1e-12, -v / tc);
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < m.grid.count; ++i) {
        const double wt = 1.0 / ((u * ph[i] + 1.0 - ph[i]) * ti[i]);
        dl[i] = wt * ph[i] * (tc - ti[i]);
        cl[i] = wt * (ph[i] * v + (1.0 - ph[i]) - (1.0 - ph[i]) * ti[i]);
      }
      // Below lo the numerator is not realisable; that bound wins when the two cross (a very
      // low pole, as of a steep low shelf at the bottom of the range).
      u = std::max(lo, std::min(MinimaxLineSearch(cl, dl, m.grid.count, u), 1e12));
    }
    const double a1 = FirstOrderPole(u);
    const double r = std::sqrt(std::max(0.0, u * tc + v));
    const double c = m.c;
    return {c * (1.0 + a1) * (1.0 + r) / 2.0, c * (1.0 + a1) * (1.0 - r) / 2.0, 0.0, a1, 0.0};
  }
  const double cp = std::exp(-std::min(kPi, (s.a0 / s.a1) * m.w0));
  double u = Sq((1.0 + cp) / (1.0 - cp));
  const double fh = (1.0 - phic) * tc / phic;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < m.grid.count; ++i) {
      const double wt = 1.0 / ((u * ph[i] + 1.0 - ph[i]) * ti[i]);
      dl[i] = wt * ph[i] * (tc - ti[i]);
      cl[i] = wt * (ph[i] * fh - (1.0 - ph[i]) * ti[i]);
    }
    u = std::clamp(MinimaxLineSearch(cl, dl, m.grid.count, u), 1e-12, 1e12);
  }
  const double a1 = FirstOrderPole(u);
  const double b = std::sqrt((1.0 - phic + u * phic) * tc / phic) * (1.0 + a1) / 2.0;
  return {b, -b, 0.0, a1, 0.0};
}

BiquadCoefficients MatchSection(const AnalogSection& section, double f0, double fs,
                                bool mayInvert) {
  const SectionMatch m = PrepareSectionMatch(section, f0, fs);
  const AnalogSection& s = m.s;
  if (s.a2 == 0.0) return MatchFirstOrderSection(m);

  // A section whose zeros sit below its poles in frequency is matched through its inverse.
  if (mayInvert && s.b0 > 0.0 && s.b1 > 0.0 && s.b2 > 0.0 && s.a0 * s.b2 > s.a2 * s.b0) {
    const BiquadCoefficients inv =
        MatchSection({s.a0, s.a1, s.a2, s.b0, s.b1, s.b2}, f0, fs, false);
    return {1.0 / inv.b0, inv.a1 / inv.b0, inv.a2 / inv.b0, inv.b1 / inv.b0, inv.b2 / inv.b0};
  }
  double pa1, pa2;
  MatchPolePair(std::min(kPi, std::sqrt(s.a0 / s.a2) * m.w0), s.a1 / (2.0 * std::sqrt(s.a0 * s.a2)),
                pa1, pa2);
  const PhiForm den = DenominatorPhiForm(pa1, pa2);

  if (m.dcLess && s.b1 == 0.0) {
    // High-pass: a double zero at DC, the gain exact at the centre.
    const double b = std::sqrt(m.tc * den.At(m.phic)) / (4.0 * m.phic);
    return {b, -2.0 * b, b, pa1, pa2};
  }
  if (s.b1 == 0.0 && s.b0 == s.a0 && s.b2 == s.a2) return MatchNotchSection(m, den);
  return MatchGeneralSection(m, den, pa1, pa2);
}

}  // namespace

BiquadCoefficients MatchAnalogSection(const AnalogSection& section, double f0, double fs) {
  return MatchSection(section, f0, fs, true);
}

static BiquadCoefficients MatchBellSectionOnce(double f0, double gainDb, double q, double fs,
                                               BellGridMemo& grid) {
  const double gainKey = std::fabs(gainDb);
  if (!(grid.absGainDb == gainKey)) {
    grid.absGainDb = gainKey;
    grid.a = std::pow(10.0, gainKey / 40.0);
  }
  const double a = grid.a;
  const double w0 = 2.0 * kPi * f0 / fs;
  double pa1, pa2;
  MatchPolePair(std::min(kPi, w0), 1.0 / (2.0 * q * a), pa1, pa2);
  const PhiForm den = DenominatorPhiForm(pa1, pa2);
  const double wtop = std::min(kPi, kAudioTopRadiansPerSecond / fs);
  if (!(grid.w0 == w0 && grid.q == q && grid.wtop == wtop)) {
    DesignPoints scratch;
    const DesignPoints& points = FindDesignPoints(ProcessDesignPointCache(), fs, scratch);
    FillBellGrid(grid, w0, q, wtop, points);
  }
  const PhiForm num = FitBellNumerator(den, w0, a, q, wtop, grid);
  double b0, b1, b2;
  PhiToNumerator(num.p0, num.p1, num.p2, b0, b1, b2);
  if (gainDb >= 0.0) return {b0, b1, b2, pa1, pa2};
  return {1.0 / b0, pa1 / b0, pa2 / b0, b1 / b0, b2 / b0};
}

BiquadCoefficients MatchBellSection(double f0, double gainDb, double q, double fs,
                                    BellGridMemo* memo) {
  BellGridMemo local;
  BellGridMemo& grid = memo != nullptr ? *memo : local;
  BiquadCoefficients c = MatchBellSectionOnce(f0, gainDb, q, fs, grid);
  // A cut inverts the matched section, so its numerator's zeros become poles. Very deep,
  // narrow cuts at low frequencies (beyond about -90 dB at high rates) leave them on or
  // outside the unit circle in double precision; the deepest cut that stays stable, found by
  // easing the depth, is the sound limit (a pass-through would lose the whole cut).
  auto stable = [](const BiquadCoefficients& d) {
    return std::isfinite(d.a1) && std::isfinite(d.a2) && std::fabs(d.a2) < 1.0 &&
           std::fabs(d.a1) < 1.0 + d.a2;
  };
  if (gainDb >= 0.0 || stable(c)) return c;
  const BiquadCoefficients unstable = c;
  double eased = gainDb;
  for (int i = 0; i < 40 && !stable(c); ++i) {
    eased *= 0.95;
    c = MatchBellSectionOnce(f0, eased, q, fs, grid);
  }
  // The eased section must still leave the rest of the spectrum as the requested bell does;
  // where precision fails that too, the unstable result goes on to become a pass-through.
  const double w0 = 2.0 * kPi * f0 / fs;
  const double w = std::min(0.5 * kPi, 100.0 * w0);
  const double a = std::pow(10.0, std::fabs(gainDb) / 40.0);
  const AnalogSection target{1.0, 1.0 / (a * q), 1.0, 1.0, a / q, 1.0};
  const double ratio = BiquadPowerAtPhi(c, PhiOf(w)) / AnalogPower(target, w / w0);
  if (!stable(c) || !(std::fabs(10.0 * std::log10(ratio)) < 0.5)) return unstable;
  return c;
}

void DesignCutFilter(const BandParams& band, double fs, FilterDesign& design) {
  const bool highCut = band.type == kTypeHighCut;
  const int n = ComputeEffectiveSlope(band) / 6;
  int count = DesignButterworthPrototype(highCut, n, design.analog);
  count = std::clamp(count, 0, kMaxSections - 1);
  const double w0 = 2.0 * kPi * band.frequencyHz / fs;
  double analogDelay = 0.0, digitalDelay = 0.0;
  for (int i = 0; i < count; ++i) {
    const AnalogSection& a = design.analog[i];
    const BiquadCoefficients d = MatchAnalogSection(a, band.frequencyHz, fs);
    design.biquad[i] = d;
    if (highCut) {
      analogDelay += a.a1 / a.a0 - a.b1 / a.b0;
      digitalDelay +=
          (d.b1 + 2.0 * d.b2) / (d.b0 + d.b1 + d.b2) - (d.a1 + 2.0 * d.a2) / (1.0 + d.a1 + d.a2);
    }
  }
  double delay = highCut ? analogDelay / w0 - digitalDelay : 0.0;
  // A non-finite delay (a degenerate section) gets the shortest all-pass.
  if (!(delay >= 0.001)) delay = 0.001;
  const double a = (1.0 - delay) / (1.0 + delay);
  design.biquad[count] = {a, 1.0, 0.0, a, 0.0};
  design.analog[count] = AnalogSection{};
  design.sectionCount = count + 1;
}

}  // namespace kestin
