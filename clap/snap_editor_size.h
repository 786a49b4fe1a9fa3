#pragma once
// The editor length the window can really take on one axis: the largest length not above the
// given one that is a whole number of logical pixels at the scale, kept within the minimum and
// the largest editor size. Pure; any thread.
namespace kestin {

inline constexpr int kMaxEditorSize = 16384;

int SnapEditorSize(int pixels, double scale, int minimum);

}  // namespace kestin
