#include "dsp/filter_kernels.h"

#include <algorithm>
#include <cmath>

#include "dsp/direct_kernels.h"
#include "dsp/kernel_isa.h"
#include "dsp/kernel_lanes.h"
#include "dsp/simd.h"
#include "dsp/svf_kernels.h"

// The entry points of the filter kernels: each builds the kernels of dsp/svf_kernels.h and
// dsp/direct_kernels.h for its instruction set, and dsp/kernel_isa.h picks one per call.
namespace kestin {

using namespace kernels;

// Steady slots run together, up to the bank's 16 bands of 9 sections at a time.
constexpr int kMaxSteadySlots = 16;
constexpr int kNumSteadyUnits = kMaxSteadySlots * kMaxSections;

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
    if (slot.foActive[s]) {
      const FirstOrderLane<double> f = Widen<OneLane>(slot.foCoefficients[s]);
      const bool allPass = IsAllPass(slot.foCoefficients[s]);
      for (int c = 0; c < 2; ++c) {
        if (!on[c]) continue;
        double* h = slot.foHistory[c][s];
        *io[c] =
            allPass ? AllPassTick(f, h[0], h[1], *io[c]) : FirstOrderTick(f, h[0], h[1], *io[c]);
      }
      continue;
    }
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
      if (slot.firstOrder[s]) {
        slot.foHistory[c][s][0] = x;
        slot.foHistory[c][s][1] = y;
      }
      *io[c] = y;
    }
  }
  EnterFirstOrderForm(slot);
  if (upkeep) {
    slot.settledSamples =
        slot.rampLeft > 0 ? 0 : std::min<int32_t>(slot.settledSamples + 1, kFrameCountCeiling);
  }
}

namespace {

// P: the pair type of the two-channel SVF kernels (simd::FusedPair in the FMA build). The
// direct form keeps unfused arithmetic in every build: its recursion amplifies rounding
// differences near its poles, and fusing gains it little.
template <typename P, typename B>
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
    SvfFormCascade<B>(slot, BothLanesOf<P>{first, second}, n, r);
  else
    SvfFormCascade<BaselineBuild>(slot, on0 ? OneLane{first, 0} : OneLane{second, 1}, n, r);
  if (slot.directCapable) UpdateSettledCount(slot, n, r);
}

template <typename P, typename B>
KESTIN_KERNEL void SteadySlotsBody(FilterSlot* const* slots, int count, double* left, double* right,
                                   int n) {
  if (n <= 0) return;
  SteadyUnit units[kNumSteadyUnits];
  for (int k = 0; k < count;) {
    int total = 0;
    for (int end = std::min(count, k + kMaxSteadySlots); k < end; ++k)
      total += AppendSlotUnits(*slots[k], units + total);
    RunSteadyUnits<B>(units, total, BothLanesOf<P>{left, right}, 0, n);
  }
}

template <typename P>
KESTIN_KERNEL void RampingSlotsBody(FilterSlot* const* slots, int count, double* left,
                                    double* right, int n) {
  if (n <= 0 || count <= 0) return;
  for (int k = 0; k < count;) {
    int end = k, sections = 0;
    while (end < count &&
           (end == k ||
            sections + std::min<int>(slots[end]->sections, kMaxSections) <= kMaxRampChain)) {
      sections += std::min<int>(slots[end]->sections, kMaxSections);
      ++end;
    }
    RampedSlotChain<P>(slots + k, end - k, left, right, n);
    k = end;
  }
  for (int k = 0; k < count; ++k) {
    FilterSlot& slot = *slots[k];
    slot.rampLeft -= n;
    if (slot.directCapable)
      UpdateSettledCount(slot, n, n);
    else
      EnterFirstOrderForm(slot);
  }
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
  CascadeBody<Pair, VexBuild>(slot, first, second, n);
}

KESTIN_VEX_TARGET void ChainedVex(const ChainedBiquad* entries, int count, double* left,
                                  double* right, int n) {
  ChainedBody(entries, count, left, right, n);
}

