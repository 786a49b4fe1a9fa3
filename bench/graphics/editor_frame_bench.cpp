// A representative 1280 x 720 editor frame: background gradient, grid lines and labels,
// 16 band curves stroked through 1,000 points each, two spectrum areas of 2,000 points filled
// with vertical gradients and outlined, about 300 glyphs. Drawn by our layer and by Cairo
// (glyphs through FreeType from the same embedded font) in the same run; clearing the buffer
// is the floor.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/graphics/canvas.h"
#include "framework/graphics/det_math.h"
#include "framework/graphics/typeface.h"
#include "resources/embedded_resources.h"
#include "tests/framework/graphics/test_images.h"
#include "ui/text/glyph_image_cache.h"
#include "ui/text/text_drawing.h"

namespace {

using namespace kestin::graphics;

// Times one synthetic editor frame in two renderers. Data builds the curves, spectra and labels
// once, and DrawOurs and DrawCairo walk that shared set in the same order of layers. A bit mask
// from the benchmark argument selects the whole frame or a single piece, which is then drawn alone
// on the cleared buffer. Bitmaps, fonts and Cairo's glyph positions are set up before the timed
// loop; clearing and drawing happen inside it.
constexpr int kWidth = 1280, kHeight = 720;
// The graph's bottom edge, 32 + 688 = 720, is the bitmap's own; its right edge at 1186 leaves 94
// columns free.
constexpr double kGraphL = 0, kGraphT = 32, kGraphW = 1186, kGraphH = 688;
constexpr int kCurvePoints = 1000, kSpectrumPoints = 2000;

// labels and labelAt run in parallel: entry i of one belongs to entry i of the other, so every
// push to one needs a push to the other.
struct FrameData {
  std::vector<std::vector<Point>> curves;   // 16 of kCurvePoints
  std::vector<std::vector<Point>> spectra;  // 2 of kSpectrumPoints
  std::vector<std::string> labels;          // about 300 glyphs in all
  std::vector<Point> labelAt;
};

double Sin(double x) {
  double s, c;
  SinCos(x, s, c);
  return s;
}

// The static is filled on the first call and shared by reference afterwards, so both renderers
// read identical coordinates.
const FrameData& Data() {
  static const FrameData d = [] {
    FrameData f;
    for (int b = 0; b < 16; ++b) {
      std::vector<Point> c;
      // Centres run from 60 to 1110 (b = 15). Gains alternate in sign and grow: 40, -48, 56 and so
      // on to -160.
      const double centre = 60 + b * 70.0, gain = (b % 2 ? -1 : 1) * (40.0 + 8 * b);
      for (int i = 0; i < kCurvePoints; ++i) {
        // Dividing by the point count less one puts the last point exactly on the right edge: 1186
        // * 999 / 999. kGraphW is a double, so the division is not an integer one.
        const double x = kGraphL + kGraphW * i / (kCurvePoints - 1);
        const double u = (x - centre) / 60.0;
        // A bell around the graph's middle, y = 376, falling to half its height 60 pixels from the
        // centre. Since y grows downwards, a positive gain is subtracted to rise: band 0 peaks at
        // 336, band 15 dips to 536.
        c.push_back({x, kGraphT + kGraphH / 2 - gain / (1 + u * u)});
      }
      f.curves.push_back(std::move(c));
    }
    for (int s = 0; s < 2; ++s) {
      std::vector<Point> p;
      for (int i = 0; i < kSpectrumPoints; ++i) {
        const double x = kGraphL + kGraphW * i / (kSpectrumPoints - 1);
        // A slow wave, a faster one and a jagged one of under four points a period. The amplitudes
        // add up to 94 at most, so spectrum 0 stays within 188 to 376 and spectrum 1 within 308 to
        // 496, both inside the graph.
        const double y = kGraphT + 250 + 120 * s + 60 * Sin(i * 0.013 + s) + 25 * Sin(i * 0.21) +
                         9 * Sin(i * 1.7 + s);
        p.push_back({x, y});
      }
      f.spectra.push_back(std::move(p));
    }
    const char* freq[] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};
    for (int i = 0; i < 10; ++i) {
      f.labels.push_back(freq[i]);
      f.labelAt.push_back({40.0 + i * 115, 712});
    }
    for (int i = 0; i < 13; ++i) {
      // Runs from "18 dB" through "0 dB" (i = 6) to "-18 dB", each label half a pixel above its
      // horizontal grid line.
      f.labels.push_back(std::to_string(18 - 3 * i) + " dB");
      f.labelAt.push_back({1150, 50.0 + i * 50});
    }
    const char* header[] = {"Kestin EQ",
                            "Default",
                            "A",
                            "B",
                            "Copy",
                            "Zero Latency",
                            "Analyzer",
                            "Options",
                            "?",
                            "WET",
                            "GAIN",
                            "SCALE",
                            "OUTPUT",
                            "Auto Gain",
                            "Bypass",
                            "100 %",
                            "0.0 dB",
                            "Bell 1.00 kHz 0.0 dB Q 0.71",
                            "Low Shelf 120 Hz +3.5 dB",
                            "High Cut 18.0 kHz 24 dB/oct",
                            "Threshold -24.0 dB Range 6.0 dB",
                            "Attack 10 ms Release 120 ms"};
    // The bound must match the number of header strings. They fill rows of six, the row coming
    // from integer division: i = 21 gives column 3, row 3, so (620, 470).
    for (int i = 0; i < 22; ++i) {
      f.labels.push_back(header[i]);
      f.labelAt.push_back({20.0 + (i % 6) * 200, 20.0 + (i / 6) * 150});
    }
    return f;
  }();
  return d;
}

