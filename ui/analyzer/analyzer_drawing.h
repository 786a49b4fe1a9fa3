#pragma once
// Drawing of the analyzer's traces under the graph's curves: per channel a translucent area
// under the spectrum, filled with a cached vertical-gradient strip through a path clip, the
// spectrum line on top and a fainter peak-hold line; and the polyline builder with which the
// graph and the analyzer turn one y per pixel column into a simplified path.
// UI thread; the gradient strips are made (allocated) when the graph's device bounds or a
// colour change; paths grow as needed.
#include <cstdint>

#include "framework/graphics/graphics.h"
#include "framework/graphics/path.h"
#include "ui/analyzer/analyzer.h"

namespace kestin::ui {

struct AnalyzerStyle {
  uint32_t rgb;
  int fillAlpha;
  int lineAlpha;
  int PeakAlpha() const { return lineAlpha / 2; }
};
// Channel 0 input, 1 side-chain, 2 output, drawn in this order.
inline constexpr AnalyzerStyle kAnalyzerStyles[kAnalyzerChannels] = {
    {0x279FB3, 40, 90}, {0xC58CFF, 45, 170}, {0x35E6FF, 90, 200}};
inline constexpr int kFillStripWidth = 256;  // device pixels; the strip is tiled across

// Appends the points (x0 + i, y[i]) as a move and lines, dropping every point that lies within
// 0.05 px (vertically) of the straight segment that replaces it. To the graphics object's
// current path, or to a path; both give the same vertices.
void AddPolylinePath(float x0, const float* y, int n, graphics::Graphics& g);
void AddPolylinePath(float x0, const float* y, int n, graphics::Path& path);

// The three channels' fills and lines for the graph rectangle.
void DrawAnalyzer(SpectrumAnalyzer& analyzer, graphics::Graphics& g, const AnalyzerRect& rect);
// One channel's gradient area; returns how many strip images were drawn.
int DrawAnalyzerFill(SpectrumAnalyzer& analyzer, graphics::Graphics& g, const AnalyzerRect& rect,
                     int channel, const std::vector<float>& levelTrace, graphics::Color colour);

}  // namespace kestin::ui
