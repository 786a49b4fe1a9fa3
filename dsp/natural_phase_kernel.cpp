// Natural Phase kernel construction: the band snapshot, the stepwise correction spectra and the
// kernels made from them. Audio thread; works only in the stage's presized storage.
#include "dsp/natural_phase_kernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/design/design_selection.h"
#include "dsp/fft.h"
#include "dsp/natural_phase.h"
#include "dsp/placement.h"

namespace kestin {

namespace {

using Complex = std::complex<double>;

constexpr double kMaxCorrection = 4.0;  // +12 dB

// Plain complex products: the values here are finite, and the library's operator* spends most
// of its time on the infinity recovery that finite values never need.
inline Complex Mul(Complex a, Complex b) {
  return Complex(a.real() * b.real() - a.imag() * b.imag(),
                 a.real() * b.imag() + a.imag() * b.real());
}

// a * conj(b)
inline Complex MulConj(Complex a, Complex b) {
  return Complex(a.real() * b.real() + a.imag() * b.imag(),
                 a.imag() * b.real() - a.real() * b.imag());
}

Complex LimitCorrection(Complex c) {
  // Well inside the limit the magnitude is not needed: |c|^2 <= 15.9 leaves |c| below 4 after
  // any rounding. NaN and infinity fail the test and take the exact path.
  const double power = c.real() * c.real() + c.imag() * c.imag();
  if (power <= 15.9) return c;
  const double magnitude = std::abs(c);
  return magnitude > kMaxCorrection ? c * (kMaxCorrection / magnitude) : c;
}

// (A conj(D) + e) / (|D|^2 + e): where D vanishes the correction tends to 1 instead of growing.
Complex ScalarCorrection(Complex a, Complex d, double e) {
  const Complex n = MulConj(a, d) + e;
  const double m = d.real() * d.real() + d.imag() * d.imag() + e;
  return Complex(n.real() / m, n.imag() / m);
}

// (A D^H + e I)(D D^H + e I)^-1, written into c[0..3] as c00, c01, c10, c11.
void MatrixCorrection(const ChannelMatrix& a, const ChannelMatrix& d, double e, Complex* c) {
  // N = A D^H + e I and M = D D^H + e I, with (D^H)_ij = conj(D_ji).
  const Complex n00 = MulConj(a.t00, d.t00) + MulConj(a.t01, d.t01) + e;
  const Complex n01 = MulConj(a.t00, d.t10) + MulConj(a.t01, d.t11);
  const Complex n10 = MulConj(a.t10, d.t00) + MulConj(a.t11, d.t01);
  const Complex n11 = MulConj(a.t10, d.t10) + MulConj(a.t11, d.t11) + e;
  const Complex m00 = MulConj(d.t00, d.t00) + MulConj(d.t01, d.t01) + e;
  const Complex m01 = MulConj(d.t00, d.t10) + MulConj(d.t01, d.t11);
  const Complex m10 = MulConj(d.t10, d.t00) + MulConj(d.t11, d.t01);
  const Complex m11 = MulConj(d.t10, d.t10) + MulConj(d.t11, d.t11) + e;
  // M is Hermitian and positive definite (e > 0), so its determinant is real and positive.
  const Complex det = Mul(m00, m11) - Mul(m01, m10);
  const Complex inv = std::conj(det) / std::norm(det);
  const Complex i00 = Mul(m11, inv), i01 = -Mul(m01, inv), i10 = -Mul(m10, inv),
                i11 = Mul(m00, inv);
  c[0] = Mul(n00, i00) + Mul(n01, i10);
  c[1] = Mul(n00, i01) + Mul(n01, i11);
  c[2] = Mul(n10, i00) + Mul(n11, i10);
  c[3] = Mul(n10, i01) + Mul(n11, i11);
}

// Quotient of finite complex numbers without the library's infinity recovery.
inline Complex Div(Complex n, Complex d) {
  const double m = d.real() * d.real() + d.imag() * d.imag();
  return Complex((n.real() * d.real() + n.imag() * d.imag()) / m,
                 (n.imag() * d.real() - n.real() * d.imag()) / m);
}

// The digital and analog responses of a design, by the same section formulas as
// EvaluateDigitalResponse and EvaluateAnalogResponse, with the bin's prewarped frequency
// c = tan(pi f / fs) computed once per bin instead of once per band and bin. The kernel
// construction is the engine's costliest work, and a reset does all of it in one frame.
int UsedSections(const FilterDesign& design) {
  return std::clamp<int32_t>(design.sectionCount, 0, kMaxSections);
}

Complex DigitalAt(const FilterDesign& design, double c) {
  Complex h(1.0, 0.0);
  for (int i = 0; i < UsedSections(design); ++i) {
    const SvfCoefficients& s = design.svf[i];
    const double w = c / s.g;
    h = Mul(h, s.m0 + Div(Complex(s.m2, s.m1 * w), Complex(1.0 - w * w, s.k * w)));
  }
  return h;
}

Complex AnalogAt(const FilterDesign& design, double f) {
  const double w = f / design.referenceHz, w2 = w * w;
  Complex h(1.0, 0.0);
  for (int i = 0; i < UsedSections(design); ++i) {
    const AnalogSection& s = design.analog[i];
    h = Mul(h, Div(Complex(s.b0 - w2 * s.b2, w * s.b1), Complex(s.a0 - w2 * s.a2, w * s.a1)));
  }
  return h;
}

// The first pass also stores each bin's frequency and prewarped frequency in fftBuffer, which
// is free until the kernels are transformed at the end of the construction.
void SetUnitIdentity(NaturalPhaseFir& stage, int first, int last) {
  const double fs = stage.sampleRate;
  for (int i = first; i < last; ++i) {
    stage.digitalBins[static_cast<size_t>(i)] = ChannelMatrix{};
    stage.analogBins[static_cast<size_t>(i)] = ChannelMatrix{};
    const double f = i * fs / stage.fftSize;
    stage.fftBuffer[static_cast<size_t>(i)] = Complex(f, stage.binPrewarp[static_cast<size_t>(i)]);
  }
}

void ApplyBandToUnit(NaturalPhaseFir& stage, int band, int first, int last) {
  const FilterDesign& design = stage.snapshotDesigns[band];
  const int32_t placement = stage.snapshotBands[band].placement;
  for (int i = first; i < last; ++i) {
    const Complex bin = stage.fftBuffer[static_cast<size_t>(i)];
    ApplyBandToMatrix(stage.digitalBins[static_cast<size_t>(i)], DigitalAt(design, bin.imag()),
                      placement);
    ApplyBandToMatrix(stage.analogBins[static_cast<size_t>(i)], AnalogAt(design, bin.real()),
                      placement);
  }
}

void ComputeRegularisation(NaturalPhaseFir& stage, int bins) {
  double energy = 0.0;
  for (int i = 0; i < bins; ++i) {
    const ChannelMatrix& d = stage.digitalBins[static_cast<size_t>(i)];
    energy = std::max(energy, std::norm(d.t00) + std::norm(d.t01));
    energy = std::max(energy, std::norm(d.t10) + std::norm(d.t11));
  }
  stage.regularisation = std::max(1e-30, 1e-8 * energy);
}

void CorrectUnit(NaturalPhaseFir& stage, int first, int last) {
  const double e = stage.regularisation;
  const int32_t mode = stage.slotMode[stage.nextSlot];
  for (int i = first; i < last; ++i) {
    const size_t bin = static_cast<size_t>(i);
    const ChannelMatrix& d = stage.digitalBins[bin];
    const ChannelMatrix& a = stage.analogBins[bin];
    Complex c[kMaxKernels];
    int count = 1;
    switch (mode) {
      case kKernelLeftRight:
        c[0] = ScalarCorrection(a.t00, d.t00, e);
        c[1] = ScalarCorrection(a.t11, d.t11, e);
        count = 2;
        break;
      case kKernelMidSide:
        c[0] = ScalarCorrection(a.t00 + a.t01, d.t00 + d.t01, e);
        c[1] = ScalarCorrection(a.t00 - a.t01, d.t00 - d.t01, e);
        count = 2;
        break;
      case kKernelMatrix:
        MatrixCorrection(a, d, e, c);
        count = 4;
        break;
      default:
        c[0] = ScalarCorrection(a.t00, d.t00, e);
        break;
    }
    for (int j = 0; j < count; ++j) stage.correction[j][bin] = LimitCorrection(c[j]);
  }
}

}  // namespace

void ApplyBandToMatrix(ChannelMatrix& t, Complex h, int32_t placement) {
  auto column = [&](Complex& x, Complex& y) {
    switch (placement) {
      case kPlaceStereo:
        x = Mul(h, x);
        y = Mul(h, y);
        break;
      case kPlaceLeft:
        x = Mul(h, x);
        break;
      case kPlaceRight:
        y = Mul(h, y);
        break;
      case kPlaceMid: {
        const Complex m = (x + y) * 0.5, s = (x - y) * 0.5;
        x = Mul(h, m) + s;
        y = Mul(h, m) - s;
        break;
      }
      case kPlaceSide: {
        const Complex m = (x + y) * 0.5, s = (x - y) * 0.5;
        x = m + Mul(h, s);
        y = m - Mul(h, s);
        break;
      }
      default:
        break;
    }
  };
  column(t.t00, t.t10);
  column(t.t01, t.t11);
}

void KernelFromSpectrum(NaturalPhaseFir& stage, const Complex* spectrum, double* kernel) {
  const int n = stage.fftSize;
  const int half = n / 2;
  const int delay = stage.halfLength;
  Complex* buffer = stage.fftBuffer.data();
  for (int k = 0; k <= half; ++k) {
    // The delay's phase, reduced modulo n so that the angle stays small and exact.
    const int turn = static_cast<int>((static_cast<int64_t>(k) * delay) % n);
    Complex x = Mul(spectrum[k], stage.delayPhase[static_cast<size_t>(turn)]);
    if (k == 0 || k == half) x = Complex(x.real(), 0.0);
    buffer[k] = std::conj(x);
    if (k > 0 && k < half) buffer[n - k] = x;
  }
  // A forward transform of the conjugated spectrum is n times the inverse transform.
  TransformInPlace(buffer, n, stage.twiddles.data());
  const int taps = stage.taps;
  for (int i = 0; i < taps; ++i)
    kernel[i] = stage.kernelWindow[static_cast<size_t>(i)] * buffer[i].real() / n;
  for (int i = taps; i < kKernelLength; ++i) kernel[i] = 0.0;
}

void FillConstructionTables(NaturalPhaseFir& stage) {
  const double fs = stage.sampleRate;
  const int n = stage.fftSize;
  stage.binPrewarp.resize(static_cast<size_t>(n / 2 + 1));
  for (int i = 0; i <= n / 2; ++i) {
    const double f = i * fs / n;
    stage.binPrewarp[static_cast<size_t>(i)] = std::tan(std::numbers::pi * f / fs);
  }
  stage.delayPhase.resize(static_cast<size_t>(n));
  for (int turn = 0; turn < n; ++turn)
    stage.delayPhase[static_cast<size_t>(turn)] =
        std::polar(1.0, -2.0 * std::numbers::pi * turn / n);
  const int taps = stage.taps;
  stage.kernelWindow.resize(static_cast<size_t>(taps));
  for (int i = 0; i < taps; ++i)
    stage.kernelWindow[static_cast<size_t>(i)] =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 1) / (taps + 1));
}