const kestin::resources::EmbeddedResource& FontData() {
  return *kestin::resources::FindResource("Kestin-Inter-Regular");
}

// KESTIN_BENCH_FRAMES=folder writes the last frame of each renderer there, to look at.
void WriteFrame(const Bitmap& b, const char* name) {
  // An unset or empty variable means no file is written.
  const char* dir = std::getenv("KESTIN_BENCH_FRAMES");
  if (dir != nullptr && *dir != 0)
    kestin::graphics::test::WritePng(std::string(dir) + "/" + name, b);
}

// ---- ours ----

// Pieces of the frame, as a bit mask: the whole frame is kAll.
enum FramePiece { kBackground = 1, kSpectra = 2, kCurves = 4, kText = 8, kAll = 15 };

// The order is the stacking order: later pieces cover earlier ones. One Path serves all shapes, so
// it has to be cleared before each new one or the old outline would be drawn again.
void DrawOurs(Canvas& c, const Font& font, int pieces) {
  const FrameData& d = Data();
  Path p;
  if (pieces & kBackground) {
    p.AddRect(0, 0, kWidth, kHeight);
    // Colours are alpha first, then red, green, blue, each 0 to 255; DrawCairo has the same values
    // divided by 255, with alpha last.
    c.FillPath(p, Paint::Linear(0, 0, 0, kHeight, {255, 30, 34, 42}, {255, 16, 18, 22}));
    StrokeStyle grid;
    grid.width = 1;
    p.Clear();
    for (int i = 0; i < 30; ++i) {
      // The half pixel centres a line of width 1 on a pixel column: 20.5 covers 20 to 21 rather
      // than blending over two columns.
      p.MoveTo(20.5 + i * 39, kGraphT);
      p.LineTo(20.5 + i * 39, kGraphT + kGraphH);
    }
    for (int i = 0; i < 13; ++i) {
      p.MoveTo(kGraphL, 50.5 + i * 50);
      p.LineTo(kGraphL + kGraphW, 50.5 + i * 50);
    }
    c.StrokePath(p, grid, Paint::Solid({40, 255, 255, 255}));
  }
  for (int s = 0; s < 2 && (pieces & kSpectra); ++s) {
    const std::vector<Point>& pts = d.spectra[s];
    p.Clear();
    p.MoveTo(pts[0].x, pts[0].y);
    for (const Point& q : pts) p.LineTo(q.x, q.y);
    StrokeStyle line;
    line.width = 1;
    // Stroked while the path is still open, so the outline follows the spectrum only. The two
    // corners added next close the area down to the graph's bottom for the fill, and must not be
    // outlined.
    c.StrokePath(p, line, Paint::Solid({200, 53, 230, 255}));
    p.LineTo(kGraphL + kGraphW, kGraphT + kGraphH);
    p.LineTo(kGraphL, kGraphT + kGraphH);
    p.Close();
    // Only alpha changes down the graph, from 90 at y = 32 to 0 at y = 720, about 45 halfway.
    c.FillPath(
        p, Paint::Linear(0, kGraphT, 0, kGraphT + kGraphH, {90, 53, 230, 255}, {0, 53, 230, 255}));
  }
  StrokeStyle curve;
  curve.width = 1.5;
  for (int b = 0; b < 16 && (pieces & kCurves); ++b) {
    p.Clear();
    const std::vector<Point>& pts = d.curves[b];
    p.MoveTo(pts[0].x, pts[0].y);
    for (const Point& q : pts) p.LineTo(q.x, q.y);
    // Green steps from 100 to 235 over the 16 bands, which keeps it below 255.
    c.StrokePath(p, curve, Paint::Solid({255, static_cast<int>(100 + b * 9), 170, 85}));
  }
  for (size_t i = 0; i < d.labels.size() && (pieces & kText); ++i) {
    kestin::ui::DrawTextRun(c, d.labels[i].data(), d.labels[i].size(), d.labelAt[i].x,
                            d.labelAt[i].y, font, Paint::Solid({255, 200, 205, 215}));
  }
}

