/*
 * Builds the fixed list of scenes as small functions that draw through SceneTarget, so any
 * implementation of that interface can run them. MakeScenes fills the list once, on the first call
 * of AllScenes, and the helpers above it build paths and stroke styles. Star and Zigzag leave
 * their path current for the caller to fill or stroke. Scenes that change the transform or clip do
 * so between Save and Restore, so that each part starts from plain coordinates. Sizes, coordinates
 * and colours all feed the recorded hashes, so a change to a visible one moves a hash.
 */
#include "tests/framework/graphics/scenes.h"

#include <cmath>

#include "framework/graphics/det_math.h"

namespace kestin::graphics::test {
namespace {

// The order is alpha, red, green, blue. kGreen, with alpha 200, is the one translucent colour
// here, so what lies under it shows through.
const Color kBlue{255, 40, 110, 220};
const Color kRed{255, 220, 50, 40};
const Color kGreen{200, 30, 170, 60};
const Color kGold{255, 214, 170, 85};
const Color kInk{255, 20, 24, 30};

// Our own sine and cosine, so that both platforms draw the same geometry.
double Cos(double radians) {
  double s, c;
  SinCos(radians, s, c);
  return c;
}
double Sin(double radians) {
  double s, c;
  SinCos(radians, s, c);
  return s;
}

// Steps of 144 degrees visit every second corner, and five of them make 720 degrees, two full
// turns. The outline therefore winds twice round the middle: the nonzero rule fills the inner
// pentagon and even-odd leaves it open. The first corner is at -90 degrees, the top, since y grows
// downwards.
void Star(SceneTarget& t, double cx, double cy, double r) {
  t.NewPath();
  for (int i = 0; i < 5; ++i) {
    const double a = (i * 144.0 - 90.0) * kPi / 180.0;
    if (i == 0) {
      t.MoveTo(cx + r * Cos(a), cy + r * Sin(a));
    } else {
      t.LineTo(cx + r * Cos(a), cy + r * Sin(a));
    }
  }
  t.Close();
}

// An open line with turns of different sharpness, 100 wide and 26 high from (x, y). It is not
// closed, so its ends get caps.
void Zigzag(SceneTarget& t, double x, double y) {
  t.NewPath();
  t.MoveTo(x, y + 20);
  t.LineTo(x + 25, y);
  t.LineTo(x + 45, y + 24);
  t.LineTo(x + 60, y + 2);
  t.LineTo(x + 90, y + 10);
  t.LineTo(x + 100, y + 26);
}

// Starts from a default StrokeStyle, so assigning the result to a style in use also drops its
// dashes and dash offset.
StrokeStyle Style(double w, LineJoin j, LineCap c) {
  StrokeStyle s;
  s.width = w;
  s.join = j;
  s.cap = c;
  return s;
}

// Scene names are the keys of the recorded hashes in the hash test, which fails for a scene
// without an entry. That test also takes the first scene by index for its repeated drawing, so
// order matters there.
std::vector<Scene> MakeScenes() {
  std::vector<Scene> s;
  s.push_back({"fill_rules", 200, 110, [](SceneTarget& t) {
                 Star(t, 50, 55, 45);
                 t.Fill(kBlue, FillRule::kNonZero);
                 Star(t, 150, 55, 45);
                 t.Fill(kRed, FillRule::kEvenOdd);
                 // Nested rectangles of the same direction: nonzero fills the hole, even-odd keeps
                 // it.
                 t.NewPath();
                 t.Rect(10.5, 10.25, 25, 20);
                 t.Rect(15.3, 15.6, 12, 8);
                 t.Fill(kGreen, FillRule::kEvenOdd);
               }});
  s.push_back({"curves", 200, 120, [](SceneTarget& t) {
                 t.NewPath();
                 t.MoveTo(10, 100);
                 t.CurveTo(40, 0, 80, 160, 110, 40);
                 t.CurveTo(130, 10, 170, 30, 190, 100);
                 t.Close();
                 t.Fill(kBlue, FillRule::kNonZero);
                 t.NewPath();
                 t.MoveTo(20, 20);
                 // The inner control points cross over, so the curve is an S that runs exactly
                 // vertical at its midpoint, (100, 65).
                 t.CurveTo(180, 20, 20, 110, 180, 110);
                 t.Stroke(kRed, Style(3, LineJoin::kMiter, LineCap::kButt));
               }});
  s.push_back({"arcs", 200, 120, [](SceneTarget& t) {
                 t.NewPath();
                 t.Arc(40, 40, 30, 0, 360);
                 t.Close();
                 t.Fill(kGold, FillRule::kNonZero);
                 // A pie slice and an open arc stroke.
                 t.NewPath();
                 t.MoveTo(120, 50);
                 // The centre is already the current point, so the slice gets one straight side
                 // before the arc and the other from Close. The arc runs from about (140, 15.4) to
                 // (140, 84.6), on the right of the centre.
                 t.Arc(120, 50, 40, 30, 150);
                 t.Close();
                 t.Fill(kGreen, FillRule::kNonZero);
                 t.NewPath();
                 // The sweep is 269 degrees, which leaves a gap of 91 degrees centred on 12
                 // o'clock.
                 t.Arc(60, 85, 25, 45.5, 314.5);
                 t.Stroke(kInk, Style(4, LineJoin::kMiter, LineCap::kButt));
                 t.NewPath();
                 // A negative start angle: the arc goes from 9 o'clock over the top to 3 o'clock.
                 t.Arc(160, 95, 18.3, -90, 90);
                 t.Stroke(kBlue, Style(2.5, LineJoin::kMiter, LineCap::kRound));
               }});
  s.push_back({"joins", 130, 150, [](SceneTarget& t) {
                 const LineJoin joins[3] = {LineJoin::kMiter, LineJoin::kRound, LineJoin::kBevel};
                 for (int i = 0; i < 3; ++i) {
                   // Rows start at y = 12, 57 and 102, far enough apart that the 9 wide strokes do
                   // not touch.
                   Zigzag(t, 15, 12 + i * 45);
                   t.Stroke(kBlue, Style(9, joins[i], LineCap::kButt));
                 }
               }});
  s.push_back({"caps", 130, 110, [](SceneTarget& t) {
                 const LineCap caps[3] = {LineCap::kButt, LineCap::kRound, LineCap::kSquare};
                 for (int i = 0; i < 3; ++i) {
                   t.NewPath();
                   t.MoveTo(20, 20 + i * 30);
                   t.LineTo(105, 30 + i * 30);
                   // With width 12, round and square caps reach 6 past each end point, while butt
                   // caps stop at it.
                   t.Stroke(kRed, Style(12, LineJoin::kMiter, caps[i]));
                 }
                 // Zero-length segments: a dot with round caps, nothing with butt caps.
                 t.NewPath();
                 t.MoveTo(115.3, 20.6);
                 t.LineTo(115.3, 20.6);
                 t.Stroke(kBlue, Style(8, LineJoin::kMiter, LineCap::kRound));
                 t.NewPath();
                 t.MoveTo(115, 50);
                 t.LineTo(115, 50);
                 t.Stroke(kBlue, Style(8, LineJoin::kMiter, LineCap::kButt));
               }});
  s.push_back({"dashes", 200, 100, [](SceneTarget& t) {
                 StrokeStyle st = Style(3, LineJoin::kMiter, LineCap::kButt);
                 st.dashes = {10, 5};
                 t.NewPath();
                 t.MoveTo(10, 15);
                 t.LineTo(190, 25);
                 t.Stroke(kInk, st);
                 st.dashes = {2, 4, 8, 4};
                 // The pattern is 18 long. Starting 3 into it skips the first dash of 2 and 1 of
                 // the gap, so the line begins with 3 units of gap before the dash of 8.
                 st.dashOffset = 3;
                 st.cap = LineCap::kRound;
                 t.NewPath();
                 t.MoveTo(10, 50);
                 t.CurveTo(60, 10, 120, 110, 190, 50);
                 t.Stroke(kBlue, st);
                 st = Style(1, LineJoin::kMiter, LineCap::kButt);
                 st.dashes = {4, 3};
                 t.NewPath();
                 // A line of width 1 centred on 85.5 covers exactly pixel row 85. Its start at
                 // 10.5 makes the first dash begin halfway across a pixel.
                 t.MoveTo(10.5, 85.5);
                 t.LineTo(190.5, 85.5);
                 t.Stroke(kRed, st);
                 // A closed rectangle whose dash runs through its start corner.
                 st = Style(3, LineJoin::kMiter, LineCap::kButt);
                 st.dashes = {14, 6};
                 // The outline is 132 long, so it ends at 9 + 132 = 141, which is 1 into a new 14
                 // unit dash. At the start 5 units of a dash are left, so the two pieces meet at
                 // the corner.
                 st.dashOffset = 9;  // on at the start, and the last dash runs into it
                 t.NewPath();
                 t.Rect(150, 40, 36, 30);
                 t.Stroke(kGreen, st);
               }});
  s.push_back({"transforms", 200, 140, [](SceneTarget& t) {
                 t.Save();
                 t.Transform(1, 0, 0, 1, 60, 60);
                 const double a = 30 * kPi / 180;
                 // Concatenated after the move, the rotation acts on the points first, so the
                 // rectangle, centred on the origin, turns about (60, 60).
                 t.Transform(Cos(a), Sin(a), -Sin(a), Cos(a), 0, 0);
                 t.NewPath();
                 t.Rect(-30, -20, 60, 40);
                 t.Fill(kGreen, FillRule::kNonZero);
                 // The path is still there after the fill, so the same rectangle is outlined, and
                 // the ink covers the fill's edge.
                 t.Stroke(kInk, Style(2, LineJoin::kMiter, LineCap::kButt));
                 t.Restore();
                 t.Save();
                 // Squeezed and skewed: the pen squeezes too.
                 t.Transform(2.0, 0.3, 0.4, 0.7, 110, 30);
                 t.NewPath();
                 t.Arc(20, 40, 20, 0, 360);
                 t.Close();
                 t.Stroke(kRed, Style(4, LineJoin::kRound, LineCap::kRound));
                 t.Restore();
                 t.Save();
                 // Scale and offset together: (30, 20) lands on (55.25, 130.75), and the pen of 3
                 // becomes 4.5 pixels wide.
                 t.Transform(1.5, 0, 0, 1.5, 10.25, 100.75);
                 t.NewPath();
                 t.MoveTo(0, 0);
                 t.LineTo(30, 20);
                 t.LineTo(60, 0);
                 t.Stroke(kBlue, Style(3, LineJoin::kMiter, LineCap::kSquare));
                 t.Restore();
               }});
  s.push_back({"clips", 200, 120, [](SceneTarget& t) {
                 t.Save();
                 t.NewPath();
                 t.Arc(60, 60, 45, 0, 360);
                 t.Close();
                 t.ClipWithPath(FillRule::kNonZero);
                 for (int i = 0; i < 12; ++i) {
                   t.NewPath();
                   // The circle spans x from 15 to 105, so the first bar (10 to 15) and the last
                   // (109 to 114) must leave no mark.
                   t.Rect(10 + i * 9, 10, 5, 100);
                   t.Fill(i % 2 ? kBlue : kRed, FillRule::kNonZero);
                 }
                 t.Restore();
                 t.Save();
                 t.NewPath();
                 t.Rect(120, 20, 60, 80);
                 t.ClipWithPath(FillRule::kNonZero);
                 t.NewPath();
                 t.Rect(130.5, 10.5, 60, 40);
                 // Clips intersect: what is left runs from 130.5 to 180 across and from 20 to 50.5
                 // down, and the star shows just inside that.
                 t.ClipWithPath(FillRule::kNonZero);
                 Star(t, 150, 50, 45);
                 t.Fill(kGold, FillRule::kEvenOdd);
                 t.Restore();
                 // Rectangle clips: on whole pixels (a plain bounds clip) and on fractions (a
                 // mask).
                 t.Save();
                 t.ClipRect(100, 100, 40, 15);
                 // Together the two rectangles leave 110.5 to 140 across and 100 to 115 down,
                 // which cuts the circle at the top, right and bottom.
                 t.ClipRect(110.5, 95.25, 60, 30);
                 t.NewPath();
                 t.Arc(130, 108, 14, 0, 360);
                 t.Close();
                 t.Fill(kGreen, FillRule::kNonZero);
                 t.Restore();
               }});
  s.push_back(
      {"gradients", 200, 120, [](SceneTarget& t) {
         t.NewPath();
         t.Rect(10, 10, 180, 30);
         // The axis is horizontal, so colour depends on x alone, with the even mix at x = 100.
         t.FillLinear(10, 0, 190, 0, {{0, {255, 255, 0, 0}}, {1, {255, 0, 0, 255}}});
         t.NewPath();
         t.Rect(10, 50, 85, 60);
         // Both stops have the same red, green and blue; just alpha falls, from 200 to 0, so the
         // colour fades without shifting.
         t.FillLinear(10, 50, 10, 110, {{0, {200, 53, 230, 255}}, {1, {0, 53, 230, 255}}});
         t.NewPath();
         t.Arc(145, 80, 35, 0, 360);
         t.Close();
         // The axis joins opposite corners of the circle's bounding box, so the middle stop falls
         // on its centre, (145, 80).
         t.FillLinear(
             110, 45, 180, 115,
             {{0, {255, 250, 250, 250}}, {0.5, {255, 214, 170, 85}}, {1, {255, 30, 30, 60}}});
       }});
  s.push_back({"images", 200, 120, [](SceneTarget& t) {
                 // Built on the first draw and shared by later ones, so each target samples
                 // identical pixels.
                 static const Bitmap img = TestImage();
                 t.DrawImage(img, 10, 10, 16, 16, Sampling::kNearest);
                 // The 8 by 6 image grows 8 times across but 10 2/3 times down, so the source rows
                 // do not end on whole pixels. The next call repeats the size with the other
                 // sampling.
                 t.DrawImage(img, 40, 10, 64, 64, Sampling::kNearest);
                 t.DrawImage(img, 120, 10, 64, 64, Sampling::kBilinear);
                 t.Save();
                 const double a = 20 * kPi / 180;
                 t.Transform(Cos(a), Sin(a), -Sin(a), Cos(a), 40, 80);
                 t.DrawImage(img, 0, 0, 40, 24, Sampling::kBilinear);
                 t.Restore();
               }});
  s.push_back({"thin_lines", 200, 100, [](SceneTarget& t) {
                 const double widths[5] = {0.25, 0.5, 1.0, 1.5, 2.0};
                 for (int i = 0; i < 5; ++i) {
                   t.NewPath();
                   t.MoveTo(10, 10 + i * 8);
                   // Whole y values put the line on the border between two pixel rows: width 1
                   // covers half of each, and width 0.25 an eighth of each.
                   t.LineTo(190, 10 + i * 8);
                   t.Stroke(kInk, Style(widths[i], LineJoin::kMiter, LineCap::kButt));
                   t.NewPath();
                   t.MoveTo(10 + i * 35, 60);
                   t.LineTo(40 + i * 35, 95);
                   t.Stroke(kInk, Style(widths[i], LineJoin::kMiter, LineCap::kButt));
                 }
               }});
  s.push_back({"blending", 160, 120, [](SceneTarget& t) {
                 t.NewPath();
                 t.Rect(0, 0, 160, 120);
                 // The opaque background comes first, so the three circles blend over known
                 // pixels. Each has alpha 128, about half, and where all three overlap roughly an
                 // eighth of the background remains. Their order decides the mixed colours.
                 t.Fill({255, 40, 44, 52}, FillRule::kNonZero);
                 t.NewPath();
                 t.Arc(60, 50, 35, 0, 360);
                 t.Close();
                 t.Fill({128, 255, 60, 60}, FillRule::kNonZero);
                 t.NewPath();
                 t.Arc(95, 50, 35, 0, 360);
                 t.Close();
                 t.Fill({128, 60, 255, 60}, FillRule::kNonZero);
                 t.NewPath();
                 t.Arc(78, 80, 35, 0, 360);
                 t.Close();
                 t.Fill({128, 60, 60, 255}, FillRule::kNonZero);
               }});
  s.push_back({"polyline", 300, 120, [](SceneTarget& t) {
                 // Many short segments, as the response curves and spectra are drawn.
                 t.NewPath();
                 // 291 points one unit apart, from x = 5 to 295, with y kept between 20 and 100 by
                 // the factor 40 around 60.
                 for (int i = 0; i <= 290; ++i) {
                   const double x = 5 + i, y = 60 + 40 * Sin(i * 0.05) * Cos(i * 0.013);
                   if (i == 0) {
                     t.MoveTo(x, y);
                   } else {
                     t.LineTo(x, y);
                   }
                 }
                 t.Stroke(kBlue, Style(1.5, LineJoin::kRound, LineCap::kButt));
                 // Stroke leaves the path, so these lines carry the curve on from its last point
                 // down to y = 115 and back, and Close returns to (5, 60). The fill then goes over
                 // the stroke's lower half.
                 t.LineTo(295, 115);
                 t.LineTo(5, 115);
                 t.Close();
                 t.FillLinear(0, 20, 0, 115, {{0, {90, 53, 230, 255}}, {1, {0, 53, 230, 255}}});
               }});
  return s;
}

}  // namespace

// The list is made on the first call and never changed, so references to its scenes stay valid
// until the program ends.
const std::vector<Scene>& AllScenes() {
  static const std::vector<Scene> scenes = MakeScenes();
  return scenes;
}

Bitmap TestImage() {
  Bitmap b(8, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int a = (x == 7) ? 128 : 255;
      const int r = (x + y) % 2 ? 230 : 30, g = x * 30, bl = y * 40;
      // The index uses 8 as the row length and must follow the bitmap's width. Red alternates like
      // a checkerboard, while green and blue rise by column and row. At (7, 0) alpha 128 turns red
      // 230 and green 210 into about 115 and 105.
      b.pixels[y * 8 + x] = Premultiply(a, r, g, bl);
    }
  }
  return b;
}

}  // namespace kestin::graphics::test
