#pragma once
// The host's copies between the caller's 64-bit channels and a plug-in's buffers, one tight loop
// per direction and width, so that the host's own share of a block stays small beside the
// plug-in's. Any thread; allocates nothing.
#include <algorithm>

namespace kestin::host {

// A host lends its own buffers to a plug-in; in 64 bits the caller's channels can be lent as they
// are. An output is lent only when both are given and distinct and neither is also an input: a
// plug-in may write an output before it has read all of its inputs.
inline bool CanLendOutputs(const double* const in[2], const double* const aux[2],
                           double* const out[2]) {
  if (out == nullptr || out[0] == nullptr || out[1] == nullptr || out[0] == out[1]) return false;
  for (const double* const* source : {in, aux})
    if (source)
      for (int c = 0; c < 2; ++c)
        if (source[c] == out[0] || source[c] == out[1]) return false;
  return true;
}

// Copies n samples of source, or zeros when source is null, into target.
inline void CopyChannelIn(const double* source, double* target, int n) {
  if (source)
    std::copy(source, source + n, target);
  else
    std::fill(target, target + n, 0.0);
}
inline void CopyChannelIn(const double* source, float* target, int n) {
  if (source)
    for (int i = 0; i < n; ++i) target[i] = static_cast<float>(source[i]);
  else
    std::fill(target, target + n, 0.0f);
}

inline void CopyChannelOut(const double* source, double* target, int n) {
  std::copy(source, source + n, target);
}
inline void CopyChannelOut(const float* source, double* target, int n) {
  for (int i = 0; i < n; ++i) target[i] = static_cast<double>(source[i]);
}

}  // namespace kestin::host