void BM_FrameOurs(benchmark::State& state) {
  Bitmap b(kWidth, kHeight);
  Canvas c(b);
  auto face = Typeface::FromMemory(FontData().data, FontData().size);
  const Font font{face, 12.1};
  for (auto _ : state) {
    // Cleared every frame because translucent strokes would otherwise build up from one iteration
    // to the next. This is timed too, so BM_ClearBuffer's cost is part of each result.
    c.Clear(0);
    DrawOurs(c, font, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(b.pixels.data());
  }
  // Written after the loop, so the file output is not timed, and only for the whole frame.
  if (state.range(0) == kAll) WriteFrame(b, "frame_ours.png");
  kestin::ui::GlyphImageCache::ReleaseThisThread();
}
BENCHMARK(BM_FrameOurs)
    ->Arg(kAll)
    ->Arg(kBackground)
    ->Arg(kSpectra)
    ->Arg(kCurves)
    ->Arg(kText)
    ->Unit(benchmark::kMillisecond);

// ---- Cairo ----

void DrawCairo(cairo_t* cr, cairo_font_face_t* face,
               const std::vector<std::vector<cairo_glyph_t>>& runs, int pieces) {
  const FrameData& d = Data();
  if (pieces & kBackground) {
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgba(bg, 0, 30 / 255.0, 34 / 255.0, 42 / 255.0, 1);
    cairo_pattern_add_color_stop_rgba(bg, 1, 16 / 255.0, 18 / 255.0, 22 / 255.0, 1);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_set_source(cr, bg);
    // Filling also empties Cairo's current path, which is why nothing here corresponds to
    // Path::Clear. The context holds its own reference to the pattern, so ours can be dropped
    // straight away.
    cairo_fill(cr);
    cairo_pattern_destroy(bg);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 30; ++i) {
      cairo_move_to(cr, 20.5 + i * 39, kGraphT);
      cairo_line_to(cr, 20.5 + i * 39, kGraphT + kGraphH);
    }
    for (int i = 0; i < 13; ++i) {
      cairo_move_to(cr, kGraphL, 50.5 + i * 50);
      cairo_line_to(cr, kGraphL + kGraphW, 50.5 + i * 50);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 40 / 255.0);
    // All 43 grid lines are stroked as one shape, so crossings get the 40 / 255 alpha once, not
    // twice.
    cairo_stroke(cr);
  }
  for (int s = 0; s < 2 && (pieces & kSpectra); ++s) {
    const std::vector<Point>& pts = d.spectra[s];
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (const Point& q : pts) cairo_line_to(cr, q.x, q.y);
    cairo_set_source_rgba(cr, 53 / 255.0, 230 / 255.0, 1, 200 / 255.0);
    // The preserving call keeps the path for the fill below; a plain cairo_stroke would empty it
    // and the corner lines would start a new one.
    cairo_stroke_preserve(cr);
    cairo_line_to(cr, kGraphL + kGraphW, kGraphT + kGraphH);
    cairo_line_to(cr, kGraphL, kGraphT + kGraphH);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, kGraphT, 0, kGraphT + kGraphH);
    cairo_pattern_add_color_stop_rgba(g, 0, 53 / 255.0, 230 / 255.0, 1, 90 / 255.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 53 / 255.0, 230 / 255.0, 1, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  cairo_set_line_width(cr, 1.5);
  for (int b = 0; b < 16 && (pieces & kCurves); ++b) {
    const std::vector<Point>& pts = d.curves[b];
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (const Point& q : pts) cairo_line_to(cr, q.x, q.y);
    cairo_set_source_rgb(cr, (100 + b * 9) / 255.0, 170 / 255.0, 85 / 255.0);
    cairo_stroke(cr);
  }
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, 12.1);
  cairo_set_source_rgb(cr, 200 / 255.0, 205 / 255.0, 215 / 255.0);
  if (!(pieces & kText)) return;
  for (const auto& run : runs) cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
}

