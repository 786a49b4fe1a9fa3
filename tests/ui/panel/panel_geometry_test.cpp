// The band panel's geometry, placement, hit test and item rules, against the figures of its
// design (scales, positions, edges) and through a parameter access over the real table.
#include "ui/panel/panel_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plugin/params/param_defs.h"
#include "tests/plugin/recording_param_access.h"

namespace kestin::ui {
namespace {

using kestin::test::RecordingParamAccess;

TEST(PanelScale, FollowsTheSmallerRatioBetweenItsLimits) {
  // All these sizes lie on one clamped line: with r the smaller of w / 1280 and h / 720, the scale
  // is 0.828 + 0.66 * (r - 1), held between 0.63 and 0.96. So 1408 x 792 has r 1.1 and gives
  // 0.894, and 1920 x 720 stays at 0.828 because its height decides. 800 x 450 has r 0.625, just
  // below the lower limit, which 896 x 504 meets exactly at r 0.7.
  struct Case {
    float w, h, s;
  } cases[] = {{1280, 720, 0.828f}, {800, 450, 0.63f}, {1536, 864, 0.96f},  {4000, 3000, 0.96f},
               {1280, 450, 0.63f},  {896, 504, 0.63f}, {1920, 720, 0.828f}, {1408, 792, 0.894f}};
  for (const Case& c : cases) EXPECT_NEAR(PanelScale(c.w, c.h), c.s, 1e-5) << c.w << "x" << c.h;
}

TEST(LayoutPanel, NormalLayoutScalesEveryRectangleFromThePanelOrigin) {
  // The arguments are the origin, the scale, then the dynamics and mini flags. An origin away from
  // zero with scale 2 shows that offsets inside the panel are scaled while the origin is not: the
  // delete button's top is 50 + 2 * 10 = 70.
  const PanelGeometry g = LayoutPanel(100, 50, 2, true, false);
  EXPECT_FALSE(g.mini);
  EXPECT_TRUE(g.dynamics);
  EXPECT_EQ(g.scale, 2.0f);
  EXPECT_EQ(g.panelRect, (LayoutRect{100, 50, 1980, 426}));
  EXPECT_EQ(g.deleteRect, (LayoutRect{100 + 2 * 951, 70, 60, 60}));
  EXPECT_EQ(g.sizeRect, (LayoutRect{100 + 2 * 951, 50 + 2 * 174, 60, 60}));
  EXPECT_EQ(g.tabRect, (LayoutRect{100 + 2 * 420, 50 + 2 * 193, 168, 40}));
  EXPECT_EQ(g.thresholdRect, (LayoutRect{100 + 2 * 652, 50 + 2 * 34, 292, 292}));
  EXPECT_EQ(g.rangeLabelRect, (LayoutRect{100 + 2 * 508, 50 + 2 * 67, 96, 32}));
  EXPECT_EQ(g.ratioLabelRect, (LayoutRect{100 + 2 * 508, 50 + 2 * 171, 96, 32}));
  EXPECT_EQ(g.attackLabelRect, (LayoutRect{100 + 2 * 924, 50 + 2 * 67, 96, 32}));
  EXPECT_EQ(g.releaseLabelRect, (LayoutRect{100 + 2 * 924, 50 + 2 * 131, 96, 32}));
  EXPECT_EQ(g.meterRect, LayoutRect{});  // the mini layout's bar only

  // Without dynamics the panel shrinks from 990 to 512 units and keeps its height of 213. The
  // delete button stays 39 units inside the right edge, at 512 - 39 = 473 here and 990 - 39 = 951
  // above. Rectangles of the dynamics section come back empty rather than holding old positions.
  const PanelGeometry plain = LayoutPanel(0, 0, 1, false, false);
  EXPECT_EQ(plain.panelRect, (LayoutRect{0, 0, 512, 213}));
  EXPECT_EQ(plain.deleteRect, (LayoutRect{473, 10, 30, 30}));
  EXPECT_EQ(plain.tabRect, (LayoutRect{214, 193, 84, 20}));
  EXPECT_EQ(plain.slopeRect, (LayoutRect{396, 25, 56, 142}));
  EXPECT_EQ(plain.dividerRect, LayoutRect{});
  EXPECT_EQ(plain.thresholdRect, LayoutRect{});
}

TEST(LayoutPanel, MiniRowSharesOneGapAndEndsEightUnitsBeforeTheEdge) {
  // The gap is the width left over, divided along the row, so it differs between the two panels:
  // freq to gain is 59.33 units without dynamics and 61.06 with it. Because of that, changing one
  // item's width shifts nearly all the x values here. The divider takes no share of the row; it
  // lies inside the gap between slope and dynamics.
  struct Case {
    bool dynamics;
    // A pointer to member lets one table name any rectangle of the geometry; the loop reads it
    // with g.*c.rect.
    LayoutRect PanelGeometry::*rect;
    float x;
  } cases[] = {
      {false, &PanelGeometry::freqRect, 47.33f},      {false, &PanelGeometry::gainRect, 106.67f},
      {false, &PanelGeometry::qRect, 166.0f},         {false, &PanelGeometry::typeRect, 225.33f},
      {false, &PanelGeometry::placeRect, 262.67f},    {false, &PanelGeometry::soloRect, 300.0f},
      {false, &PanelGeometry::deltaRect, 337.33f},    {false, &PanelGeometry::slopeRect, 374.67f},
      {false, &PanelGeometry::deleteRect, 480.0f},    {false, &PanelGeometry::sizeRect, 480.0f},
      {true, &PanelGeometry::freqRect, 49.06f},       {true, &PanelGeometry::gainRect, 110.12f},
      {true, &PanelGeometry::qRect, 171.18f},         {true, &PanelGeometry::typeRect, 232.24f},
      {true, &PanelGeometry::placeRect, 271.29f},     {true, &PanelGeometry::soloRect, 310.35f},
      {true, &PanelGeometry::deltaRect, 349.41f},     {true, &PanelGeometry::slopeRect, 388.47f},
      {true, &PanelGeometry::dividerRect, 486.0f},    {true, &PanelGeometry::dynamicsRect, 495.53f},
      {true, &PanelGeometry::rangeRect, 530.59f},     {true, &PanelGeometry::ratioRect, 591.65f},
      {true, &PanelGeometry::thresholdRect, 652.71f}, {true, &PanelGeometry::meterRect, 713.76f},
      {true, &PanelGeometry::attackRect, 796.82f},    {true, &PanelGeometry::releaseRect, 857.88f},
      {true, &PanelGeometry::sidechainRect, 918.94f}, {true, &PanelGeometry::deleteRect, 958.0f},
  };
  for (const Case& c : cases) {
    const PanelGeometry g = LayoutPanel(0, 0, 1, c.dynamics, true);
    EXPECT_NEAR((g.*c.rect).x, c.x, 0.01f) << c.dynamics << " at " << c.x;
  }
  for (const bool dynamics : {false, true}) {
    // At scale 2 the 78-unit row is 156 high and the 8-unit right margin becomes 16. The tab ends
    // flush with the panel's bottom edge: 138 + 38 = 20 + 156.
    const PanelGeometry g = LayoutPanelMini(10, 20, 2, dynamics);
    EXPECT_TRUE(g.mini);
    EXPECT_EQ(g.panelRect.h, 156.0f);
    EXPECT_NEAR(g.deleteRect.x + g.deleteRect.w, g.panelRect.x + g.panelRect.w - 16, 1e-3);
    EXPECT_EQ(g.tabRect, (LayoutRect{14, 138, 96, 38}));
    EXPECT_EQ(g.rangeLabelRect, LayoutRect{});
  }
}

// 1280 x 720: graph x 0, y 32, 1186 x 688.
PlacementInput Input1280(int32_t type, NodePointF node = {593, 200}) {
  // The graph ends at 32 + 688 = 720, the editor's lower edge, and the default node x of 593 is
  // its middle. At this size the panel scale is 0.828, which the expected figures in the placement
  // tests rest on.
  PlacementInput in;
  in.editorWidth = 1280;
  in.editorHeight = 720;
  in.graph = {0, 32, 1186, 688};
  in.bandType = type;
  in.node = node;
  return in;
}

// The x values are half of what the panel leaves of the graph width: (1186 - 990 * 0.828) / 2 =
// 183.14. At the bottom, y is 720 - 213 * 0.828 - 18 = 525.64, and a visible note row lifts that
// by 24 to 501.64. At the top the panel starts 29 below the graph's upper edge, whether or not the
// notes show.
TEST(PlacePanel, SitsCentredAtTheChosenSideAndClearOfTheNoteRow) {
  struct Case {
    bool top, notes, mini;
    int32_t type;
    float x, y, w, h;
  } cases[] = {
      {false, false, false, kTypeBell, 183.14f, 525.64f, 819.72f, 176.36f},
      {false, true, false, kTypeBell, 183.14f, 501.64f, 819.72f, 176.36f},
      {true, false, false, kTypeBell, 183.14f, 61.0f, 819.72f, 176.36f},
      {true, true, false, kTypeLowCut, 381.03f, 61.0f, 423.94f, 176.36f},
      {false, false, true, kTypeTilt, 381.03f, 637.42f, 423.94f, 64.58f},
  };
  for (const Case& c : cases) {
    PanelPlacement place;
    PanelGeometry geometry;
    // A node at -500, -500 is far from both boxes, so the preferred side is never overruled here.
    PlacementInput in = Input1280(c.type, {-500, -500});
    in.panelTop = c.top;
    in.notesVisible = c.notes;
    in.panelMini = c.mini;
    // A hidden panel goes straight to its place with no slide, which is why one 16 ms step already
    // gives final positions. The tests below use the same hidden first step to set their starting
    // point.
    in.hidden = true;
    const PlacementResult r = PlacePanelStep(place, geometry, in, 16);
    EXPECT_TRUE(r.relayout);
    EXPECT_NEAR(geometry.panelRect.x, c.x, 0.01f);
    EXPECT_NEAR(geometry.panelRect.y, c.y, 0.01f);
    EXPECT_NEAR(geometry.panelRect.w, c.w, 0.01f);
    EXPECT_NEAR(geometry.panelRect.h, c.h, 0.01f);
    EXPECT_EQ(geometry.mini, c.mini);
    EXPECT_EQ(place.atTop, c.top);
    // The same frame again, shown: nothing to lay out.
    in.hidden = false;
    EXPECT_FALSE(PlacePanelStep(place, geometry, in, 16).relayout);
  }
}

TEST(PlacePanel, ANewBandTypeNarrowsAtOnceWithoutMovingVertically) {
  PanelPlacement place;
  PanelGeometry geometry;
  PlacementInput in = Input1280(kTypeBell);
  in.hidden = true;
  PlacePanelStep(place, geometry, in, 16);
  const float y = geometry.panelRect.y;
  // From here the panel counts as shown, so a vertical move would have to slide over several
  // frames. The change of type alters only width and x, and those apply in this one step.
  in.hidden = false;
  in.bandType = kTypeLowCut;
  EXPECT_TRUE(PlacePanelStep(place, geometry, in, 16).relayout);
  EXPECT_FALSE(geometry.dynamics);
  EXPECT_NEAR(geometry.panelRect.w, 512 * 0.828f, 1e-3);
  EXPECT_NEAR(geometry.panelRect.x, (1186 - 512 * 0.828f) / 2, 1e-3);
  EXPECT_EQ(geometry.panelRect.y, y);
  // An elapsed time equal to the full duration means no slide is running, so the type change has
  // not started one.
  EXPECT_EQ(place.animElapsed, kPanelAnimationMs);
}

// Two margins keep the panel from flickering when a node is dragged along the border: it leaves at
// less than 24 units and returns only beyond 40. Neither margin is multiplied by the panel scale.
// At y 502 the node is 23.64 from the box, which counts as too near, while a scaled margin of
// 19.87 would have let the panel stay.
TEST(PlacePanel, FlipsAwayFromTheNodeWithMarginsAndComesBackOnlyWellClear) {
  // Bottom box of a Bell panel at 1280 x 720: y 525.64 .. 702, x 183.14 .. 1002.86.
  struct Step {
    float nodeY;
    bool top;
  } steps[] = {
      {400, false},  // clear of the bottom box
      {502, true},   // inside the 24-unit margin: up
      {490, true},   // 35.6 clear: the 40-unit margin still holds it up
      {484, false},  // 41.6 clear: back down
      {710, true},   // under the bottom box's lower edge
  };
  PanelPlacement place;
  PanelGeometry geometry;
  PlacementInput in = Input1280(kTypeBell);
  in.hidden = true;
  PlacePanelStep(place, geometry, in, 16);
  in.hidden = false;
  for (const Step& s : steps) {
    in.node = {593, s.nodeY};
    // A step of 400 ms is longer than the 320 ms slide, so each one finishes before the next node
    // position is tried.
    PlacePanelStep(place, geometry, in, 400);
    EXPECT_EQ(place.atTop, s.top) << s.nodeY;
    EXPECT_EQ(place.flipped, s.top) << s.nodeY;
  }
  // A node that would also sit within 8 units of the top box keeps the preferred side: a short
  // graph area where the two boxes overlap (boxes at y 61 .. 195.19 and 179.81 .. 314).
  PanelPlacement small;
  PanelGeometry sg;
  PlacementInput tiny;
  // The editor size sets the scale to 0.63, making the panel 134.19 high, while the graph
  // rectangle is given separately and is only 300 high. That is what makes the top and bottom
  // boxes overlap.
  tiny.editorWidth = 800;
  tiny.editorHeight = 450;
  tiny.graph = {0, 32, 706, 300};
  tiny.bandType = kTypeBell;
  tiny.hidden = true;
  // A y of 190 lies inside both boxes, so moving up would not uncover the node and the panel stays
  // at its preferred bottom side.
  tiny.node = {353, 190};
  PlacePanelStep(small, sg, tiny, 16);
  EXPECT_FALSE(small.atTop);
  EXPECT_FALSE(small.flipped);
  tiny.node = {353, 300};  // under the bottom box only
  PlacePanelStep(small, sg, tiny, 16);
  EXPECT_TRUE(small.atTop);
}

TEST(PlacePanel, PinnedSideHoldsWhileTheNodeStaysPut) {
  PanelPlacement place;
  PanelGeometry geometry;
  PlacementInput in = Input1280(kTypeBell, {593, 600});  // under the bottom box
  in.hidden = true;
  PlacePanelStep(place, geometry, in, 16);
  ASSERT_TRUE(place.atTop);
  // A pin records a side together with the node position it was made for. It overrides the flip
  // rule only while the incoming node equals that position, so the panel may cover the node until
  // then.
  place.pinned = true;
  place.pinnedTop = false;
  place.pinnedNode = in.node;
  in.hidden = false;
  PlacePanelStep(place, geometry, in, 16);
  // The side reports the target at once, although only 16 ms of the slide back down has passed.
  EXPECT_FALSE(place.atTop);
  EXPECT_FALSE(place.flipped);
  // One unit is enough to drop the pin. The ordinary rule then applies in the same step, and since
  // the node is still under the bottom box the panel turns to the top again.
  in.node.x += 1;  // the node moved: the pin goes
  PlacePanelStep(place, geometry, in, 16);
  EXPECT_FALSE(place.pinned);
  EXPECT_TRUE(place.atTop);
}

TEST(PlacePanel, SlidesBySmoothstepOverThreeHundredTwentyMilliseconds) {
  PanelPlacement place;
  PanelGeometry geometry;
  PlacementInput in = Input1280(kTypeBell, {593, 350});  // clear of both sides
  in.hidden = true;
  PlacePanelStep(place, geometry, in, 16);
  const float from = geometry.panelRect.y;  // bottom
  in.hidden = false;
  in.panelTop = true;
  const float to = 61.0f;
  float elapsed = 0;
  // The first step already counts its own time: after 33.33 ms t is 0.104, smoothstep gives 0.030,
  // and y goes from 525.64 to 511.56. Nine steps make 300 ms and the tenth is cut to 320, so
  // frames 0 to 9 lay the panel out again and later ones do not. The side change is reported once,
  // on the frame that starts the slide.
  for (int frame = 0; frame < 30; ++frame) {
    const float dt = 33.333332f;
    const PlacementResult r = PlacePanelStep(place, geometry, in, dt);
    elapsed = std::min(elapsed + dt, 320.0f);
    const float t = elapsed / 320.0f;
    const float expected = elapsed >= 320.0f ? to : from + (3 - 2 * t) * t * t * (to - from);
    EXPECT_NEAR(geometry.panelRect.y, expected, 0.01f) << frame;
    EXPECT_EQ(r.relayout, frame < 10) << frame;
    EXPECT_EQ(r.sideChanged, frame == 0);
  }
  EXPECT_EQ(geometry.panelRect.y, to);
  // A resize snaps at once.
  in.panelTop = false;
  // This short step only begins the slide down, leaving the panel near the top, so the resize
  // below arrives in the middle of a running slide.
  PlacePanelStep(place, geometry, in, 16);
  EXPECT_GT(geometry.panelRect.y, 61.0f);
  // The width alone changes, and the height still decides the scale, so the panel's size and
  // target y stay as they were. The new editor size by itself is enough to end the slide at its
  // target.
  in.editorWidth = 1300;
  PlacePanelStep(place, geometry, in, 16);
  EXPECT_NEAR(geometry.panelRect.y, 32 + 688 - 213 * PanelScale(1300, 720) - 18, 1e-3);
}

TEST(PanelItemAt, HalfOpenRectanglesAndTheMeterWithItsEdges) {
  // Ordinary items own their left and top edges but not their right and bottom ones: enable covers
  // x 9 up to but not including 39. The meter also answers on its far edges. To the right of the
  // threshold knob's centre it is hit at 75 and still at 107 units, while 70 belongs to the knob
  // and 108 to nothing.
  const PanelGeometry g = LayoutPanel(0, 0, 1, true, false);
  // thresholdRect centre (725, 107).
  struct Case {
    float x, y;
    int32_t id;
  } cases[] = {
      {9, 10, kItemEnable},        {38.99f, 39.99f, kItemEnable}, {39, 20, kItemNone},
      {19.9f, 40, kItemNone},      {60, 100, kItemFrequency},     {165.9f, 100, kItemFrequency},
      {166, 100, kItemNone},       {271, 25, kItemType},          {379, 30, kItemNone},
      {400, 100, kItemSlope},      {452, 100, kItemNone},         {475, 15, kItemDynamics},
      {719, 14, kItemMeter},       {763, 30, kItemMeter},         {762.9f, 13.9f, kItemNone},
      {725 + 75, 107, kItemMeter}, {725 + 107, 107, kItemMeter},  {725 + 70, 107, kItemThreshold},
      {725 + 108, 107, kItemNone}, {700, 190, kItemSidechain},    {951, 174, kItemSize},
      {981, 204, kItemNone},
  };
  for (const Case& c : cases) EXPECT_EQ(PanelItemAt(g, c.x, c.y), c.id) << c.x << "," << c.y;

  const PanelGeometry mini = LayoutPanel(0, 0, 1, true, true);
  const LayoutRect m = mini.meterRect;
  EXPECT_EQ(PanelItemAt(mini, m.x, m.y), kItemMeter);
  // The mini meter's far corner still counts as a hit, where an ordinary item would already miss.
  EXPECT_EQ(PanelItemAt(mini, m.x + m.w, m.y + m.h), kItemMeter);
  EXPECT_EQ(PanelItemAt(mini, m.x + m.w + 0.01f, m.y), kItemNone);
}

TEST(PanelItemAt, NoDynamicsItemsWithoutTheDynamicsSection) {
  for (const bool mini : {false, true}) {
    const PanelGeometry wide = LayoutPanel(0, 0, 1, true, mini);
    // Keeping the wide rectangles and clearing only the flag proves that the hit test obeys the
    // flag itself, not just the absence of rectangles.
    PanelGeometry narrow = wide;
    narrow.dynamics = false;  // same rectangles, no dynamics section
    int found = 0;
    for (float y = 0; y < wide.panelRect.h; y += 2)
      for (float x = 0; x < wide.panelRect.w; x += 2) {
        const int32_t id = PanelItemAt(narrow, x, y);
        EXPECT_FALSE(FindPanelItem(id).dynamicsOnly) << id;
        // This counts hits on dynamics items in the unchanged geometry. Without it the sweep could
        // pass simply because no sampled point ever met such an item.
        found += FindPanelItem(PanelItemAt(wide, x, y)).dynamicsOnly;
      }
    EXPECT_GT(found, 0);
  }
}

TEST(PanelItems, TableOrderAndLookup) {
  EXPECT_EQ(kPanelItems[0].id, kItemEnable);
  EXPECT_EQ(kPanelItems[2].id, kItemSize);
  EXPECT_EQ(kPanelItems[11].id, kItemMeter);
  EXPECT_EQ(kPanelItems[18].id, kItemSidechain);
  EXPECT_EQ(FindPanelItem(kItemThreshold).style, &kKnobStyleLarge);
  EXPECT_EQ(FindPanelItem(kItemRatio).valueKind, kValueRatio);
  EXPECT_EQ(FindPanelItem(42).id, kItemNone);
  // An unknown id yields the kItemNone entry, whose rect pointer is null, so a caller has to check
  // it before applying it to a geometry.
  EXPECT_EQ(FindPanelItem(42).rect, nullptr);
  // The index grows by 14 per band, so release of band 3 is 5 + 42 + 12 = 59.
  EXPECT_EQ(ItemParam(FindPanelItem(kItemRelease), 3), 5 + 14 * 3 + 12);
}

// The slope here is in dB per octave, unlike the slope parameter, which holds a position index.
BandParams Band(int32_t type, int32_t slope = 12, bool dynamics = false) {
  BandParams b;
  b.type = type;
  b.slopeDbPerOct = slope;
  b.dynamics = dynamics ? 1 : 0;
  return b;
}

TEST(IsItemDisabled, ByBandTypeSlopeAndDynamics) {
  // Gain is inactive for cuts, notch and band-pass. Q is inactive for the cuts listed and, at 6
  // dB/oct, for shelves and tilt, but stays active for bell, notch and band-pass at that slope.
  // With dynamics off the range, threshold and release knobs are inactive, while the side-chain
  // item and the dynamics button itself still respond.
  struct Case {
    int32_t type, slope;
    bool dynamics;
    int32_t id;
    bool disabled;
  } cases[] = {
      {kTypeBell, 12, false, kItemGain, false},     {kTypeLowShelf, 12, false, kItemGain, false},
      {kTypeTilt, 12, false, kItemGain, false},     {kTypeLowCut, 12, false, kItemGain, true},
      {kTypeHighCut, 12, false, kItemGain, true},   {kTypeNotch, 12, false, kItemGain, true},
      {kTypeBandPass, 12, false, kItemGain, true},  {kTypeBell, 6, false, kItemQ, false},
      {kTypeNotch, 6, false, kItemQ, false},        {kTypeBandPass, 6, false, kItemQ, false},
      {kTypeLowCut, 24, false, kItemQ, true},       {kTypeHighCut, 96, false, kItemQ, true},
      {kTypeLowShelf, 6, false, kItemQ, true},      {kTypeLowShelf, 12, false, kItemQ, false},
      {kTypeHighShelf, 96, false, kItemQ, false},   {kTypeTilt, 6, false, kItemQ, true},
      {kTypeTilt, 48, false, kItemQ, false},        {kTypeBell, 12, false, kItemRange, true},
      {kTypeBell, 12, true, kItemRange, false},     {kTypeBell, 12, false, kItemThreshold, true},
      {kTypeBell, 12, false, kItemRelease, true},   {kTypeBell, 12, false, kItemSidechain, false},
      {kTypeBell, 12, false, kItemDynamics, false}, {kTypeLowCut, 12, false, kItemFrequency, false},
      {kTypeLowCut, 12, false, kItemSlope, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsItemDisabled(c.id, Band(c.type, c.slope, c.dynamics)), c.disabled)
        << c.type << " " << c.slope << " item " << c.id;
}

class PanelParams : public ::testing::Test {
 protected:
  static constexpr int kBand = 4;
  // Values are in the parameter's own units, so a slope is given as its index and a type as its
  // number.
  void Set(int offset, double value) { access.SetLive(BandParamIndex(kBand, offset), value); }
  RecordingParamAccess access;
};

TEST_F(PanelParams, ReadBandFromParamsTakesUnscaledValues) {
  Set(kBandActive, 1);
  Set(kBandType, kTypeHighShelf);
  Set(kBandFrequency, 2500);
  Set(kBandGain, -7.5);
  Set(kBandSlope, 3);
  Set(kBandDynamics, 1);
  Set(kBandRange, 4);
  Set(kBandSidechain, 1);
  // The global gain scale must not leak into the band: the gain is still read as -7.5 and the
  // band's own gainScale stays 1.
  access.SetLive(kParamGainScale, 50);
  const BandParams b = ReadBandFromParams(access, kBand);
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.type, kTypeHighShelf);
  EXPECT_EQ(b.frequencyHz, 2500);
  EXPECT_EQ(b.gainDb, -7.5);
  // The stored index 3 is converted on reading: position 0 is 6 dB/oct and position 3 is 24.
  EXPECT_EQ(b.slopeDbPerOct, 24);
  EXPECT_EQ(b.dynamics, 1);
  EXPECT_EQ(b.rangeDb, 4);
  EXPECT_EQ(b.sidechain, kSourceExternal);
  EXPECT_EQ(b.gainScale, 1.0);
}

TEST_F(PanelParams, SlopePositionsAndWheelSteps) {
  // A stored index may exceed what the type offers, since the parameter keeps its value when the
  // type changes. It is read as the last position and stepped from there: a high shelf with 7
  // reads as 3 and steps down to 2. Types without a slope choice have count 0 and current -1.
  struct Case {
    int32_t type;
    double slopeIndex;
    int32_t count, current;
    int up, down;  // -1: nothing
  } cases[] = {
      {kTypeHighShelf, 7, 4, 3, -1, 2}, {kTypeLowShelf, 0, 4, 0, 1, -1},
      {kTypeLowCut, 8, 9, 8, -1, 7},    {kTypeHighCut, 4, 9, 4, 5, 3},
      {kTypeTilt, 1, 2, 1, -1, 0},      {kTypeTilt, 5, 2, 1, -1, 0},
      {kTypeBell, 3, 0, -1, -1, -1},    {kTypeNotch, 3, 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    Set(kBandType, c.type);
    Set(kBandSlope, c.slopeIndex);
    EXPECT_EQ(SlopeChoiceCount(c.type), c.count);
    EXPECT_EQ(CurrentSlopeIndex(access, kBand), c.current);
    const auto up = StepSlope(access, kBand, 1.0f);
    // Only the sign of the movement counts, so half a notch still moves one full position; zero
    // moves nothing.
    const auto down = StepSlope(access, kBand, -0.5f);
    EXPECT_EQ(up.value_or(-1), c.up) << c.type << " " << c.slopeIndex;
    EXPECT_EQ(down.value_or(-1), c.down) << c.type << " " << c.slopeIndex;
    EXPECT_FALSE(StepSlope(access, kBand, 0.0f).has_value());
  }
}

TEST(SlopeIndexAt, PositionsRunUpwardsOrRightwardsAndClamp) {
  const PanelGeometry normal = LayoutPanel(0, 0, 1, false, false);
  // slopeRect 396, 25, 56 x 142: bottom position at y 158, top at 34; 9 positions 15.5 apart.
  struct Case {
    float y;
    int32_t count, index;
  } vertical[] = {{158, 9, 0},    {34, 9, 8},  {0, 9, 8},  {300, 9, 0},  {150.25f, 9, 1},
                  {150.3f, 9, 0}, {100, 4, 1}, {96, 2, 1}, {96.1f, 2, 0}};
  // The nearest position wins, and a point exactly halfway goes to the upper one. With 9 positions
  // 15.5 apart, y 150.25 is 7.75 above the bottom and gives 1, while 150.3 gives 0. With two
  // positions the border is at 158 - 62 = 96.
  for (const Case& c : vertical)
    EXPECT_EQ(SlopeIndexAt(normal, 420, c.y, c.count), c.index) << c.y << " of " << c.count;
  const PanelGeometry mini = LayoutPanel(0, 0, 1, false, true);
  // The mini slope runs along x and ignores y. Four positions are 78 / 3 = 26 apart, so 14 units
  // in is past the halfway point of 13 and gives position 1.
  const float left = mini.slopeRect.x + 9;  // 78 units across
  EXPECT_EQ(SlopeIndexAt(mini, left, 0, 4), 0);
  EXPECT_EQ(SlopeIndexAt(mini, left + 78, 0, 4), 3);
  EXPECT_EQ(SlopeIndexAt(mini, left + 14, 0, 4), 1);
  EXPECT_EQ(SlopeIndexAt(mini, left - 50, 0, 9), 0);
  EXPECT_EQ(SlopeIndexAt(mini, left + 500, 0, 9), 8);
}

TEST_F(PanelParams, WheelStepsOnePercentFinerWithShiftAndSemitonesForNotes) {
  Set(kBandType, kTypeBell);
  Set(kBandFrequency, 1000);
  const int32_t freq = BandParamIndex(kBand, kBandFrequency);
  // Steps are taken on the normalized value, not in hertz, so the expected results are converted
  // there and back through the same access.
  const double n = access.ToNormalized(freq, 1000);
  EXPECT_NEAR(*StepItemValue(access, kBand, kItemFrequency, 1, false, false),
              access.FromNormalized(freq, n + 0.01), 1e-9);
  EXPECT_NEAR(*StepItemValue(access, kBand, kItemFrequency, -1, true, false),
              access.FromNormalized(freq, n - 0.001), 1e-9);
  // For notes the frequency first settles on the nearest semitone, here B5 at 987.77 Hz, and then
  // moves one semitone: up to C6, or down to A sharp 5. A movement of -3 still gives a single
  // semitone.
  EXPECT_NEAR(*StepItemValue(access, kBand, kItemFrequency, 1, false, true), 1046.502, 1e-3);
  EXPECT_NEAR(*StepItemValue(access, kBand, kItemFrequency, -3, false, true), 932.328, 1e-3);
  // Gain at its top: nothing further.
  Set(kBandGain, ParamDefs()[BandParamIndex(kBand, kBandGain)].maximum);
  // A step that the range limit would swallow returns nothing instead of the same value, so the
  // caller has no edit to send.
  EXPECT_FALSE(StepItemValue(access, kBand, kItemGain, 1, false, false).has_value());
  EXPECT_TRUE(StepItemValue(access, kBand, kItemGain, -1, false, false).has_value());
  // Inactive knob, item without a style, no movement: nothing.
  EXPECT_FALSE(StepItemValue(access, kBand, kItemRange, 1, false, false).has_value());
  EXPECT_FALSE(StepItemValue(access, kBand, kItemType, 1, false, false).has_value());
  EXPECT_FALSE(StepItemValue(access, kBand, kItemQ, 0, false, false).has_value());
  Set(kBandType, kTypeNotch);
  EXPECT_FALSE(StepItemValue(access, kBand, kItemGain, -1, false, false).has_value());
}

TEST_F(PanelParams, DoubleClickDefaults) {
  Set(kBandType, kTypeBell);
  // The frequency has no single default: the value returned depends on where the band stands now,
  // so 120 goes to 150 and 700 goes to 500.
  struct Case {
    double hz, expected;
  } freqs[] = {{3000, 4000}, {120, 150}, {50, 80}, {9000, 10000}, {16000, 18000}, {700, 500}};
  for (const Case& c : freqs) {
    Set(kBandFrequency, c.hz);
    EXPECT_EQ(ItemDefaultValue(access, kBand, kItemFrequency).value_or(-1), c.expected) << c.hz;
  }
  Set(kBandGain, 5);
  EXPECT_EQ(ItemDefaultValue(access, kBand, kItemGain).value_or(-1), 0.0);
  Set(kBandSlope, 4);
  EXPECT_FALSE(ItemDefaultValue(access, kBand, kItemSlope).has_value());  // a Bell: nothing
  Set(kBandType, kTypeLowCut);
  EXPECT_EQ(ItemDefaultValue(access, kBand, kItemSlope).value_or(-1), kDefaultSlopeChoice);
  Set(kBandSlope, kDefaultSlopeChoice);
  // A slope already at its default returns nothing, just as inactive items and items without a
  // value do.
  EXPECT_FALSE(ItemDefaultValue(access, kBand, kItemSlope).has_value());
  EXPECT_FALSE(ItemDefaultValue(access, kBand, kItemGain).has_value());  // inactive on a cut
  EXPECT_FALSE(ItemDefaultValue(access, kBand, kItemEnable).has_value());
  EXPECT_FALSE(ItemDefaultValue(access, kBand, kItemThreshold).has_value());  // dynamics off
  Set(kBandType, kTypeBell);
  // Turning dynamics on is what makes the threshold resettable; the same call returned nothing
  // while it was off.
  Set(kBandDynamics, 1);
  Set(kBandThreshold, -3);
  EXPECT_EQ(ItemDefaultValue(access, kBand, kItemThreshold).value_or(0),
            ParamDefs()[BandParamIndex(kBand, kBandThreshold)].defaultValue);
}

}  // namespace
}  // namespace kestin::ui
