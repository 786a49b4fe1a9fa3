#pragma once
// Radix-2 complex FFT over caller-owned buffers (Natural Phase now, the analyzer later).
// Any thread; works in place and allocates nothing.
#include <complex>

namespace kestin {

// twiddles[k] = e^(-2 pi i k / n) for k < n / 2: the table TransformInPlace reads.
void FillTwiddles(std::complex<double>* twiddles, int n);

// Forward transform in place, unscaled; n a power of two, twiddles as FillTwiddles writes them.
void TransformInPlace(std::complex<double>* x, int n, const std::complex<double>* twiddles);

}  // namespace kestin