void TakeBandSnapshot(NaturalPhaseFir& stage, const BandParams* bands) {
  stage.building = 1;
  stage.buildFrame = 0;
  stage.snapshotCount = 0;
  stage.buildStep = 0;
  bool leftRight = false, midSide = false;
  // A stage that was never prepared has no bin storage: it runs as the pure delay.
  const bool sized = stage.digitalBins.size() >= static_cast<size_t>(stage.fftSize / 2 + 1);
  for (int b = 0; b < kNumBands && sized; ++b) {
    const BandParams& band = bands[b];
    if (!band.active) continue;
    FilterDesign& design = stage.snapshotDesigns[stage.snapshotCount];
    ChooseBandDesign(design, band, stage.sampleRate, nullptr, true);
    if (design.sectionCount < 1) continue;
    stage.snapshotBands[stage.snapshotCount] = band;
    ++stage.snapshotCount;
    leftRight = leftRight || band.placement == kPlaceLeft || band.placement == kPlaceRight;
    midSide = midSide || IsMidSidePlacement(band.placement);
  }
  const int count = stage.snapshotCount;
  stage.slotMode[stage.nextSlot] =
      count == 0 ? kKernelStereo
                 : (midSide ? kKernelMidSide : 0) + (leftRight ? kKernelLeftRight : 0);
  stage.kernelCount = (leftRight && midSide) ? 4 : ((leftRight || midSide) ? 2 : 1);
  const int units = (stage.fftSize / 2 + kNaturalPhaseUnitBins) / kNaturalPhaseUnitBins;
  stage.unitsPerPass = units;
  stage.buildSteps = count > 0 ? units * (count + 2) + stage.kernelCount + 1 : 1;
}

