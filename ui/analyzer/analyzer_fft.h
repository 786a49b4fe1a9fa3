#pragma once
// The analyzer's forward real transform of a power-of-two size: the dsp library's real FFT
// (dsp/fft.h; a radix-4 transform of the half-length complex sequence and one unpacking pass, in
// the vector build dsp/kernel_isa.h selects), in double precision so that huge sample values
// cannot overflow the power sums. Output in ordered form: out[0] the DC term, out[1] the Nyquist
// term, then the real and imaginary parts of bins 1 .. n/2 - 1.
// UI thread (one instance per analyzer channel); Prepare allocates, Forward does not.
#include <cstddef>
#include <memory>

#include "dsp/fft.h"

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
  void Prepare(int n) { fft_.Prepare(n); }
  void Release() { fft_.Release(); }
  int Size() const { return fft_.Size(); }
  bool Prepared() const { return fft_.Prepared(); }

  // in and out hold Size() doubles (they may be the same buffer); work holds Size() doubles.
  void Forward(const double* in, double* out, double* work) const { fft_.Forward(in, out, work); }

 private:
  RealFft fft_;
};

}  // namespace kestin::ui
