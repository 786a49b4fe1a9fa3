// Natural Phase kernel construction: the band snapshot, the stepwise correction spectra and the
// kernels made from them. Audio thread; works only in the stage's presized storage.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/design_selection.h"
#include "dsp/natural_phase.h"
#include "dsp/response.h"

namespace kestin {

namespace {

using Complex = std::complex<double>;

constexpr double kMaxCorrection = 4.0;  // +12 dB

Complex LimitCorrection(Complex c) {
  const double magnitude = std::abs(c);
  return magnitude > kMaxCorrection ? c * (kMaxCorrection / magnitude) : c;
}

// (A conj(D) + e) / (|D|^2 + e): where D vanishes the correction tends to 1 instead of growing.
Complex ScalarCorrection(Complex a, Complex d, double e) {
  return (a * std::conj(d) + e) / (std::norm(d) + e);
}

// (A D^H + e I)(D D^H + e I)^-1, written into c[0..3] as c00, c01, c10, c11.
void MatrixCorrection(const ChannelMatrix& a, const ChannelMatrix& d, double e, Complex* c) {
  const Complex d00h = std::conj(d.t00), d01h = std::conj(d.t10);
  const Complex d10h = std::conj(d.t01), d11h = std::conj(d.t11);
  // D^H = [[conj d00, conj d10], [conj d01, conj d11]].
  const Complex n00 = a.t00 * d00h + a.t01 * d10h + e;
  const Complex n01 = a.t00 * d01h + a.t01 * d11h;
  const Complex n10 = a.t10 * d00h + a.t11 * d10h;
  const Complex n11 = a.t10 * d01h + a.t11 * d11h + e;
  const Complex m00 = d.t00 * d00h + d.t01 * d10h + e;
  const Complex m01 = d.t00 * d01h + d.t01 * d11h;
  const Complex m10 = d.t10 * d00h + d.t11 * d10h;
  const Complex m11 = d.t10 * d01h + d.t11 * d11h + e;
  const Complex det = m00 * m11 - m01 * m10;
  const Complex i00 = m11 / det, i01 = -m01 / det, i10 = -m10 / det, i11 = m00 / det;
  c[0] = n00 * i00 + n01 * i10;
  c[1] = n00 * i01 + n01 * i11;
  c[2] = n10 * i00 + n11 * i10;
  c[3] = n10 * i01 + n11 * i11;
}

void SetUnitIdentity(NaturalPhaseFir& stage, int first, int last) {
  for (int i = first; i < last; ++i) {
    stage.digitalBins[static_cast<size_t>(i)] = ChannelMatrix{};
    stage.analogBins[static_cast<size_t>(i)] = ChannelMatrix{};
  }
}

void ApplyBandToUnit(NaturalPhaseFir& stage, int band, int first, int last) {
  const FilterDesign& design = stage.snapshotDesigns[band];
  const int32_t placement = stage.snapshotBands[band].placement;
  const double fs = stage.sampleRate;
  for (int i = first; i < last; ++i) {
    const double f = i * fs / stage.fftSize;
    ApplyBandToMatrix(stage.digitalBins[static_cast<size_t>(i)],
                      EvaluateDigitalResponse(design, f, fs), placement);
    ApplyBandToMatrix(stage.analogBins[static_cast<size_t>(i)], EvaluateAnalogResponse(design, f),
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

void TransformInPlace(Complex* x, int n, const Complex* twiddles) {
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (int b = 2; b <= n; b <<= 1) {
    const int half = b / 2;
    const int stride = n / b;
    for (int start = 0; start < n; start += b) {
      for (int k = 0; k < half; ++k) {
        const Complex e = x[start + k + half] * twiddles[k * stride];
        x[start + k + half] = x[start + k] - e;
        x[start + k] = x[start + k] + e;
      }
    }
  }
}

void ApplyBandToMatrix(ChannelMatrix& t, Complex h, int32_t placement) {
  auto column = [&](Complex& x, Complex& y) {
    switch (placement) {
      case kPlaceStereo:
        x *= h;
        y *= h;
        break;
      case kPlaceLeft:
        x *= h;
        break;
      case kPlaceRight:
        y *= h;
        break;
      case kPlaceMid: {
        const Complex m = (x + y) * 0.5, s = (x - y) * 0.5;
        x = h * m + s;
        y = h * m - s;
        break;
      }
      case kPlaceSide: {
        const Complex m = (x + y) * 0.5, s = (x - y) * 0.5;
        x = m + h * s;
        y = m - h * s;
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
    Complex x = spectrum[k] * std::polar(1.0, -2.0 * std::numbers::pi * turn / n);
    if (k == 0 || k == half) x = Complex(x.real(), 0.0);
    buffer[k] = std::conj(x);
    if (k > 0 && k < half) buffer[n - k] = x;
  }
  // A forward transform of the conjugated spectrum is n times the inverse transform.
  TransformInPlace(buffer, n, stage.twiddles.data());
  const int taps = stage.taps;
  for (int i = 0; i < taps; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 1) / (taps + 1));
    kernel[i] = w * buffer[i].real() / n;
  }
  for (int i = taps; i < kKernelLength; ++i) kernel[i] = 0.0;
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
    midSide = midSide || band.placement == kPlaceMid || band.placement == kPlaceSide;
  }
  const int count = stage.snapshotCount;
  stage.slotMode[stage.nextSlot] =
      count == 0 ? kKernelStereo : (midSide ? 2 : 0) + (leftRight ? 1 : 0);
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
