#pragma once
// Row kernels for painting premultiplied pixels: source-over blends of a colour, of a colour
// through per-pixel coverage and of an image row, and coverage scans a word at a time.
// Every kernel gives exactly the pixels of the scalar formulas in color.h (Mul255, MulPixel,
// Over), whichever instruction set runs: SSE2 everywhere on x86-64, AVX2 where the processor
// has it (looked at once, at load; pixels are identical either way).
// Any thread; nothing here allocates.

#include <cstdint>

namespace kestin::graphics {

enum class PixelIsa : int { kScalar = 0, kSse2 = 1, kAvx2 = 2 };

// The kernels' instruction set now. Any thread.
PixelIsa SelectedPixelIsa();
// For tests and benchmarks only, never while something draws: selects the wanted set, or the
// best the processor has below it; returns the one now in use.
PixelIsa SelectPixelIsa(PixelIsa wanted);

// The first index in [i, n) whose byte is not v, or n.
int ScanWhile(const uint8_t* p, int i, int n, uint8_t v);
// The first index in [i, n) whose byte is 0 or 255, or n.
int ScanPartial(const uint8_t* p, int i, int n);
// The first index in [i, n) whose byte is at least 128 when `half` is false, or below 128 when
// it is true (where coverage without anti-aliasing turns on or off), or n.
int ScanHalf(const uint8_t* p, int i, int n, bool half);

// dst = colour + dst * (255 - alpha(colour)) / 255 for n pixels (full coverage).
void BlendColour(uint32_t colour, uint32_t* dst, int n);
// dst = Over(MulPixel(colour, cov), dst) for n pixels.
void BlendColourCoverage(uint32_t colour, const uint8_t* cov, uint32_t* dst, int n);
// dst = Over(src, dst) for n pixels.
void BlendImage(const uint32_t* src, uint32_t* dst, int n);
// out = Mul255(a, b) for n bytes.
void MulBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, int n);

}  // namespace kestin::graphics
