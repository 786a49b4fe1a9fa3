/*
 * Draws the traces that SpectrumAnalyzer has computed: for each channel a gradient fill under the
 * level, then the level line, then the held peaks. Fills and lines both go through EmitPolyline,
 * which thins one point per pixel down to the vertices that matter. The gradient is kept as a
 * narrow bitmap strip in the analyzer's fillCache and is made again only when the device bounds or
 * the colour change.
 */
#include "ui/analyzer/analyzer_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestin::ui {

namespace {

constexpr float kPolylineTolerance = 0.05f;  // px, vertically

// Walks forward from an anchor point and narrows the range of slopes that pass within the
// tolerance of every point skipped so far. The sink gets false for a move and true for a line, and
// the vertices are always original points.
template <typename Sink>
void EmitPolyline(float x0, const float* y, int n, Sink&& sink) {
  if (n <= 0) return;
  sink(false, x0, y[0]);
  if (n < 2) return;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  int anchor = 0;
  float lo = -kInf, hi = kInf;  // slopes from the anchor that keep every skipped point close
  for (int i = 0; i < n - 1; ++i) {
    float d = static_cast<float>(i - anchor + 1);
    const float s = (y[i + 1] - y[anchor]) / d;
    // The line to the next point would miss a skipped one, so point i becomes a vertex and the new
    // anchor. For y = 10, 10, 10, 12 the vertices are points 0, 2 and 3.
    if ((s < lo || s > hi) && anchor < i) {
      sink(true, x0 + static_cast<float>(i), y[i]);
      anchor = i;
      d = 1.0f;
      lo = -kInf;
      hi = kInf;
    }
    hi = std::min(hi, (y[i + 1] + kPolylineTolerance - y[anchor]) / d);
    lo = std::max(lo, (y[i + 1] - kPolylineTolerance - y[anchor]) / d);
  }
  sink(true, x0 + static_cast<float>(n - 1), y[n - 1]);
}

uint32_t Argb(const graphics::Color& c) {
  return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) |
         (static_cast<uint32_t>(c.g) << 8) | static_cast<uint32_t>(c.b);
}

void StrokeTrace(graphics::Graphics& g, float left, const std::vector<float>& trace,
                 graphics::Color colour) {
  g.PathClear();
  AddPolylinePath(left, trace.data(), static_cast<int>(trace.size()), g);
  g.PathStroke(colour, 1.0f);
}

}  // namespace

void AddPolylinePath(float x0, const float* y, int n, graphics::Graphics& g) {
  EmitPolyline(x0, y, n, [&](bool line, float x, float v) {
    if (line)
      g.PathLineTo(x, v);
    else
      g.PathMoveTo(x, v);
  });
}

// Appends to the path without clearing it, so the caller can go on from the last point, as
// DrawAnalyzerFill does.
void AddPolylinePath(float x0, const float* y, int n, graphics::Path& path) {
  EmitPolyline(x0, y, n, [&](bool line, float x, float v) {
    if (line)
      path.LineTo(x, v);
    else
      path.MoveTo(x, v);
  });
}

int DrawAnalyzerFill(SpectrumAnalyzer& analyzer, graphics::Graphics& g, const AnalyzerRect& rect,
                     int channel, const std::vector<float>& levelTrace, graphics::Color colour) {
  if (levelTrace.empty()) return 0;
  graphics::Canvas& canvas = g.GetCanvas();
  const graphics::Matrix total = canvas.GetMatrix();
  // The graph's device bounds, rounded outwards.
  const float right = rect.left + rect.width, bottom = rect.top + rect.height;
  // All four corners are mapped because a matrix that rotates or flips can put any of them at an
  // extreme.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const graphics::Point p : {graphics::Point{rect.left, rect.top},
                                  {right, rect.top},
                                  {rect.left, bottom},
                                  {right, bottom}}) {
    const graphics::Point d = total.Apply(p);
    x0 = std::min(x0, d.x), y0 = std::min(y0, d.y);
    x1 = std::max(x1, d.x), y1 = std::max(y1, d.y);
  }
  const auto L = static_cast<int32_t>(std::floor(x0)), T = static_cast<int32_t>(std::floor(y0));
  const auto R = static_cast<int32_t>(std::ceil(x1)), B = static_cast<int32_t>(std::ceil(y1));

  AnalyzerFillCache& cache = analyzer.fillCache[channel];
  const uint32_t argb = Argb(colour);
  if (!cache.image || cache.left != L || cache.top != T || cache.right != R || cache.bottom != B ||
      cache.colour != argb) {
    // Returning here leaves the cached strip as it was; a bitmap with no rows is not created.
    if (B - T <= 0) return 0;
    auto strip = std::make_shared<graphics::Bitmap>(kFillStripWidth, B - T);
    graphics::Canvas stripCanvas(*strip);
    // Logical coordinates land on the strip's rows as they land on the device.
    const graphics::Matrix toStrip = graphics::Matrix::Translation(-L, -T).Then(total);
    const graphics::Point from = toStrip.Apply({rect.left, rect.top});
    const graphics::Point to = toStrip.Apply({rect.left, bottom});
    // Keeping the colour and dropping only the alpha makes the gradient fade out without shifting
    // towards another hue.
    graphics::Color clear = colour;
    clear.a = 0;
    stripCanvas.FillRect(0, 0, kFillStripWidth, B - T,
                         graphics::Paint::Linear(from.x, from.y, to.x, to.y, colour, clear));
    cache = {std::move(strip), L, T, R, B, argb};
  }

  // Per thread, keeping its capacity from draw to draw.
  thread_local graphics::Path area;
  area.Clear();
  const int n = static_cast<int>(levelTrace.size());
  AddPolylinePath(rect.left, levelTrace.data(), n, area);
  // From the last trace point, n - 1 pixels from the left, the outline drops to the bottom edge
  // and runs back, which closes the area under the curve.
  area.LineTo(rect.left + static_cast<float>(n - 1), bottom);
  area.LineTo(rect.left, bottom);
  area.Close();

  // The strip tiled across the area under the trace (the area's pixels without anti-aliasing),
  // in one pass without a clip mask.
  const int drawn = R > L ? (R - L + kFillStripWidth - 1) / kFillStripWidth : 0;
  canvas.DrawTilesInPath(area, graphics::FillRule::kNonZero, *cache.image, L, T, drawn);
  return drawn;
}

// Pass the rect the traces were built with: their y values already include its top and height, and
// a point's x is its left plus the index. Later channels are drawn over earlier ones.
void DrawAnalyzer(SpectrumAnalyzer& analyzer, graphics::Graphics& g, const AnalyzerRect& rect) {
  for (int i = 0; i < kAnalyzerChannels; ++i) {
    const AnalyzerStyle& style = kAnalyzerStyles[i];
    const AnalyzerTrace& trace = analyzer.traces[i];
    if (!trace.level.empty()) {
      DrawAnalyzerFill(analyzer, g, rect, i, trace.level,
                       graphics::Color::FromRgb(style.rgb, style.fillAlpha));
      StrokeTrace(g, rect.left, trace.level, graphics::Color::FromRgb(style.rgb, style.lineAlpha));
    }
    if (!trace.peak.empty())
      StrokeTrace(g, rect.left, trace.peak, graphics::Color::FromRgb(style.rgb, style.PeakAlpha()));
  }
}

}  // namespace kestin::ui
