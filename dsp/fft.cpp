#include "dsp/fft.h"

#include <numbers>
#include <utility>

namespace kestin {

namespace {

using Complex = std::complex<double>;

// The plain product: the library's operator* spends most of its time on an infinity recovery
// that the finite values here never need.
inline Complex Mul(Complex a, Complex b) {
  return Complex(a.real() * b.real() - a.imag() * b.imag(),
                 a.real() * b.imag() + a.imag() * b.real());
}

}  // namespace

void FillTwiddles(Complex* twiddles, int n) {
  for (int k = 0; k < n / 2; ++k)
    twiddles[k] = std::polar(1.0, static_cast<double>(k) * (-2.0 * std::numbers::pi) / n);
}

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
        const Complex e = Mul(x[start + k + half], twiddles[k * stride]);
        x[start + k + half] = x[start + k] - e;
        x[start + k] = x[start + k] + e;
      }
    }
  }
}

}  // namespace kestin
