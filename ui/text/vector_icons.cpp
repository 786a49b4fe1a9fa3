/*
 * Draws small symbols from paths and circles whose coordinates are multiples of one scale factor,
 * offset from a corner or a centre. Band curves are replayed from a constant table; the other
 * shapes are written out in their functions. The graphics object has one current path, so each
 * path starts with PathClear, or it would continue what was left there. Line widths scale with the
 * symbol, except the chevron's, which the caller gives.
 */
#include "ui/text/vector_icons.h"

namespace kestin::ui {
namespace {

// The op decides how many of the six values count: two for a move or line, all six for a cubic,
// whose last pair is the end point.
struct Step {
  char op;  // 'M' move, 'L' line, 'C' cubic (three points)
  float p[6];
};

// The band-type curves in the 24 x 16 box, indexed by band type.
constexpr int kMaxSteps = 6;
struct Curve {
  int count;
  Step steps[kMaxSteps];
};
constexpr Curve kBandCurves[8] = {
    {3, {{'M', {1, 11}}, {'C', {8, 11, 9, 2, 12, 2}}, {'C', {15, 2, 16, 11, 23, 11}}}},
    {4, {{'M', {1, 3}}, {'L', {7, 3}}, {'C', {11, 3, 13, 11, 17, 11}}, {'L', {23, 11}}}},
    {4, {{'M', {1, 11}}, {'L', {7, 11}}, {'C', {11, 11, 13, 3, 17, 3}}, {'L', {23, 3}}}},
    {3, {{'M', {3, 13}}, {'C', {6, 4, 8, 3, 12, 3}}, {'L', {23, 3}}}},
    {3, {{'M', {1, 3}}, {'L', {12, 3}}, {'C', {16, 3, 18, 4, 21, 13}}}},
    {5,
     {{'M', {1, 3}},
      {'L', {9, 3}},
      {'C', {11, 3, 11, 13, 12, 13}},
      {'C', {13, 13, 13, 3, 15, 3}},
      {'L', {23, 3}}}},
    {3, {{'M', {3, 13}}, {'C', {8, 13, 9, 3, 12, 3}}, {'C', {15, 3, 16, 13, 21, 13}}}},
    {2, {{'M', {1, 11}}, {'L', {23, 3}}}},
};

}  // namespace

void DrawBandTypeIcon(graphics::Graphics& g, int bandType, float x, float y, float s,
                      graphics::Color colour) {
  // Keeps the index inside the eight-entry table.
  if (bandType < 0 || bandType > 7) return;
  const Curve& c = kBandCurves[bandType];
  g.PathClear();
  // With x = 10 and s = 2, the table's 23 lands at 56.
  auto px = [&](float v) { return x + s * v; };
  auto py = [&](float v) { return y + s * v; };
  for (int i = 0; i < c.count; ++i) {
    const Step& st = c.steps[i];
    if (st.op == 'M') {
      g.PathMoveTo(px(st.p[0]), py(st.p[1]));
    } else if (st.op == 'L') {
      g.PathLineTo(px(st.p[0]), py(st.p[1]));
    } else {
      g.PathCubicTo(px(st.p[0]), py(st.p[1]), px(st.p[2]), py(st.p[3]), px(st.p[4]), py(st.p[5]));
    }
  }
  g.PathStroke(colour, 1.8f * s);
}

void DrawPlacementIcon(graphics::Graphics& g, int placement, float x, float y, float s,
                       uint32_t cutOut) {
  const float r = 5.5f * s;
  const float lx = x + 9 * s, rx = x + 15 * s, cy = y + 7 * s;
  const bool left = placement == 1, right = placement == 2, mid = placement == 3,
             side = placement == 4;
  if (left || side) g.FillCircle(kIconHighlight, lx, cy, r);
  if (right || side) g.FillCircle(kIconHighlight, rx, cy, r);
  // The circles' centres are 6 s apart with radius 5.5 s, so they cross where cos a = 3 / 5.5,
  // about 57 degrees off the horizontal. Measured clockwise from 12 o'clock that is 33 and 147 on
  // the left circle, 213 and 327 on the right, and the two arcs enclose the overlap.
  if (side || mid) {
    g.PathClear();
    g.PathArc(lx, cy, r, 33, 147);
    g.PathArc(rx, cy, r, 213, 327);
    g.PathClose();
    g.PathFill(side ? graphics::Color::FromRgb(cutOut & 0xFFFFFFu, 255) : kIconHighlight);
  }
  // Outlines come last so that no fill covers them.
  g.DrawCircle(kPlacementOutline, lx, cy, r, nullptr, 0.9f * s);
  g.DrawCircle(kPlacementOutline, rx, cy, r, nullptr, 0.9f * s);
}

void DrawPowerIcon(graphics::Graphics& g, float cx, float cy, float e, graphics::Color colour) {
  g.PathClear();
  g.PathMoveTo(cx, cy - 9 * e);
  g.PathLineTo(cx, cy - e);
  g.PathStroke(colour, 2.4f * e);
  g.PathClear();
  // Leaves a 91 degree gap centred on the top, where the stem stands.
  g.PathArc(cx, cy + 0.2f * e, 8 * e, 45.5f, 314.5f);
  g.PathStroke(colour, 2.4f * e);
}

void DrawHeadphonesIcon(graphics::Graphics& g, float cx, float cy, float e,
                        graphics::Color colour) {
  g.PathClear();
  g.PathMoveTo(cx - 7 * e, cy + 3 * e);
  g.PathLineTo(cx - 7 * e, cy);
  g.PathArc(cx, cy, 7 * e, -90, 90);
  g.PathLineTo(cx + 7 * e, cy + 3 * e);
  g.PathStroke(colour, 1.8f * e);
  g.FillRoundRect(colour, {cx - 8.5f * e, cy + e, cx - 4.5f * e, cy + 8 * e}, 1.5f * e);
  g.FillRoundRect(colour, {cx + 4.5f * e, cy + e, cx + 8.5f * e, cy + 8 * e}, 1.5f * e);
}

void DrawTriangleIcon(graphics::Graphics& g, float cx, float cy, float e, graphics::Color colour) {
  g.PathClear();
  g.PathMoveTo(cx, cy - 7 * e);
  g.PathLineTo(cx + 7.5f * e, cy + 6 * e);
  g.PathLineTo(cx - 7.5f * e, cy + 6 * e);
  g.PathClose();
  g.PathStroke(colour, 1.8f * e);
}

void DrawChevron(graphics::Graphics& g, float cx, float cy, float a, float b, bool up,
                 graphics::Color colour, float lineWidth) {
  // Negating b swaps the tip and the ends: with cy = 10 and b = 2 the tip moves from 12 to 8.
  if (up) b = -b;
  g.PathClear();
  g.PathMoveTo(cx - a, cy - b);
  g.PathLineTo(cx, cy + b);
  g.PathLineTo(cx + a, cy - b);
  g.PathStroke(colour, lineWidth);
}

}  // namespace kestin::ui
