#pragma once
// Mid/side form of a stereo pair: M = (L + R) / 2, S = (L - R) / 2, and back L = M + S,
// R = M - S, so that a round trip is exact up to rounding and unity gain. Pure, any thread.

namespace kestin {

// (left, right) in, (mid, side) out.
inline void EncodeMidSide(double& a, double& b) {
  const double m = (a + b) * 0.5, s = (a - b) * 0.5;
  a = m;
  b = s;
}

// (mid, side) in, (left, right) out.
inline void DecodeMidSide(double& a, double& b) {
  const double l = a + b, r = a - b;
  a = l;
  b = r;
}

// The same over n samples of two channel buffers in place.
inline void EncodeMidSide(double* a, double* b, int n) {
  for (int i = 0; i < n; ++i) EncodeMidSide(a[i], b[i]);
}

inline void DecodeMidSide(double* a, double* b, int n) {
  for (int i = 0; i < n; ++i) DecodeMidSide(a[i], b[i]);
}

}  // namespace kestin