// And with fused multiply-adds in the two-channel SVF ticks: each recursion step is one rounding
// shorter. The one-channel paths and the direct form inside keep the unfused arithmetic.
KESTIN_FMA_TARGET void CascadeFma(FilterSlot& slot, double* first, double* second, int n) {
  CascadeBody<simd::FusedPair, FmaBuild>(slot, first, second, n);
}

KESTIN_VEX_TARGET void SteadySlotsVex(FilterSlot* const* slots, int count, double* left,
                                      double* right, int n) {
  SteadySlotsBody<Pair, VexBuild>(slots, count, left, right, n);
}

KESTIN_VEX_TARGET void RampingSlotsVex(FilterSlot* const* slots, int count, double* left,
                                       double* right, int n) {
  RampingSlotsBody<Pair>(slots, count, left, right, n);
}

KESTIN_FMA_TARGET void RampingSlotsFma(FilterSlot* const* slots, int count, double* left,
                                       double* right, int n) {
  RampingSlotsBody<simd::FusedPair>(slots, count, left, right, n);
}

KESTIN_FMA_TARGET void SteadySlotsFma(FilterSlot* const* slots, int count, double* left,
                                      double* right, int n) {
  SteadySlotsBody<simd::FusedPair, FmaBuild>(slots, count, left, right, n);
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
  CascadeBody<Pair, BaselineBuild>(slot, first, second, n);
}

void ProcessSteadySlots(FilterSlot* const* slots, int count, double* left, double* right, int n) {
#ifdef KESTIN_SIMD_VEX
  switch (SelectedKernelIsa()) {
    case KernelIsa::kAvx2Fma:
      SteadySlotsFma(slots, count, left, right, n);
      return;
    case KernelIsa::kAvx:
      SteadySlotsVex(slots, count, left, right, n);
      return;
    default:
      break;
  }
#endif
  SteadySlotsBody<Pair, BaselineBuild>(slots, count, left, right, n);
}

void ProcessRampingSlots(FilterSlot* const* slots, int count, double* left, double* right, int n) {
#ifdef KESTIN_SIMD_VEX
  switch (SelectedKernelIsa()) {
    case KernelIsa::kAvx2Fma:
      RampingSlotsFma(slots, count, left, right, n);
      return;
    case KernelIsa::kAvx:
      RampingSlotsVex(slots, count, left, right, n);
      return;
    default:
      break;
  }
#endif
  RampingSlotsBody<Pair>(slots, count, left, right, n);
}

void FirstOrderToSvfForm(FilterSlot& slot) {
  const int count = std::min<int>(slot.sections, kMaxSections);
  for (int s = 0; s < count; ++s) {
    if (!slot.foActive[s]) continue;
    slot.foActive[s] = 0;
    // The SVF form's next state is A s' + B x1 for its previous state s': on the line through
    // B x1 along A's range (one direction: the section's second pole sits at z = 0), at the
    // point whose zero-input output C s equals the first-order form's.
    const SvfDerived d = DeriveSvfValues(slot.svf[s]);
    const double col[2][2] = {{d.s11, d.b1}, {-d.b1, d.s22}};
    const double along[2] = {d.c1 * col[0][0] + d.c2 * col[0][1],
                             d.c1 * col[1][0] + d.c2 * col[1][1]};
    const int j = std::fabs(along[1]) > std::fabs(along[0]) ? 1 : 0;
    const double cb = d.c1 * d.b1 + d.c2 * d.b2;
    const FirstOrderCoefficients& f = slot.foCoefficients[s];
    for (int c = 0; c < 2; ++c) {
      const double x1 = slot.foHistory[c][s][0], y1 = slot.foHistory[c][s][1];
      const double z = f.b1 * x1 - f.a1 * y1;
      const double g = along[j] != 0.0 ? (z - cb * x1) / along[j] : 0.0;
      slot.svfState[c][s][0] = g * col[j][0] + d.b1 * x1;
      slot.svfState[c][s][1] = g * col[j][1] + d.b2 * x1;
    }
  }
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
