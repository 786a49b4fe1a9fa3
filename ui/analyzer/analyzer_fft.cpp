#include "ui/analyzer/analyzer_fft.h"

#include <cstring>
#include <new>
#include <numbers>

#include "dsp/fft.h"

namespace kestin::ui {

namespace {
constexpr std::align_val_t kAlignment{64};
}

void AlignedFree::operator()(double* p) const {
  ::operator delete[](p, kAlignment);
}

AlignedDoubles MakeAlignedDoubles(std::size_t count) {
  auto* p = static_cast<double*>(::operator new[](count * sizeof(double), kAlignment));
  std::memset(p, 0, count * sizeof(double));
  return AlignedDoubles(p);
}

void AnalyzerFft::Prepare(int n) {
  Release();
  if (n < 4 || (n & (n - 1)) != 0) return;
  const int half = n / 2;
  halfTwiddles_ = std::make_unique<std::complex<double>[]>(static_cast<std::size_t>(half / 2));
  FillTwiddles(halfTwiddles_.get(), half);
  unpack_ = std::make_unique<std::complex<double>[]>(static_cast<std::size_t>(half));
  for (int k = 0; k < half; ++k)
    unpack_[k] = std::polar(1.0, static_cast<double>(k) * (-2.0 * std::numbers::pi) / n);
  n_ = n;
}

void AnalyzerFft::Release() {
  n_ = 0;
  halfTwiddles_.reset();
  unpack_.reset();
}

// The even samples as real parts and the odd ones as imaginary parts make one complex
// sequence of half the length; its transform Z gives the real spectrum as
// X[k] = (Z[k] + conj(Z[h-k])) / 2 - i e^(-2 pi i k / n) (Z[k] - conj(Z[h-k])) / 2.
void AnalyzerFft::Forward(const double* in, double* out, double* work) const {
  if (n_ == 0) return;
  const int half = n_ / 2;
  auto* z = reinterpret_cast<std::complex<double>*>(work);
  for (int j = 0; j < half; ++j) z[j] = {in[2 * j], in[2 * j + 1]};
  TransformInPlace(z, half, halfTwiddles_.get());
  out[0] = z[0].real() + z[0].imag();
  out[1] = z[0].real() - z[0].imag();
  for (int k = 1; k < half; ++k) {
    const std::complex<double> a = z[k];
    const std::complex<double> b = std::conj(z[half - k]);
    const std::complex<double> even = 0.5 * (a + b);
    const std::complex<double> odd = 0.5 * (a - b);
    const std::complex<double> w = unpack_[k];
    // -i * w * odd, written out
    const double wr = w.real() * odd.real() - w.imag() * odd.imag();
    const double wi = w.real() * odd.imag() + w.imag() * odd.real();
    out[2 * k] = even.real() + wi;
    out[2 * k + 1] = even.imag() - wr;
  }
}

}  // namespace kestin::ui
