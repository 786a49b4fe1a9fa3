// What the band panel and the band readout draw.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plugin/params/param_defs.h"
#include "ui/graph/band_colours.h"
#include "ui/panel/band_panel.h"
#include "ui/panel/editor_value_text.h"
#include "ui/text/palette.h"
#include "ui/text/text_fit.h"
#include "ui/text/text_style.h"
#include "ui/text/vector_icons.h"

namespace kestin::ui {

namespace {

using graphics::Align;
using graphics::Color;
using graphics::Rect;

constexpr const char* kBold = palette::kBoldFont;
constexpr const char* kRegular = palette::kRegularFont;
constexpr uint32_t kCardTop = palette::kListGround;
constexpr uint32_t kCardBottom = 0x111317;
constexpr uint32_t kBox = palette::kKnobTrack;
constexpr uint32_t kBoxOutline = palette::kListLine;
constexpr uint32_t kKnobBody = palette::kKnobBody;
constexpr uint32_t kKnobOutline = palette::kKnobOutline;
constexpr uint32_t kAccent = palette::kAccent;
constexpr uint32_t kValueText = 0xF1E4C2;
constexpr uint32_t kCaption = palette::kLabel;
constexpr uint32_t kChoiceText = palette::kListText;
constexpr uint32_t kButtonText = 0xD8DCE4;
constexpr uint32_t kOnAccent = palette::kOnAccent;
constexpr uint32_t kDimCaption = palette::kDimText;
constexpr uint32_t kIconRest = 0xAEB4BD;
constexpr uint32_t kHoverOutline = 0x6A707A;
constexpr uint32_t kRestOutline = palette::kListLine;
constexpr uint32_t kDeleteHot = 0xFF6B6B;
constexpr uint32_t kCut = 0xDD6446;
constexpr uint32_t kBoost = 0x93BE5A;
constexpr uint32_t kWarningLine = palette::kWarning;
// Alpha for disabled items and for an inactive section, about 30 percent of 255.
constexpr uint8_t kDim = 77;
constexpr float kMiniPadding = 3.0f;   // panel units between a box's edge and its content
constexpr float kChevronRoom = 18.0f;  // panel units at a choice box's right: the chevron and a gap
constexpr float kCaptionGap = 4.0f;    // editor units between two mini captions' rooms
constexpr float kReadoutPadding = 6.0f;
// What a text keeps from a box's edge above or below it: the 1-unit outline and half a unit
// (the fit itself keeps a device pixel more).
constexpr float kOutlineRoom = 1.5f;
constexpr float kNumberFloorShare = 0.5f;  // the smallest the band tab's number is drawn
constexpr float kShortestPointer =
    3.0f;  // panel units; a pointer its texts leave less of is not drawn

Color C(uint32_t rgb, int alpha = 255) {
  return Color::FromRgb(rgb, alpha);
}
Rect R(const LayoutRect& r) {
  return r.ToRect();
}
// Takes four edges, not a corner and a size as LayoutRect does.
Rect Bx(float l, float t, float r, float b) {
  return {l, t, r, b};
}

// A text aligned in r that stays inside room (r itself when none is given).
void Text(graphics::Graphics& g, const std::string& s, const Rect& r, float size, uint32_t colour,
          int alpha, const char* font = kBold, Align align = Align::kCenter,
          const Rect* room = nullptr) {
  if (s.empty()) return;
  graphics::Text style = MakeTextStyle(size, colour, font, align);
  style.fgColor.a = alpha;
  DrawFittedText(g, style, s.c_str(), r, room != nullptr ? *room : r);
}

// The band tab's half-width at height yy: the hump rises from the card's bottom edge along two
// cubic curves (left half: (x, y + h) with controls (x + 26w/84, y + h) and (x + 26w/84, y + h/20)
// to (x + w/2, y + h/20)).
float TabHalfWidthAt(float x, float y, float w, float h, float yy) {
  auto curve = [](float p0, float p1, float p2, float p3, float t) {
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
  };
  const float top = y + h / 20, bottom = y + h;
  // Above the hump's top there is no width at all, and from the bottom edge down the full
  // half-width holds. Between them the curve parameter has to be searched for.
  if (yy <= top) return 0.0f;
  if (yy >= bottom) return w / 2;
  // Bisection for the t at which the left curve reaches height yy; 30 halvings exhaust float
  // precision. This works because the curve's y only falls from bottom to top.
  float lo = 0, hi = 1;  // y falls as t grows
  for (int i = 0; i < 30; ++i) {
    const float mid = 0.5f * (lo + hi);
    if (curve(bottom, bottom, top, top, mid) > yy)
      lo = mid;
    else
      hi = mid;
  }
  // The x of the same curve at the t found, turned into a distance from the tab's middle. For x =
  // y = 0, w = 84, h = 20 and yy = 10.5, t is 0.5 and the curve's x is 24.75, so the half-width is
  // 17.25.
  const float cx = curve(x, x + 26 * w / 84, x + 26 * w / 84, x + w / 2, 0.5f * (lo + hi));
  return x + w / 2 - cx;
}

void FillBox(graphics::Graphics& g, const Rect& r, float radius, uint32_t fill, uint32_t outline,
             int alpha = 255) {
  // The outline is drawn on a rectangle half a unit smaller on each side, so a one-unit line stays
  // inside r and does not spill over its edge.
  g.FillRoundRect(C(fill, alpha), r, radius);
  g.DrawRoundRect(C(outline, alpha), r.GetPadded(-0.5f), radius);
}

}  // namespace

// Draws the whole panel from back to front: the background comes first because it would cover
// everything else. The band's parameters are read once and handed to the steps, while the
// rectangles come from the geometry member, so that has to be laid out for the current band and
// size before a draw.
void Panel::Draw(graphics::Graphics& g) {
  if (band < 0) return;
  const BandParams b = ReadSelectedBand();
  const PanelGeometry& G = geometry;
  DrawPanelBackground(g, b);
  DrawRoundButton(g, G.enableRect, b.active != 0, false, kItemEnable);
  DrawRoundButton(g, G.deleteRect, false, true, kItemDelete);
  DrawSizeToggle(g);
  DrawKnobItem(g, b, kItemFrequency, "FREQ");
  DrawKnobItem(g, b, kItemGain, "GAIN");
  DrawKnobItem(g, b, kItemQ, "Q");
  DrawChoiceBox(g, G.typeRect, kMenuIconBandType, b.type);
  DrawChoiceBox(g, G.placeRect, kMenuIconPlacement, b.placement);
  DrawListenButton(g, G.soloRect, "Solo", kListenSolo);
  DrawListenButton(g, G.deltaRect, "Delta", kListenDelta);
  DrawSlopeSelector(g, b);
  // Without the dynamics section nothing below is drawn, and MiniCaptionCentres leaves out the
  // same items; the two conditions have to stay alike.
  if (!G.dynamics) return;
  const float s = G.scale;
  DrawRoundButton(g, G.dynamicsRect, b.dynamics != 0, false, kItemDynamics);
  {
    graphics::Text style = MakeTextStyle(G.mini ? 11 * s : 15 * s, kDimCaption, kBold);
    style.angle = -90.0f;
    DrawFittedText(g, style, G.mini ? "DYN" : "DYNAMICS", R(G.dynamicsCaptionRect));
  }
  // The null captions in the normal size are drawn further down, in label boxes of their own
  // beside the knobs. Threshold passes its caption in both sizes.
  DrawKnobItem(g, b, kItemRange, G.mini ? "RANGE" : nullptr);
  DrawKnobItem(g, b, kItemRatio, G.mini ? "RATIO" : nullptr);
  DrawKnobItem(g, b, kItemThreshold, "THRESH");
  DrawKnobItem(g, b, kItemAttack, G.mini ? "ATTACK" : nullptr);
  DrawKnobItem(g, b, kItemRelease, G.mini ? "RELEASE" : nullptr);
  if (!G.mini) {
    const int a = b.dynamics != 0 ? 255 : kDim;
    const std::pair<const LayoutRect*, const char*> captions[4] = {
        {&G.rangeLabelRect, "RANGE"},
        {&G.ratioLabelRect, "RATIO"},
        {&G.attackLabelRect, "ATTACK"},
        {&G.releaseLabelRect, "RELEASE"}};
    for (const auto& [rect, text] : captions) {
      // Right-aligned a little inside the box: a capital's ink may reach past its advance.
      const Rect box = R(*rect);
      const Rect at = Bx(box.L, box.T, box.R - 2 * kTextClearance, box.B);
      Text(g, text, at, 12 * s, kCaption, a, kBold, Align::kFar, &box);
    }
  }
  DrawSidechainSelector(g, b);
  if (G.mini)
    DrawMeterMini(g, b);
  else
    DrawMeterNormal(g, b);
}

// Paints the card, its coloured top strip, the divider and the numbered tab. Two clip regions are
// set on the way and each has to be released before the next step, or the later drawing would be
// cut to it.
void Panel::DrawPanelBackground(graphics::Graphics& g, const BandParams& /*b*/) {
  const float s = geometry.scale;
  const Rect r = R(geometry.panelRect);
  const float radius = 10 * s;
  g.PathClear();
  g.PathRoundRect(r, radius);
  g.PathFill(graphics::Paint::Linear(r.L, r.T, r.L, r.B, C(kCardTop), C(kCardBottom)));
  g.PathClear();
  g.DrawRoundRect(C(palette::kWhite, 18), r.GetPadded(-0.5f), radius);
  const Color colour = C(static_cast<uint32_t>(BandColour(band)));
  // The strip is the full rounded card filled again in the band's colour but clipped to its top 2
  // units, so its ends follow the rounded corners. It stays at least 2 units high when the scale
  // drops below 1.
  g.PathClipRegion(Bx(r.L, r.T, r.R, r.T + std::max(2 * s, 2.0f)));
  g.FillRoundRect(colour, r, radius);
  g.PathClipRegion();
  if (geometry.dynamics) {
    const LayoutRect& d = geometry.dividerRect;
    const float cx = d.x + d.w / 2;
    g.FillRect(C(palette::kWhite, 20), Bx(cx - s / 2, d.y, cx + s / 2, d.y + d.h));
  }
  const LayoutRect& t = geometry.tabRect;
  const float x = t.x, y = t.y, w = t.w, h = t.h;
  // Stopping one unit above the card's bottom keeps the tab from painting over the outline there.
  g.PathClipRegion(Bx(r.L, r.T, r.R, r.B - 1));
  g.PathClear();
  g.PathMoveTo(x, y + h);
  // Left and right halves mirror each other around w / 2 (26 and 58 of 84). TabHalfWidthAt repeats
  // the left curve's numbers to fit the digits, so a change of shape has to be made in both
  // places.
  g.PathCubicTo(x + 26 * w / 84, y + h, x + 26 * w / 84, y + h / 20, x + w / 2, y + h / 20);
  g.PathCubicTo(x + 58 * w / 84, y + h / 20, x + 58 * w / 84, y + h, x + w, y + h);
  g.PathClose();
  g.PathFill(colour);
  g.PathClear();
  g.PathClipRegion();
  char number[16];
  std::snprintf(number, sizeof number, "%d", band + 1);
  // The number stands inside the hump on a line just above the card's bottom edge, where the
  // hump is widest; a number too big for it there is drawn smaller until it clears the curve.
  const float floor = std::min(y + h, r.B) - 1 - 2 * kTextClearance;
  graphics::Text style = MakeTextStyle(12 * s, palette::kBlack, kBold);
  // The em is read back from the style, and each trial size below is a share k of it; the style
  // itself keeps its full size until a share has been accepted.
  const float em = style.size;
  Rect measured = R(t);
  // Measured once at full size. The loop scales this width by k, as a text's width grows nearly in
  // proportion to its size.
  const float width = g.MeasureText(style, number, measured);
  float k = 1.0f;
  auto boxFor = [&](float share) {
    // A box whose ink rows (InkRows) end at the floor.
    const float middle = floor - 0.364f * share * em - 0.5f;
    return Bx(x, middle - 7.5f * s, x + w, middle + 7.5f * s);
  };
  // A number cannot be cut, so it may go below the usual floor; one that does not clear the
  // curve even there is left out (the tab's colour still tells the band).
  bool fits = false;
  for (; k >= kNumberFloorShare; k -= 0.02f) {
    float top = 0, bottom = 0;
    InkRows(boxFor(k), em * k, top, bottom, number);
    // Twice the clearance: the curve's edge pixels reach half a pixel inwards, and so may the
    // figure's rounded top.
    const float half = TabHalfWidthAt(x, y, w, h, top - kTextClearance) - 2.5f * kTextClearance;
    // Two conditions: half the number's width fits the hump at the height of its ink top, where
    // the hump is narrowest for it, and that ink top lies below the hump's crown. Sizes are tried
    // from large to small, so the first that passes is the largest.
    fits = width * k / 2 <= half && top >= y + h / 20 + 2 * kTextClearance;
    if (fits) break;
  }
  if (!fits) return;
  style.size = em * k;
  const Rect box = boxFor(k);
  const Rect room = Bx(x, y + h / 20, x + w, floor);
  DrawFittedText(g, style, number, box, room);
}

// Draws the enable, dynamics and delete buttons. The colours follow a fixed precedence: a button
// that is on keeps the accent even under the mouse, then comes the delete button's warning colour
// on hover, then the plain hover outline.
void Panel::DrawRoundButton(graphics::Graphics& g, const LayoutRect& r, bool on, bool isDelete,
                            int32_t item) {
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, w = r.w;
  const bool over = hoveredItem == item;
  const bool hot = isDelete && over;
  g.FillCircle(C(on ? kAccent : kBox), cx, cy, w / 2);
  const uint32_t outline = on ? kAccent : hot ? kDeleteHot : over ? kHoverOutline : kRestOutline;
  g.DrawCircle(C(outline), cx, cy, w / 2 - 0.5f);
  const Color icon = C(on ? kOnAccent : hot ? kDeleteHot : kIconRest);
  if (isDelete) {
    // A cross of two lines through the centre, each reaching w / 8 to either side and w / 20
    // thick, so it scales with the button.
    g.DrawLine(icon, cx - w / 8, cy - w / 8, cx + w / 8, cy + w / 8, nullptr, w / 20);
    g.DrawLine(icon, cx + w / 8, cy - w / 8, cx - w / 8, cy + w / 8, nullptr, w / 20);
  } else {
    DrawPowerIcon(g, cx, cy, w / 48, icon);
  }
}

void Panel::DrawSizeToggle(graphics::Graphics& g) {
  const LayoutRect& r = geometry.sizeRect;
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, R2 = r.w / 2;
  g.FillCircle(hoveredItem == kItemSize ? Color{255, 69, 74, 83} : C(kBox), cx, cy, R2);
  g.DrawCircle(C(kAccent), cx, cy, R2 - 0.5f);
  // The chevron's direction flag compares two states: changing either the panel's edge or its size
  // turns it round, changing both leaves it as it was.
  DrawChevron(g, cx, cy, 0.38f * R2, 0.2f * R2, placement.atTop != geometry.mini, C(kAccent),
              0.16f * R2);
}

// Draws one value item, as a ring knob in the normal size and as a box in the mini size. The texts
// are fitted before anything is painted, because the knob's pointer is shortened to stay off their
// ink, and they are drawn last so that the body does not cover them.
void Panel::DrawKnobItem(graphics::Graphics& g, const BandParams& b, int32_t id,
                         const char* caption) {
  const PanelItem& row = FindPanelItem(id);
  // In the mini size all items share one style, whatever their row asks for.
  const KnobStyle& st = geometry.mini ? kKnobStyleMini : *row.style;
  // The row stores a pointer to a PanelGeometry member, so the same table serves every layout.
  const LayoutRect& r = geometry.*row.rect;
  const float s = geometry.scale;
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  const int a = IsItemDisabled(id, b) ? kDim : 255;
  const int32_t p = ItemParam(row, band);
  const double v = Access().GetValue(p);
  const ValueText t = FormatValueText(row.valueKind, v);
  // A band across the item's width, centred s * offset from its middle and reaching s * size to
  // each side, so it is twice as high as the text size.
  auto band_ = [&](float size, float offset) {
    return Bx(r.x, cy + s * offset - s * size, r.x + r.w, cy + s * offset + s * size);
  };
  // Ring knobs keep their texts inside the body (the pointer gives way to them); mini value
  // boxes inside the box less its padding.
  const float inside = s * st.bodyRadius - 0.75f - kTextClearance;  // 0.75: the outline's half
  struct Line {
    FittedText fit;
    Rect room;
  };
  // Room for value, caption and unit. A further call of line needs a larger array here and a
  // larger inked below.
  Line fitted[3];
  int lines = 0;
  auto line = [&](const std::string& text, float size, float offset, uint32_t colour) {
    // An empty text takes no slot, so kinds without a unit leave lines smaller and the loops below
    // skip nothing.
    if (text.empty()) return;
    const Rect box = band_(size, offset);
    graphics::Text style = MakeTextStyle(s * size, colour, kBold);
    style.fgColor.a = a;
    const Rect room = geometry.mini ? Bx(r.x + kMiniPadding * s, r.y + kOutlineRoom,
                                         r.x + r.w - kMiniPadding * s, r.y + r.h - kOutlineRoom)
                                    : RoomInCircle(box, style.size, cx, cy, inside);
    // The room is kept with the fit, since DrawFitted needs the same one again after the body is
    // painted.
    fitted[lines++] = {FitText(g, style, text, box, room), room};
  };
  line(t.value, st.valueSize, st.valueOffset, kValueText);
  if (caption != nullptr && !geometry.mini) line(caption, st.labelSize, st.labelOffset, kCaption);
  // While this item's entry is open the unit is the one of the number typed into it.
  line(textParam == p ? t.editUnit : t.unit, st.unitSize, st.unitOffset, kCaption);
  if (geometry.mini) {
    FillBox(g, R(r), 6 * s, kKnobBody, kKnobOutline, a);
  } else {
    g.FillCircle(C(kKnobBody, a), cx, cy, s * st.bodyRadius);
    g.DrawCircle(C(kKnobOutline, a), cx, cy, s * st.bodyRadius, nullptr, 1.5f);
    const float tr = s * st.trackRadius, tw = s * st.trackWidth;
    g.DrawArc(C(kBox, a), cx, cy, tr, -135, 135, nullptr, tw);
    const float n = static_cast<float>(Access().ToNormalized(p, v));
    // Degrees with 0 at the top: the normalized range 0 to 1 covers -135 to 135, and 0.5 points
    // straight up.
    const float theta = 270 * n - 135;
    // Gain and Range grow from the top to either side, the others from the left end. At n = 0.75
    // theta is 67.5: the arc runs from 0 to 67.5 for Gain and from -135 to 67.5 for Frequency.
    const float origin = id == kItemGain || id == kItemRange ? 0.0f : -135.0f;
    // An arc of half a degree or less is left out, so a Gain in the middle of its range shows a
    // bare track.
    if (std::fabs(theta - origin) > 0.5f)
      g.DrawArc(C(kAccent, a), cx, cy, tr, std::min(theta, origin), std::max(theta, origin),
                nullptr, tw);
    // Each ink box is widened by the clearance and half the pointer's width, so the pointer can be
    // tested as a line without thickness.
    Rect inked[3];
    for (int i = 0; i < lines; ++i)
      inked[i] = InkBox(g, fitted[i].fit).GetPadded(kTextClearance + s * st.pointerWidth / 2);
    // The start moves outwards from pointerInner as far as the texts demand; the outer end stays
    // put, so the pointer still marks the value on the ring.
    const float from =
        RadialStartClearOf(cx, cy, theta, s * st.pointerInner, s * st.pointerOuter, inked, lines);
    if (s * st.pointerOuter - from >= kShortestPointer * s)
      g.DrawRadialLine(C(kAccent, a), cx, cy, theta, from, s * st.pointerOuter, nullptr,
                       s * st.pointerWidth);
  }
  for (int i = 0; i < lines; ++i) DrawFitted(g, fitted[i].fit, fitted[i].room);
  if (caption != nullptr && geometry.mini) DrawMiniCaption(g, r, caption, static_cast<uint8_t>(a));
  // Frames the open text entry. The test is on the parameter, so the frame sits on the item whose
  // value is being typed.
  if (textParam == p) g.DrawRect(C(kAccent), R(textEntryRect).GetPadded(1.5f));
}

// Draws the TYPE or PLACE box. The mini size has room for the icon and puts a caption below it;
// the normal size shows icon, name and chevron as one group.
void Panel::DrawChoiceBox(graphics::Graphics& g, const LayoutRect& r, int32_t kind, int32_t index) {
  const float s = geometry.scale;
  FillBox(g, R(r), 6 * s, kBox, kBoxOutline);
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  const uint32_t iconArg = palette::kKnobTrack;
  if (geometry.mini) {
    // The icon is placed by its left edge: 12 and 15 are half of the widths 24 and 30 used for the
    // normal size below, which centres it.
    DrawMenuIcon(g, kind, index, cx - (kind == kMenuIconBandType ? 12 : 15) * s, cy, s, iconArg);
    DrawMiniCaption(g, r, kind == kMenuIconBandType ? "TYPE" : "PLACE", 255);
    return;
  }
  // The clamp keeps an index outside the list from reading past the text table; it then shows the
  // first or last name.
  const char* text = kind == kMenuIconBandType
                         ? kBandTypeTexts[std::clamp(index, 0, kNumBandTypes - 1)]
                         : kPlacementTexts[std::clamp(index, 0, kNumPlacements - 1)];
  // The middle of the box without the 14 units at its right that belong to the chevron.
  const float x0 = r.x + (r.w - 14 * s) / 2;
  graphics::Text style = MakeTextStyle(12 * s, kChoiceText, kRegular, Align::kNear);
  Rect measured = Bx(x0 - 100 * s, cy - 10 * s, x0 + 100 * s, cy + 10 * s);
  const float tw = g.MeasureText(style, text, measured);
  const float iconW = (kind == kMenuIconBandType ? 24 : 30) * s;
  // Icon and text keep the box's padding on the left and stay clear of the chevron on the
  // right; a group too wide for that starts at the padding and its text is fitted.
  const float first = r.x + kMiniPadding * s;
  const float last = r.x + r.w - kChevronRoom * s;
  // With s = 1, a 120-wide type box and a 40-wide name, x0 is 53 and the group 70 wide, so it
  // starts at 18. The name runs from 48 to 88, short of the limit at 102.
  const float left = std::max(first, x0 - (iconW + 6 * s + tw) / 2);
  DrawMenuIcon(g, kind, index, left, cy, s, iconArg);
  const float tx = left + iconW + 6 * s;
  // The maximum keeps the room from turning inside out when the icon alone passes the chevron's
  // limit; the width is then zero.
  const Rect room = Bx(tx, cy - 10 * s, std::max(tx, last), cy + 10 * s);
  DrawFittedText(g, style, text, Bx(tx, cy - 10 * s, tx + tw + 2 * s, cy + 10 * s), room);
  DrawChevron(g, r.x + r.w - 10 * s, cy, 5 * s, 2.5f * s, false, Color{255, 174, 180, 189}, 2 * s);
}

void Panel::DrawListenButton(graphics::Graphics& g, const LayoutRect& r, const char* label,
                             int32_t mode) {
  const float s = geometry.scale;
  // Lit needs both the mode and the band to match: while one band is listened to, selecting
  // another shows its buttons unlit.
  const bool lit = mode == listenMode && band == listenBand;
  FillBox(g, R(r), 6 * s, kBox, kBoxOutline);
  // Painted over the finished box, so the accent covers the outline too.
  if (lit) g.FillRoundRect(C(kAccent), R(r), 6 * s);
  const Color colour = C(lit ? kOnAccent : kButtonText);
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  auto icon = [&](float x) {
    if (mode == kListenSolo)
      DrawHeadphonesIcon(g, x, cy, s, colour);
    else
      DrawTriangleIcon(g, x, cy, s, colour);
  };
  if (geometry.mini) {
    icon(cx);
    DrawMiniCaption(g, r, mode == kListenSolo ? "SOLO" : "DELTA", 255);
    return;
  }
  graphics::Text style = MakeTextStyle(12 * s, lit ? kOnAccent : kButtonText, kBold, Align::kNear);
  Rect measured = Bx(cx - 100 * s, cy - 10 * s, cx + 100 * s, cy + 10 * s);
  const float tw = g.MeasureText(style, label, measured);
  // The group is a 17-wide icon, a gap of 6 and the label. The icon is placed by its centre, hence
  // 8.5 below, and the label starts at 17 + 6 = 23. A group too wide starts at the padding
  // instead.
  const float left = std::max(r.x + kMiniPadding * s, cx - (17 * s + 6 * s + tw) / 2);
  icon(left + 8.5f * s);
  const float tx = left + 23 * s;
  const Rect room = Bx(tx, cy - 10 * s, std::max(tx, r.x + r.w - kMiniPadding * s), cy + 10 * s);
  DrawFittedText(g, style, label, Bx(tx, cy - 10 * s, tx + tw + 2 * s, cy + 10 * s), room);
}

// Draws the slope choices as a scale, upright in the normal size and level in the mini size. A
// type without choices still gets the full scale, dimmed and without a marker, so the panel keeps
// its look from type to type.
void Panel::DrawSlopeSelector(graphics::Graphics& g, const BandParams& b) {
  const float s = geometry.scale;
  int32_t count = SlopeChoiceCount(b.type);
  const bool active = count > 0;
  if (!active) count = kNumSlopeChoices;
  const int a = active ? 255 : kDim;
  const int32_t current = CurrentSlopeIndex(Access(), band);
  const LayoutRect& r = geometry.slopeRect;
  auto label = [](int i) { return std::to_string(kSlopeDbPerOct[i]); };
  // Up to four choices are all labelled. With more, the two ends are labelled and the current one
  // gets a badge of its own.
  const bool allLabels = count <= 4;
  if (!geometry.mini) {
    const float x = r.x, y = r.y, h = r.h;
    FillBox(g, Bx(x, y, x + 18 * s, y + h), 6 * s, kKnobBody, kKnobOutline, a);
    // Index 0 sits at the bottom, and both ends keep 9 units from the track's edge so the marker
    // stays on it. With h = 118, s = 1 and five choices the steps are 25: index 0 is at y + 109,
    // index 1 at y + 84. It needs a count of at least 2, as count - 1 divides.
    auto yAt = [&](int i) {
      return y + h - 9 * s - (h - 18 * s) * static_cast<float>(i) / static_cast<float>(count - 1);
    };
    for (int i = 0; i < count; ++i) {
      const float yi = yAt(i);
      g.DrawLine(C(kCaption, a), x + 20 * s, yi, x + 24 * s, yi);
      if (!(allLabels || i == 0 || i == count - 1)) continue;
      // With nine choices a current end value is left to the badge, which shows the same number in
      // the same place.
      if (active && count == 9 && i == current) continue;
      const Rect box = Bx(x + 27 * s, yi - 8 * s, r.x + r.w, yi + 8 * s);
      Text(g, label(i), box, 12 * s, kChoiceText, a, kRegular, Align::kNear, &box);
    }
    if (active) {
      const float yc = yAt(current);
      g.FillCircle(C(kAccent, 70), x + 9 * s, yc, 8 * s);
      g.FillCircle(C(kAccent), x + 9 * s, yc, 5 * s);
      if (count > 4) {
        // The badge's ground hides tick labels that lie behind the current value, so it has to
        // come after the loop.
        g.FillRoundRect(C(kBox), Bx(x + 24 * s, yc - 7.5f * s, x + 45 * s, yc + 7.5f * s), 4 * s);
        Text(g, label(current), Bx(x + 27 * s, yc - 8 * s, r.x + r.w, yc + 8 * s), 12 * s, kAccent,
             255, kBold, Align::kNear);
      }
    }
    Text(g, "SLOPE", Bx(x + 9 * s - 25 * s, y + h + 16 * s, x + 9 * s + 25 * s, y + h + 32 * s),
         11 * s, kCaption, a);
    return;
  }
  // The track's centre line, 33 units below the panel's top. DrawMeterMini uses the same height,
  // so the two tracks line up across the panel.
  const float base = geometry.panelRect.y + 33 * s;
  g.FillRoundRect(C(kBox, a), Bx(r.x, base - 3.5f * s, r.x + r.w, base + 3.5f * s), 3.5f * s);
  // Index 0 is at the left, with the same inset of 9 units and the same need for two choices as in
  // the upright scale.
  auto xAt = [&](int i) {
    return r.x + 9 * s + (r.w - 18 * s) * static_cast<float>(i) / static_cast<float>(count - 1);
  };
  for (int i = 0; i < count; ++i) {
    const float xi = xAt(i);
    g.DrawLine(C(kCaption, a), xi, base + 5.5f * s, xi, base + 8.5f * s);
    if (allLabels || i == 0 || i == count - 1) {
      const Rect room =
          Bx(xi - 12 * s, base + 8.5f * s + kTextClearance, xi + 12 * s, base + 21 * s);
      Text(g, label(i), Bx(xi - 12 * s, base + 9 * s, xi + 12 * s, base + 21 * s), 9 * s,
           kChoiceText, a, kRegular, Align::kCenter, &room);
    }
  }
  if (active) {
    const float xc = xAt(current);
    g.FillCircle(C(kAccent, 70), xc, base, 7 * s);
    g.FillCircle(C(kAccent), xc, base, 4.5f * s);
    if (count > 4) {
      // Here the badge stands above the track, since the space below belongs to the tick labels
      // and the caption.
      g.FillRoundRect(C(kBox), Bx(xc - 11 * s, base - 23 * s, xc + 11 * s, base - 8 * s), 4 * s);
      Text(g, label(current), Bx(xc - 12 * s, base - 21.5f * s, xc + 12 * s, base - 9.5f * s),
           11 * s, kAccent, 255);
    }
  }
  DrawMiniCaption(g, r, "SLOPE", static_cast<uint8_t>(a));
}

// Draws the caption under a mini item. Its room is narrowed from both sides by neighbours and
// round buttons and from above by the item itself; the text is then moved down if needed and
// fitted into what is left.
void Panel::DrawMiniCaption(graphics::Graphics& g, const LayoutRect& r, const char* text,
                            uint8_t alpha) {
  const float s = geometry.scale;
  const float cx = r.x + r.w / 2;
  const float top = geometry.panelRect.y;
  // The nominal place: 64 units wide around the item's centre, in a row 61 to 75 units below the
  // panel's top.
  const Rect box = Bx(cx - 32 * s, top + 61 * s, cx + 32 * s, top + 75 * s);
  // The captions share one row: each keeps to its half of the way to its neighbours.
  float left = box.L, right = box.R;
  for (float other : MiniCaptionCentres()) {
    // The item's own centre is in the list as well and falls through both tests thanks to the
    // half-unit tolerance. For centres at 100 and 150 with s = 1, the right edge goes from 132 to
    // 125 - 2 = 123.
    if (other < cx - 0.5f) left = std::max(left, 0.5f * (other + cx) + kCaptionGap / 2);
    if (other > cx + 0.5f) right = std::min(right, 0.5f * (other + cx) - kCaptionGap / 2);
  }
  // The round buttons that share the row (the size toggle beside the last caption).
  for (const LayoutRect* b : {&geometry.enableRect, &geometry.deleteRect, &geometry.sizeRect}) {
    // A button that does not reach into the caption row takes no room from it. One that does
    // limits the side it stands on.
    if (b->y > box.B || b->y + b->h < box.T) continue;
    if (b->x >= cx) right = std::min(right, b->x - kCaptionGap / 2);
    if (b->x + b->w <= cx) left = std::max(left, b->x + b->w + kCaptionGap / 2);
  }
  // Below the item it names (the side-chain selector reaches down into the row): a caption
  // that would touch it moves down as far as the card's bottom edge allows, then shrinks.
  const float roomTop = std::max(box.T, r.y + r.h + kOutlineRoom + kTextClearance);
  const float roomBottom = geometry.panelRect.y + geometry.panelRect.h - kOutlineRoom;
  float inkTop = 0, inkBottom = 0;
  // The shift is worked out from the ink rows and not from the box, which is higher than the
  // letters. The throwaway style gives the em size that Text will use for the same 10 * s.
  InkRows(box, MakeTextStyle(10 * s, 0).size, inkTop, inkBottom, text);
  // The wish is limited by the space below: with roomTop 70, ink from 64 to 72 and roomBottom 75,
  // the caption wants 6 but moves 3, and the fit deals with the rest.
  const float down = std::clamp(roomTop - inkTop, 0.0f, std::max(0.0f, roomBottom - inkBottom));
  const Rect at = Bx(box.L, box.T + down, box.R, box.B + down);
  // Both maxima keep the rectangle from inverting when neighbours or the item leave no space.
  const Rect room = Bx(left, roomTop, std::max(left, right), std::max(roomTop, roomBottom));
  Text(g, text, at, 10 * s, kCaption, alpha, kBold, Align::kCenter, &room);
}

// DrawMiniCaption compares its own centre with each of these, so the order does not matter but
// completeness does: an item that gets a mini caption and is missing here would have its
// neighbours' captions run into its own.
std::vector<float> Panel::MiniCaptionCentres() const {
  const PanelGeometry& G = geometry;
  std::vector<const LayoutRect*> rects = {&G.freqRect,  &G.gainRect, &G.qRect,     &G.typeRect,
                                          &G.placeRect, &G.soloRect, &G.deltaRect, &G.slopeRect};
  if (G.dynamics) {
    for (const LayoutRect* r : {&G.rangeRect, &G.ratioRect, &G.thresholdRect, &G.meterRect,
                                &G.attackRect, &G.releaseRect, &G.sidechainRect})
      rects.push_back(r);
  }
  std::vector<float> centres;
  for (const LayoutRect* r : rects) centres.push_back(r->x + r->w / 2);
  return centres;
}

// Draws the two-part switch between "Int" and "Ext", and the "SIG" warning while signalWarning is
// set. It is dimmed unless the band's dynamics are on and sidechainShown holds.
void Panel::DrawSidechainSelector(graphics::Graphics& g, const BandParams& b) {
  const float s = geometry.scale;
  const LayoutRect& r = geometry.sidechainRect;
  const int a = b.dynamics != 0 && sidechainShown ? 255 : kDim;
  FillBox(g, R(r), 6 * s, kBox, kBoxOutline, a);
  const char* labels[2] = {"Int", "Ext"};
  for (int k = 0; k < 2; ++k) {
    // The halves lie on top of each other in the mini size and side by side otherwise; k = 0,
    // "Int", is the upper or left one. The index doubles as the parameter's value in the
    // comparison below.
    const Rect seg = geometry.mini ? Bx(r.x, r.y + k * r.h / 2, r.x + r.w, r.y + (k + 1) * r.h / 2)
                                   : Bx(r.x + k * r.w / 2, r.y, r.x + (k + 1) * r.w / 2, r.y + r.h);
    const bool selected = b.sidechain == k;
    if (selected) g.FillRoundRect(C(kAccent, a), seg, 6 * s);
    // Clear of the segment's rounded ends.
    const float edge = kOutlineRoom + kTextClearance;  // a neighbouring segment's fill edge
    const Rect room = Bx(seg.L + 4 * s, seg.T + edge, seg.R - 4 * s, seg.B - edge);
    Text(g, labels[k], seg, 11 * s, selected ? kOnAccent : kButtonText, a, kBold, Align::kCenter,
         &room);
  }
  if (geometry.mini) DrawMiniCaption(g, r, "SIDECH", static_cast<uint8_t>(a));
  if (!signalWarning) return;
  graphics::Text style = MakeTextStyle(geometry.mini ? 9 * s : 12 * s, kCaption, kBold,
                                       geometry.mini ? Align::kCenter : Align::kNear);
  Rect extent = R(geometry.signalRect);
  // MeasureText replaces extent with the text's own bounds, so the line struck through "SIG"
  // follows the word and not the wider signalRect. The word itself is drawn in the untouched
  // rectangle.
  g.MeasureText(style, "SIG", extent);
  g.DrawText(style, "SIG", R(geometry.signalRect));
  const float my = extent.MH();
  g.DrawLine(C(kWarningLine), extent.L - 2 * s, my, extent.R + 2 * s, my, nullptr, 2.0f);
}

// Draws the meter as an arc around the right of the threshold knob, with a bar for the current
// value, a mark for the peak, four scale labels and the peak as a number. The positions all go
// through theta, so bar, mark and labels agree.
void Panel::DrawMeterNormal(graphics::Graphics& g, const BandParams& b) {
  const float s = geometry.scale;
  const LayoutRect& t = geometry.thresholdRect;
  const float cx = t.x + t.w / 2, cy = t.y + t.h / 2;
  const int a = b.dynamics != 0 ? 255 : kDim;
  const uint32_t c = meter.boost ? kBoost : kCut;
  // Maps a magnitude to degrees clockwise from the top. A cut starts at 36 and grows downwards; a
  // boost is mirrored, starting at 144 and growing upwards. With scaleMax 6, a cut of 3 gives 90,
  // and a boost of 1.5 gives 36 + 108 * 0.75 = 117. Values beyond the scale stop at its end.
  auto theta = [&](float v) {
    float u = std::min(std::fabs(v) / meter.scaleMax, 1.0f);
    if (meter.boost) u = 1 - u;
    return 36 + 108 * u;
  };
  // The same angle convention as theta: sine goes to the right and the minus before the cosine
  // goes up, because y grows downwards.
  auto point = [&](float radius, float angle, float& px, float& py) {
    const float rad = angle * 3.14159265f / 180.0f;
    px = cx + s * radius * std::sin(rad);
    py = cy - s * radius * std::cos(rad);
  };
  g.DrawArc(C(kBox, a), cx, cy, 81 * s, 36, 144, nullptr, 7 * s);
  // Circles of half the track's width round off its two ends.
  for (const float end : {36.0f, 144.0f}) {
    float px, py;
    point(81, end, px, py);
    g.FillCircle(C(kBox, a), px, py, 3.5f * s);
  }
  if (meter.reduction > 0) {
    // For a boost the value's angle is smaller than that of zero, so the two are sorted before the
    // arc is drawn.
    const float a0 = theta(0), a1 = theta(meter.reduction);
    g.DrawArc(C(c, a), cx, cy, 81 * s, std::min(a0, a1), std::max(a0, a1), nullptr, 7 * s);
  }
  if (meter.peak > 0)
    g.DrawRadialLine(C(c, a), cx, cy, theta(meter.peak), 77.5f * s, 84.5f * s, nullptr, 2 * s);
  // Labels at zero, the two thirds and the end. As scaleMax is a multiple of 3 they are whole
  // numbers, and no decimals are needed: 0, 2, 4 and 6 for a scale of 6.
  for (int k = 0; k <= 3; ++k) {
    const float value = static_cast<float>(k) * meter.scaleMax / 3;
    float px, py;
    point(89, theta(value), px, py);
    Text(g, FormatMeterValue(value, meter.boost, 0), Bx(px, py - 8 * s, px + 24 * s, py + 8 * s),
         10 * s, kCaption, a, kBold, Align::kNear);
  }
  Text(g, FormatMeterValue(meter.peak, meter.boost, 1),
       Bx(cx - 6 * s, cy - 93 * s, cx + 38 * s, cy - 77 * s), 13 * s, c, a, kBold, Align::kFar);
}

// The same meter laid out on a straight track. Only the mapping differs: a cut grows from the left
// edge and a boost from the right.
void Panel::DrawMeterMini(graphics::Graphics& g, const BandParams& b) {
  const float s = geometry.scale;
  const LayoutRect& m = geometry.meterRect;
  const float base = geometry.panelRect.y + 33 * s;
  const int a = b.dynamics != 0 ? 255 : kDim;
  const uint32_t c = meter.boost ? kBoost : kCut;
  auto xAt = [&](float v) {
    float u = std::min(std::fabs(v) / meter.scaleMax, 1.0f);
    if (meter.boost) u = 1 - u;
    return m.x + m.w * u;
  };
  g.FillRoundRect(C(kBox, a), Bx(m.x, base - 3.5f * s, m.x + m.w, base + 3.5f * s), 3.5f * s);
  if (meter.reduction > 0) {
    const float x0 = std::min(xAt(0), xAt(meter.reduction));
    const float x1 = std::max(xAt(0), xAt(meter.reduction));
    // The corner radius is limited to half the bar's length, so a very short bar does not get
    // corners larger than itself.
    g.FillRoundRect(C(c, a), Bx(x0, base - 3.5f * s, x1, base + 3.5f * s),
                    std::min((x1 - x0) / 2, 3.5f * s));
  }
  if (meter.peak > 0) {
    const float xp = xAt(meter.peak);
    g.DrawLine(C(c, a), xp, base - 4.5f * s, xp, base + 4.5f * s, nullptr, 2 * s);
  }
  for (int k = 0; k <= 3; ++k) {
    const float value = static_cast<float>(k) * meter.scaleMax / 3;
    const float xk = xAt(value);
    Text(g, FormatMeterValue(value, meter.boost, 0),
         Bx(xk - 12 * s, base + 9 * s, xk + 12 * s, base + 21 * s), 9 * s, kCaption, a);
  }
  // The peak number stands at the top right of the meter's rectangle, above the track.
  Text(g, FormatMeterValue(meter.peak, meter.boost, 1), Bx(m.x, m.y, m.x + m.w, m.y + 14 * s),
       13 * s, c, a, kBold, Align::kFar);
  DrawMiniCaption(g, m, "GR", static_cast<uint8_t>(a));
}

// Draws the readout box: one row with type icon, type name, placement icon, placement name and
// power icon, then the two prepared text lines. Sizes are plain editor units and do not follow the
// panel's scale.
void BandReadout::Draw(graphics::Graphics& g) {
  if (band < 0) return;
  const float x = box.x, y = box.y, w = box.w, h = box.h;
  const Rect r = box.ToRect();
  const uint32_t dark = static_cast<uint32_t>(BandColourDark(band));
  g.FillRoundRect(C(dark, 220), r, 6);
  g.DrawRoundRect(C(static_cast<uint32_t>(BandColour(band))), r.GetPadded(-0.5f), 6);
  graphics::Text style = MakeTextStyle(11, palette::kWhite, kRegular);
  // Centres three rows of 15 in the box: 4.5 above and below for a height of 54.
  const float y0 = y + (h - 45) / 2;
  Rect m1 = r, m2 = r;
  float w1 = g.MeasureText(style, typeName, m1);
  float w2 = g.MeasureText(style, placementName, m2);
  // The first row (three icons and two names) keeps the box's padding: too wide, both names
  // are drawn smaller (down to the floor, then cut).
  const float room = w - 2 * kReadoutPadding - 69;
  std::string type = typeName, placement = placementName;
  // The row's fixed part is 69: two icon slots of 21, two gaps of 8 and the power icon's 11. In a
  // 172-wide box that leaves 91 for both names. At a joint width of 100 the share is about 0.909,
  // a touch less than exact so that rounding does not push the row over.
  if (w1 + w2 > room && w1 + w2 > 0) {
    const float share = std::max(kTextFloorShare, room / (w1 + w2) * 0.999f);
    style.size *= share;
    const float each = room / 2;
    // True when the floor stopped the shrinking too early, so the names have to be cut as well.
    if ((w1 + w2) * share > room) {
      // The type may use half the room, or more if the placement name leaves it. The placement
      // then gets what the type, measured again after its cut, has left over.
      if (w1 * share > each) type = ElideToWidth(g, style, type, std::max(each, room - w2 * share));
      placement = ElideToWidth(g, style, placement, room - g.MeasureText(style, type.c_str(), m1));
    }
    // Sizes and possibly texts have changed, and the centring below has to use the widths actually
    // drawn.
    w1 = g.MeasureText(style, type.c_str(), m1);
    w2 = g.MeasureText(style, placement.c_str(), m2);
  }
  float cursor = x + (w - (w1 + w2 + 69)) / 2;
  DrawBandTypeIcon(g, shown.type, cursor, y0 + 2.25f, 0.75f, C(kAccent));
  const Rect row0 = Bx(x + kReadoutPadding, y0, x + w - kReadoutPadding, y0 + 15);
  DrawFittedText(g, style, type.c_str(), Bx(cursor + 21, y0, cursor + 21 + w1, y0 + 15), row0);
  // Each step skips the icon slot, the name and the gap, the same parts that make up the 69.
  cursor += 21 + w1 + 8;
  DrawPlacementIcon(g, shown.placement, cursor, y0 + 2.25f, 0.75f, dark);
  DrawFittedText(g, style, placement.c_str(), Bx(cursor + 21, y0, cursor + 21 + w2, y0 + 15), row0);
  cursor += 21 + w2 + 8;
  DrawPowerIcon(g, cursor + 5.5f, y0 + 7.5f, 0.55f,
                shown.active != 0 ? C(kAccent) : C(palette::kWhite, 90));
  for (int i = 0; i < 2; ++i) {
    const Rect line = Bx(x, y0 + 15 * (i + 1), x + w, y0 + 15 * (i + 2));
    const Rect inner = Bx(x + kReadoutPadding, line.T, x + w - kReadoutPadding, line.B);
    Text(g, lines[i], line, 11, palette::kWhite, 255, kRegular, Align::kCenter, &inner);
  }
}

}  // namespace kestin::ui
