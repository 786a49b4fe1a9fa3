#pragma once
// The analyzer's forward real transform of a power-of-two size, built on the project's complex
// FFT (a half-size complex transform and one unpacking pass), in double precision so that
// huge sample values cannot overflow the power sums. Output in ordered form: out[0] the DC
// term, out[1] the Nyquist term, then the real and imaginary parts of bins 1 .. n/2 - 1.
// UI thread (one instance per analyzer channel); Prepare allocates, Forward does not.
#include <complex>
#include <cstddef>
#include <memory>

namespace kestin::ui {

// Doubles on 64-byte boundaries.
struct AlignedFree {
  void operator()(double* p) const;
};
using AlignedDoubles = std::unique_ptr<double[], AlignedFree>;
AlignedDoubles MakeAlignedDoubles(std::size_t count);  // zeroed

class AnalyzerFft {
 public:
  // n a power of two, at least 4; anything else leaves the transform unprepared.
  void Prepare(int n);
  void Release();
  int Size() const { return n_; }
  bool Prepared() const { return n_ > 0; }

  // in and out hold Size() doubles (they may be the same buffer); work holds Size() doubles.
  void Forward(const double* in, double* out, double* work) const;

 private:
  int n_ = 0;
  std::unique_ptr<std::complex<double>[]> halfTwiddles_;  // the n/2-point transform's table
  std::unique_ptr<std::complex<double>[]> unpack_;        // e^(-2 pi i k / n), k < n/2
};

}  // namespace kestin::ui