void BM_FrameCairo(benchmark::State& state) {
  Bitmap b(kWidth, kHeight);
  // Cairo draws straight into the bitmap's pixels, with rows of 1280 * 4 = 5120 bytes. It does not
  // own that memory, so b has to outlive the surface.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(b.pixels.data()),
                                          CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
  cairo_t* cr = cairo_create(surface);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face ft;
  // FreeType reads from these bytes without copying them, so they must stay in place until the
  // face is closed.
  FT_New_Memory_Face(lib, FontData().data, static_cast<FT_Long>(FontData().size), 0, &ft);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
  cairo_font_options_t* options = cairo_font_options_create();
  // Without hinting, outlines keep their unsnapped shape, and grey antialiasing avoids coloured
  // subpixel edges.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  // The same glyphs and positions as ours.
  auto ours = Typeface::FromMemory(FontData().data, FontData().size);
  const FrameData& d = Data();
  std::vector<std::vector<cairo_glyph_t>> runs;
  std::vector<uint16_t> ids;
  // Pixels per font unit at 12.1, the size used in both renderers; it turns advances into pixel
  // steps.
  const double unit = ours->ScaleForSize(12.1);
  for (size_t i = 0; i < d.labels.size(); ++i) {
    // Text becomes glyph ids here, outside the timed loop, whereas DrawOurs hands the strings to
    // DrawTextRun on every frame. Keep this in mind when comparing the text results.
    Utf8ToGlyphs(*ours, d.labels[i].data(), d.labels[i].size(), ids);
    std::vector<cairo_glyph_t> run;
    double x = d.labelAt[i].x;
    for (uint16_t g : ids) {
      run.push_back({g, x, d.labelAt[i].y});
      // Cairo takes absolute positions, so the pen is moved by hand from plain advances: in "20"
      // at x = 40 the second glyph sits at 40 plus the scaled advance of the first.
      x += ours->AdvanceUnits(g) * unit;
    }
    runs.push_back(std::move(run));
  }
  for (auto _ : state) {
    std::memset(b.pixels.data(), 0, b.pixels.size() * 4);
    // The memset changed pixels behind Cairo's back, so the surface must be told before drawing
    // goes on. The flush after drawing completes pending work before the pixels are read or
    // cleared again.
    cairo_surface_mark_dirty(surface);
    DrawCairo(cr, face, runs, static_cast<int>(state.range(0)));
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(b.pixels.data());
  }
  if (state.range(0) == kAll) WriteFrame(b, "frame_cairo.png");
  cairo_font_options_destroy(options);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(face);
  FT_Done_Face(ft);
  FT_Done_FreeType(lib);
}
// The same five masks as BM_FrameOurs, so results pair up piece by piece.
BENCHMARK(BM_FrameCairo)
    ->Arg(kAll)
    ->Arg(kBackground)
    ->Arg(kSpectra)
    ->Arg(kCurves)
    ->Arg(kText)
    ->Unit(benchmark::kMillisecond);

// The floor: clearing the 1280 x 720 buffer.
void BM_ClearBuffer(benchmark::State& state) {
  Bitmap b(kWidth, kHeight);
  Canvas c(b);
  for (auto _ : state) {
    // The same call that opens each BM_FrameOurs iteration, with nothing drawn after it.
    c.Clear(0);
    benchmark::DoNotOptimize(b.pixels.data());
  }
}
BENCHMARK(BM_ClearBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
