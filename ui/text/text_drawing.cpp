/*
 * Turns a styled string into glyphs on the canvas. DrawTextHook settles font, origin, rotation and
 * alpha, then DrawTextRun lays out the pen positions and either blits cached images or fills
 * outlines, depending on the canvas matrix.
 */
#include "ui/text/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ui/text/glyph_image_cache.h"
#include "ui/text/text_fit.h"

namespace kestin::ui {

// Negative values are rounded by magnitude: -2.5 gives -3, where floor(v + 0.5) alone would give
// -2.
double RoundHalfAway(double v) {
  return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

void DrawTextHook(graphics::Graphics& g, const graphics::Text& style, const char* str,
                  const graphics::Rect& bounds, const graphics::Blend* blend) {
  if (str == nullptr) return;
  if (!ProbeDrawnText(style, str, bounds, g.GetCanvas().GetMatrix())) return;
  const graphics::Font font = g.FontFor(style);
  if (!font.typeface) return;
  double x = 0, y = 0;
  g.TextOrigin(style, font, str, bounds, x, y);
  graphics::Canvas& canvas = g.GetCanvas();
  canvas.Save();
  if (style.angle != 0.0f) {
    const graphics::Point p = graphics::Graphics::RotationPoint(bounds);
    // Together the three steps turn the text about p instead of the canvas origin.
    canvas.Translate(p.x, p.y);
    canvas.Rotate(style.angle);
    canvas.Translate(-p.x, -p.y);
  }
  graphics::Color c = style.fgColor;
  if (blend != nullptr) {
    // Alpha 200 at weight 0.5 gives 100; the clamp holds the result in 0 to 255 for weights
    // outside 0 to 1.
    c.a = static_cast<int>(std::clamp(std::floor(c.a * blend->weight + 0.5), 0.0, 255.0));
  }
  DrawTextRun(canvas, str, std::strlen(str), x, y, font, graphics::Paint::Solid(c));
  canvas.Restore();
}

void DrawTextRun(graphics::Canvas& canvas, const char* str, std::size_t length, double x, double y,
                 const graphics::Font& font, const graphics::Paint& paint) {
  if (!font.typeface || str == nullptr || length == 0) return;
  const graphics::Typeface& face = *font.typeface;
  // Per thread, keeping their capacity: a run of text allocates nothing once they are grown.
  thread_local std::vector<uint16_t> glyphs;
  thread_local std::vector<double> xs;
  if (graphics::Utf8ToGlyphs(face, str, length, glyphs) == 0) return;
  // Unhinted advances from the origin.
  xs.resize(glyphs.size());
  const double unit = face.ScaleForSize(font.size);
  double pen = x;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    xs[i] = pen;
    pen += face.AdvanceUnits(glyphs[i]) * unit;
  }

  const graphics::Matrix m = canvas.GetMatrix();
  // Rotation, skew, mirroring and unequal scales fail this test, since a cached image is upright
  // and rendered at one size.
  const bool imagePath = m.b == 0.0 && m.c == 0.0 && m.a == m.d && m.a > 0.0;
  if (!imagePath) {
    graphics::Path outline, placed;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      if (!face.GlyphOutline(glyphs[i], font.size, outline)) continue;
      placed.Clear();
      placed.AddPath(outline, graphics::Matrix::Translation(xs[i], y));
      canvas.FillPath(placed, paint);
    }
    return;
  }

  const double s = m.a;
  graphics::Font device = font;
  // The matrix is reset below, so its scale moves into the font size and positions: size 12 at
  // scale 1.5 looks up images of size 18.
  device.size = font.size * s;
  // Rounded once, so the whole run shares one baseline.
  const double yd = RoundHalfAway(y * s + m.f);
  canvas.Save();
  canvas.ResetMatrix();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // A copy: the next lookup may empty the cache, the image stays alive through it.
    const GlyphImage entry = GetGlyphImage(device, glyphs[i]);
    if (!entry.image) continue;
    // Rounded from the exact pen position, so errors do not add up along the run: scale 1.5, x
    // 10.3 and offset 2 give 17.45, drawn at 17.
    const double xd = RoundHalfAway(s * xs[i] + m.e);
    canvas.DrawAlphaImage(*entry.image, xd + entry.left, yd + entry.top, paint);
  }
  canvas.Restore();
}

}  // namespace kestin::ui
