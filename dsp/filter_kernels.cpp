#include "dsp/filter_kernels.h"

#include <algorithm>

#include "dsp/direct_kernels.h"
#include "dsp/kernel_isa.h"
#include "dsp/kernel_lanes.h"
#include "dsp/simd.h"
#include "dsp/svf_kernels.h"

// The entry points of the filter kernels: each builds the kernels of dsp/svf_kernels.h and
// dsp/direct_kernels.h for its instruction set, and dsp/kernel_isa.h picks one per call.
namespace kestin {

using namespace kernels;

SvfDerived DeriveSvf(const SvfCoefficients& c) {
  return DeriveSvfValues(c);
}

void StepFilterSlotFrame(FilterSlot& slot, double& first, double& second) {
  const int count = slot.sections;
  const bool on[2] = {slot.firstOn != 0, slot.secondOn != 0};
  double* io[2] = {&first, &second};
  if (IsDirectForm(slot)) {
    const int sections = std::min(count, kMaxDirectSections);
    if (slot.rampLeft > 0) {
      slot.rampLeft -= 1;
      for (int s = 0; s < sections; ++s)
        StepBiquad(slot.biquad[s], slot.biquadStep[s], slot.biquadTarget[s], slot.rampLeft == 0);
    }
    for (int s = 0; s < sections; ++s) {
      const BiquadLane<double> w = Widen<OneLane>(slot.biquad[s]);
      DirectFormState& h = slot.dfState[s];
      for (int c = 0; c < 2; ++c) {
        if (on[c]) *io[c] = DirectTick(w, h.x1[c], h.x2[c], h.y1[c], h.y2[c], *io[c]);
      }
    }
    return;
  }
  if (slot.rampLeft > 0) {
    slot.rampLeft -= 1;
    for (int s = 0; s < count; ++s)
      StepSvf(slot.svf[s], slot.svfStep[s], slot.svfTarget[s], slot.rampLeft == 0);
  }
  const bool upkeep = slot.directCapable != 0;
  for (int s = 0; s < count; ++s) {
    const SvfLane<double> d = Widen<OneLane>(DeriveSvfValues(slot.svf[s]));
    DirectFormState& h = slot.dfState[s < kMaxDirectSections ? s : 0];
    for (int c = 0; c < 2; ++c) {
      if (!on[c]) continue;
      const double x = *io[c];
      const double y = SvfTick(d, slot.svfState[c][s][0], slot.svfState[c][s][1], x);
      if (upkeep) {
        h.x2[c] = h.x1[c];
        h.x1[c] = x;
        h.y2[c] = h.y1[c];
        h.y1[c] = y;
      }
      *io[c] = y;
    }
  }
  if (upkeep) {
    slot.settledSamples =
        slot.rampLeft > 0 ? 0 : std::min<int32_t>(slot.settledSamples + 1, kFrameCountCeiling);
  }
}

namespace {

// P: the pair type of the two-channel SVF kernels (simd::FusedPair in the FMA build). The
// direct form keeps unfused arithmetic in every build: its recursion amplifies rounding
// differences near its poles, and fusing gains it little.
template <typename P>
KESTIN_KERNEL void CascadeBody(FilterSlot& slot, double* first, double* second, int n) {
  if (n <= 0 || slot.sections <= 0) return;
  const bool on0 = slot.firstOn != 0;
  const bool on1 = slot.secondOn != 0;
  if (!on0 && !on1) return;
  const int r = std::min(n, std::max(0, slot.rampLeft));

  if (IsDirectForm(slot)) {
    const int sections = std::min<int>(slot.sections, kMaxDirectSections);
    if (on0 && on1) {
      if (r > 0 && sections > 0) DirectRamp<Pair>(slot, sections, first, second, r);
      if (r < n) {
        ChainedBiquad entries[kMaxDirectSections];
        for (int s = 0; s < sections; ++s) entries[s] = {&slot.biquad[s], &slot.dfState[s]};
        ChainedFrom<Pair>(entries, sections, first, second, r, n);
      }
    } else {
      const OneLane lanes = on0 ? OneLane{first, 0} : OneLane{second, 1};
      for (int s = 0; s < sections; ++s) DirectSectionKernel(slot, s, lanes, r, n);
    }
    slot.rampLeft -= r;
    return;
  }

  if (on0 && on1)
    SvfFormCascade(slot, BothLanesOf<P>{first, second}, n, r);
  else
    SvfFormCascade(slot, on0 ? OneLane{first, 0} : OneLane{second, 1}, n, r);
  slot.rampLeft -= r;
  if (slot.directCapable) UpdateSettledCount(slot, n, r);
}

KESTIN_KERNEL void ChainedBody(const ChainedBiquad* entries, int count, double* left, double* right,
                               int n) {
  if (count <= 0 || n <= 0) return;
  ChainedFrom<Pair>(entries, count, left, right, 0, n);
}

#ifdef KESTIN_SIMD_VEX
// The same kernels compiled for the three-operand VEX encoding: the same IEEE operations in the
// same order (AVX brings no fused multiply-add), so the results are bit-identical; the kernels
// only lose the register copies that the two-operand SSE2 forms need, which bound their speed.
KESTIN_VEX_TARGET void CascadeVex(FilterSlot& slot, double* first, double* second, int n) {
  CascadeBody<Pair>(slot, first, second, n);
}

KESTIN_VEX_TARGET void ChainedVex(const ChainedBiquad* entries, int count, double* left,
                                  double* right, int n) {
  ChainedBody(entries, count, left, right, n);
}

// And with fused multiply-adds in the two-channel SVF ticks: each recursion step is one rounding
// shorter. The one-channel paths and the direct form inside keep the unfused arithmetic.
KESTIN_FMA_TARGET void CascadeFma(FilterSlot& slot, double* first, double* second, int n) {
  CascadeBody<simd::FusedPair>(slot, first, second, n);
}

#endif

}  // namespace

void ProcessFilterSlot(FilterSlot& slot, double* first, double* second, int n) {
#ifdef KESTIN_SIMD_VEX
  // One-channel slots keep SSE2: in AVX mode GCC copies scalar doubles with a merging vmovsd,
  // which lengthens the scalar kernels' chains.
  if (slot.firstOn && slot.secondOn) {
    switch (SelectedKernelIsa()) {
      case KernelIsa::kAvx2Fma:
        CascadeFma(slot, first, second, n);
        return;
      case KernelIsa::kAvx:
        CascadeVex(slot, first, second, n);
        return;
      default:
        break;
    }
  }
#endif
  CascadeBody<Pair>(slot, first, second, n);
}

void ProcessChainedBiquads(const ChainedBiquad* entries, int count, double* left, double* right,
                           int n) {
#ifdef KESTIN_SIMD_VEX
  // The FMA build's direct form is the VEX build's (see CascadeBody).
  if (VexKernelsSelected()) {
    ChainedVex(entries, count, left, right, n);
    return;
  }
#endif
  ChainedBody(entries, count, left, right, n);
}

}  // namespace kestin
