#pragma once
// FFTs over caller-owned buffers. TransformInPlace: the radix-2 complex transform the Natural
// Phase construction runs. RealFft: the analyzer's forward real transform, a radix-4 Stockham
// transform of the half-length complex sequence and one unpacking pass, in the vector build
// dsp/kernel_isa.h selects. Any thread; nothing here allocates but RealFft::Prepare.
#include <complex>
#include <vector>

namespace kestin {

// twiddles[k] = e^(-2 pi i k / n) for k < n / 2: the table TransformInPlace reads.
void FillTwiddles(std::complex<double>* twiddles, int n);

// Forward transform in place, unscaled; n a power of two, twiddles as FillTwiddles writes them.
void TransformInPlace(std::complex<double>* x, int n, const std::complex<double>* twiddles);

// Where a prepared RealFft keeps its tables (read by the passes).
struct RealFftTables {
  int half = 0;                    // n / 2 complex values
  const double* first = nullptr;   // e^(-2 pi i p / half), p < half / 4, interleaved
  const double* passes = nullptr;  // per later pass of length L > 4: 3 twiddles per p < L / 4
  const double* unpack = nullptr;  // e^(-2 pi i k / n), k <= n / 4, interleaved
};

// Forward transform of n real samples (n a power of two, at least 4), unscaled, in ordered
// form: out[0] the DC term, out[1] the Nyquist term, then the real and imaginary parts of bins
// 1 .. n/2 - 1. The SSE2 and AVX builds give the same bits, as do the AVX2 + FMA build and its
// 512-bit twin; the two kinds differ in the last bits only (the complex products' rounding).
class RealFft {
 public:
  // Builds the tables (allocates); false, and unprepared, when n is no power of two of at least 4.
  bool Prepare(int n);
  void Release();
  int Size() const { return n_; }
  bool Prepared() const { return n_ > 0; }

  // in and out hold Size() doubles and may be the same buffer; work holds Size() doubles.
  // Any alignment. Several threads may run one prepared transform on buffers of their own.
  void Forward(const double* in, double* out, double* work) const;

 private:
  int n_ = 0;
  std::vector<double> table_;
  RealFftTables tables_;
};

}  // namespace kestin
