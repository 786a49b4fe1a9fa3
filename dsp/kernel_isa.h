#pragma once
// Which instruction set the block kernels run: the one place that looks at the processor.
// The filter kernels and the Natural Phase convolution exist in an SSE2 build, where the
// processor has AVX in a bit-identical build in the VEX encoding, and where it has AVX2 and FMA
// in a build with fused multiply-adds, whose samples agree with the others' to 1e-12 relative
// (not bit for bit). The best one the processor has runs by default; the environment variable
// KESTIN_NO_FMA=1 (read once, at load) keeps the FMA build out, so that outputs stay
// bit-identical across machines. The kernels read the choice at every call; any thread may.
#include <atomic>
#include <cstdint>

namespace kestin {

enum class KernelIsa : int32_t { kSse2 = 0, kAvx = 1, kAvx2Fma = 2 };

namespace isa_detail {
extern std::atomic<int32_t> selected;  // a KernelIsa; relaxed loads and stores
}

// The build the kernels run now. Any thread.
inline KernelIsa SelectedKernelIsa() {
  return static_cast<KernelIsa>(isa_detail::selected.load(std::memory_order_relaxed));
}

// What runs by default: the best the processor has, without FMA when KESTIN_NO_FMA is set.
KernelIsa DefaultKernelIsa();

// For tests and benchmarks only, never while a block runs: selects the wanted build, or the
// best the processor has below it; returns the one now in use.
KernelIsa SelectKernelIsa(KernelIsa wanted);

// The VEX builds (AVX, or AVX2 + FMA) run now.
inline bool VexKernelsSelected() {
  return SelectedKernelIsa() != KernelIsa::kSse2;
}

// Kernels whose FMA build can sum in the very same lanes and order with 512-bit vectors (the
// same bits as their AVX2 + FMA build) use those where the FMA build runs and the processor has
// AVX-512 F. Any thread.
bool Avx512KernelsSelected();

// For tests and benchmarks only, never while a block runs: keeps the 512-bit kernels out
// (false) or lets them run where the processor has them (true); returns whether they could run.
bool AllowAvx512Kernels(bool allow);

}  // namespace kestin
