/*
 * Probes the processor once during static initialisation, derives the default build from that and
 * the environment, and keeps the running choice in a relaxed atomic that kernels read. The globals
 * depend on their order here: best, then default, then the selected value.
 */
#include "dsp/kernel_isa.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "dsp/simd.h"

namespace kestin {
namespace {

KernelIsa DetectBest() {
#ifdef KESTIN_SIMD_VEX
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return KernelIsa::kAvx2Fma;
  if (__builtin_cpu_supports("avx")) return KernelIsa::kAvx;
#endif
  return KernelIsa::kSse2;
}

bool DetectAvx512() {
#ifdef KESTIN_SIMD_VEX
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") &&
         __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

bool FmaTurnedOff() {
  const char* v = std::getenv("KESTIN_NO_FMA");
  // Unset, empty and exactly "0" leave FMA on; other values, even "00", turn it off.
  return v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0;
}

KernelIsa DetectDefault(KernelIsa best) {
  if (best == KernelIsa::kAvx2Fma && FmaTurnedOff()) return KernelIsa::kAvx;
  return best;
}

// Set during static initialisation; any call before that takes the SSE2 path.
const KernelIsa gBest = DetectBest();
const KernelIsa gDefault = DetectDefault(gBest);
const bool gAvx512 = DetectAvx512();
std::atomic<bool> gAvx512Allowed{true};

}  // namespace

namespace isa_detail {
std::atomic<int32_t> selected{static_cast<int32_t>(gDefault)};
}

KernelIsa DefaultKernelIsa() {
  return gDefault;
}

KernelIsa SelectKernelIsa(KernelIsa wanted) {
  // The cap is gBest, not gDefault, so kAvx2Fma can be chosen despite KESTIN_NO_FMA. With gBest
  // kAvx (1), wanting kAvx2Fma (2) gives kAvx.
  const KernelIsa chosen =
      static_cast<int32_t>(wanted) < static_cast<int32_t>(gBest) ? wanted : gBest;
  isa_detail::selected.store(static_cast<int32_t>(chosen), std::memory_order_relaxed);
  return chosen;
}

bool Avx512KernelsSelected() {
  return gAvx512 && gAvx512Allowed.load(std::memory_order_relaxed) &&
         SelectedKernelIsa() == KernelIsa::kAvx2Fma;
}

bool AllowAvx512Kernels(bool allow) {
  gAvx512Allowed.store(allow, std::memory_order_relaxed);
  // Ignores the selected build, so this can return true while Avx512KernelsSelected() is false.
  return allow && gAvx512;
}

}  // namespace kestin
