/*
 * Allocates zeroed, 64-byte-aligned buffers of doubles whose deleter hands them back with the same
 * alignment.
 */
#include "ui/analyzer/analyzer_fft.h"

#include <cstring>
#include <new>

namespace kestin::ui {

namespace {
constexpr std::align_val_t kAlignment{64};
}

// Aligned new must be matched by aligned delete.
void AlignedFree::operator()(double* p) const {
  ::operator delete[](p, kAlignment);
}

AlignedDoubles MakeAlignedDoubles(std::size_t count) {
  auto* p = static_cast<double*>(::operator new[](count * sizeof(double), kAlignment));
  std::memset(p, 0, count * sizeof(double));
  return AlignedDoubles(p);
}

}  // namespace kestin::ui
