#pragma once
// Which instruction set the block kernels run: the one place that looks at the processor.
// The filter kernels, the detectors' filters and the Natural Phase convolution exist in an SSE2
// build and, where the processor has AVX, in a bit-identical build in the VEX encoding, which
// is used by default. The choice is read by the kernels at every call; any thread may read it.
#include <atomic>

namespace kestin {

// For tests and benchmarks only, never while a block runs: selects the VEX build (when
// available) or SSE2; returns whether the VEX build is now in use.
bool SelectVexKernels(bool on);

namespace isa_detail {
extern std::atomic<bool> useVex;  // relaxed loads and stores
}

// Whether the VEX builds run now. Any thread.
inline bool VexKernelsSelected() {
  return isa_detail::useVex.load(std::memory_order_relaxed);
}

}  // namespace kestin
