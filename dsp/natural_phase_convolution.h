#pragma once
// The Natural Phase stage's direct convolution: one output frame of a kernel slot from the two
// channels' history windows. An SSE2 build and, where the processor has AVX, a VEX build with
// 256-bit vectors that sums in the very same lanes and order, so both give identical samples;
// the AVX2 + FMA build sums the same way with fused multiply-adds (within 1e-12 of them), and
// where the processor has AVX-512 its 512-bit twin gives that build's very bits.
// Audio thread (and tests); allocates nothing.
#include <cstdint>

#include "dsp/kernel_isa.h"
#include "dsp/natural_phase.h"

namespace kestin {

// The build that runs: the selected instruction set and, with its FMA build, whether the
// 512-bit kernels (the same bits as the AVX2 + FMA ones) may stand in for it.
struct ConvolutionBuild {
  KernelIsa isa = KernelIsa::kSse2;
  bool avx512 = false;
};

// What ProcessNaturalPhase runs now (dsp/kernel_isa.h).
inline ConvolutionBuild SelectedConvolutionBuild() {
  return {SelectedKernelIsa(), Avx512KernelsSelected()};
}

// yl, yr from the slot's kernels (mode a KernelMode) over count taps (even) of the history
// windows hl, hr (newest first, 16-byte aligned), in the build named where it exists.
void ConvolveNaturalPhase(const KernelSlot& slot, int32_t mode, int count, const double* hl,
                          const double* hr, ConvolutionBuild build, double& yl, double& yr);

// Two consecutive frames with the same slot, each the same as ConvolveNaturalPhase gives:
// h = {left a, right a, left b, right b} windows, y = {left a, right a, left b, right b}. The
// 512-bit build reads the whole 64-byte lines the windows touch, and the line after each
// window's last whole eight taps: the stage's history rows are whole lines with room for that.
void ConvolveNaturalPhasePair(const KernelSlot& slot, int32_t mode, int count,
                              const double* const h[4], ConvolutionBuild build, double y[4]);

// Four consecutive frames, each the same as ConvolveNaturalPhase gives: h and y as for the pair,
// frame by frame (h[2f] and h[2f + 1] the left and right windows of frame f). rows: the left and
// right rows of whole 64-byte lines that hold the same history unshifted (the even copies);
// newest: where the last frame's window starts in them when the four windows lie one after
// another there (frame f's at newest + 3 - f), else -1. The 512-bit build then reads each line
// once, up to the two lines after a window's last whole eight taps.
void ConvolveNaturalPhaseQuad(const KernelSlot& slot, int32_t mode, int count,
                              const double* const h[8], const double* const rows[2], int newest,
                              ConvolutionBuild build, double y[8]);

// Whether four frames in one pass pay in this build and kernel set (the 512-bit build with one
// or two kernels, whose pairs leave the fused additions' latency exposed).
inline bool QuadFramesPay(ConvolutionBuild build, int32_t mode) {
  return build.avx512 && mode != kKernelMidSide;
}

}  // namespace kestin
