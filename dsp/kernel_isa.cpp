#include "dsp/kernel_isa.h"

#include <atomic>

#include "dsp/simd.h"

namespace kestin {
namespace {

#ifdef KESTIN_SIMD_VEX
bool DetectVex() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}

// Set during static initialisation; any call before that takes the SSE2 path, also exact.
const bool gHasVex = DetectVex();
#else
constexpr bool gHasVex = false;
#endif

}  // namespace

namespace isa_detail {
std::atomic<bool> useVex{gHasVex};
}

bool SelectVexKernels(bool on) {
  isa_detail::useVex.store(on && gHasVex, std::memory_order_relaxed);
  return on && gHasVex;
}

}  // namespace kestin