bool BuildKernelStep(NaturalPhaseFir& stage) {
  if (stage.buildStep >= stage.buildSteps) return false;
  const int s = stage.buildStep++;
  KernelSlot& slot = stage.kernelSlots[stage.nextSlot];
  const int count = stage.snapshotCount;
  if (count == 0) {
    std::fill(slot.kernels[0], slot.kernels[0] + kKernelLength, 0.0);
    slot.kernels[0][stage.halfLength] = 1.0;
    return stage.buildStep < stage.buildSteps;
  }
  const int u = stage.unitsPerPass;
  const int bins = stage.fftSize / 2 + 1;
  auto unitFirst = [](int j) { return j * kNaturalPhaseUnitBins; };
  auto unitLast = [bins](int j) {
    return std::min(j * kNaturalPhaseUnitBins + kNaturalPhaseUnitBins, bins);
  };
  const int bandSteps = u + count * u;
  if (s < u) {
    SetUnitIdentity(stage, unitFirst(s), unitLast(s));
  } else if (s < bandSteps) {
    const int b = (s - u) / u, j = (s - u) % u;
    ApplyBandToUnit(stage, b, unitFirst(j), unitLast(j));
  } else if (s == bandSteps) {
    ComputeRegularisation(stage, bins);
  } else if (s <= bandSteps + u) {
    const int j = s - bandSteps - 1;
    CorrectUnit(stage, unitFirst(j), unitLast(j));
  } else {
    const int j = s - bandSteps - u - 1;
    KernelFromSpectrum(stage, stage.correction[j].data(), slot.kernels[j]);
  }
  return stage.buildStep < stage.buildSteps;
}

}  // namespace kestin
