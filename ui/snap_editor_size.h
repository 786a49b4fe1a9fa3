#pragma once
// The editor length the window can really take on one axis: the largest length not above the
// given one that is a whole number of logical pixels at the scale, kept within the minimum and
// the largest editor size. The VST3 view's size check and the CLAP size adjustment both use it.
// Pure; any thread.
#include <cstdint>

namespace kestin {

inline constexpr int kMaxEditorSize = 16384;
// A proposed length is first limited to this (the hosts' values are 32-bit and may be anything),
// so that the arithmetic below never overflows and the search stays short.
inline constexpr int64_t kLargestProposal = 0x100000;

// pixels may be any 64-bit value (a negative length gives the minimum); a scale that is not a
// positive finite number counts as 1.
int SnapEditorSize(int64_t pixels, double scale, int minimum);

}  // namespace kestin
