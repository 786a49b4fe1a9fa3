// The editor's value texts, note names and the band readout's lines and box placement.
#include "ui/panel/band_readout.h"

#include <gtest/gtest.h>

#include "ui/panel/editor_value_text.h"

namespace kestin::ui {
namespace {

TEST(FormatValueText, EveryKindAtItsRoundingEdges) {
  struct Case {
    ValueKind kind;
    double v;
    const char *value, *unit, *edit, *editUnit = nullptr;  // editUnit: unit when not given
  } cases[] = {
      {kValueDecibels, -0.04, "0.0", "dB", "0.0"},
      {kValueDecibels, 0.0, "0.0", "dB", "0.0"},
      {kValueDecibels, 0.05, "+0.1", "dB", "+0.1"},
      {kValueDecibels, -0.05, "-0.1", "dB", "-0.1"},
      {kValueDecibels, -12.25, "-12.2", "dB", "-12.2"},
      {kValueDecibels, 30, "+30.0", "dB", "+30.0"},
      {kValueHertz, 99.94, "99.9", "Hz", "99.9"},
      {kValueHertz, 99.95, "100", "Hz", "100"},
      {kValueHertz, 999.4, "999", "Hz", "999"},
      {kValueHertz, 999.5, "1.00", "kHz", "1000", "Hz"},
      {kValueHertz, 1234.5678, "1.23", "kHz", "1235", "Hz"},
      {kValueHertz, 20000, "20.00", "kHz", "20000", "Hz"},
      {kValueMilliseconds, 0.25, "0.2", "ms", "0.2"},
      {kValueMilliseconds, 99.94, "99.9", "ms", "99.9"},
      {kValueMilliseconds, 250, "250", "ms", "250"},
      {kValueRatio, 99.95, "\xE2\x88\x9E", ":1", "inf"},
      {kValueRatio, 100, "\xE2\x88\x9E", ":1", "inf"},
      {kValueRatio, 99.94, "99.9", ":1", "99.9"},
      {kValueRatio, 1, "1.0", ":1", "1.0"},
      {kValuePlain, 0.7071, "0.71", "", "0.71"},
      {kValuePercent, 50, "50.00", "", "50.00"},
  };
  for (const Case& c : cases) {
    const ValueText t = FormatValueText(c.kind, c.v);
    EXPECT_EQ(t.value, c.value) << c.kind << " " << c.v;
    EXPECT_EQ(t.unit, c.unit) << c.kind << " " << c.v;
    EXPECT_EQ(t.edit, c.edit) << c.kind << " " << c.v;
    EXPECT_EQ(t.editUnit, c.editUnit != nullptr ? c.editUnit : c.unit) << c.kind << " " << c.v;
  }
}

TEST(NoteText, NearestNoteAndCentsAcrossOctaves) {
  struct Case {
    double hz;
    const char* text;
  } cases[] = {
      {440, "A4 + 0c"},       {1000, "B5 + 21c"},     {80, "D#2 + 49c"},
      {15, "B-1 - 49c"},      {16.3516, "C0 + 0c"},   {261.6256, "C4 + 0c"},
      {30000, "A#10 + 10c"},  {27.5, "A0 + 0c"},      {466.1638 * 1.0145, "A#4 + 25c"},
      {415.3047, "G#4 + 0c"}, {452.8929, "A4 + 50c"}, {427.4741, "A4 - 50c"},
  };
  for (const Case& c : cases) EXPECT_EQ(NoteText(c.hz), c.text) << c.hz;
  EXPECT_EQ(NoteText(0), "");
}

BandParams Band(int32_t type, double hz, double gain, double q, int32_t slope) {
  BandParams b;
  b.type = type;
  b.frequencyHz = hz;
  b.gainDb = gain;
  b.q = q;
  b.slopeDbPerOct = slope;
  return b;
}

TEST(ReadoutText, LinesShowWhatTheBandTypeUses) {
  struct Case {
    BandParams band;
    const char *first, *second;
  } cases[] = {
      {Band(kTypeLowCut, 80, 3, 0.7, 24), "80.0 Hz [D#2 + 49c]", "24 dB/oct"},
      {Band(kTypeBell, 1000, -3.5, 1.414, 96), "1.00 kHz [B5 + 21c]", "-3.5 dB \xC2\xB7 Q 1.41"},
      {Band(kTypeHighShelf, 440, 0.01, 2, 6), "440 Hz [A4 + 0c]", "0.0 dB \xC2\xB7 6 dB/oct"},
      {Band(kTypeLowShelf, 200, 6, 0.5, 48), "200 Hz [G3 + 35c]",
       "+6.0 dB \xC2\xB7 Q 0.50 \xC2\xB7 24 dB/oct"},
      {Band(kTypeTilt, 2000, -1, 1, 30), "2.00 kHz [B6 + 21c]",
       "-1.0 dB \xC2\xB7 Q 1.00 \xC2\xB7 12 dB/oct"},
      {Band(kTypeNotch, 50, 9, 4, 12), "50.0 Hz [G1 + 35c]", "Q 4.00"},
      {Band(kTypeHighCut, 18000, 0, 1, 30), "18.00 kHz [C#10 + 25c]", "30 dB/oct"},
  };
  for (const Case& c : cases) {
    const auto lines = ReadoutText(c.band);
    EXPECT_EQ(lines[0], c.first);
    EXPECT_EQ(lines[1], c.second) << c.first;
  }
}

TEST(PlaceReadout, AboveThenRightThenLeftInsideTheGraph) {
  const LayoutRect area{0, 32, 1186, 688};  // bottom 720, right 1186
  const LayoutRect none{};
  struct Case {
    NodePointF node;
    LayoutRect avoid;
    LayoutRect box;
  } cases[] = {
      {{600, 400}, none, {514, 332, 172, 54}},   // above
      {{600, 60}, none, {614, 33, 172, 54}},     // top edge: right
      {{1100, 60}, none, {914, 33, 172, 54}},    // top right corner: left
      {{20, 40}, none, {34, 32, 172, 54}},       // top left corner: right, held at the top
      {{1180, 715}, none, {994, 666, 172, 54}},  // bottom right: left, held at the bottom
      {{40, 715}, none, {54, 666, 172, 54}},     // bottom left: right, held at the bottom
      {{1180, 40}, none, {994, 32, 172, 54}},    // right corner: left, held at the top
      // A panel under the node's three places: the first place that fits.
      {{600, 400}, {300, 300, 600, 200}, {514, 332, 172, 54}},
      // The panel covers the place above only: right.
      {{600, 400}, {500, 300, 100, 90}, {614, 373, 172, 54}},
      // Touching edges are clear.
      {{600, 400}, {514, 386, 172, 40}, {514, 332, 172, 54}},
  };
  for (const Case& c : cases) {
    const LayoutRect box = PlaceReadout(area, c.node, c.avoid);
    EXPECT_EQ(box, c.box) << box.x << "," << box.y << " for " << c.node.x << "," << c.node.y;
    EXPECT_GE(box.x, area.x);
    EXPECT_GE(box.y, area.y);
    EXPECT_LE(box.x + box.w, area.x + area.w);
    EXPECT_LE(box.y + box.h, area.y + area.h);
  }
  // A tiny area where nothing fits: clamped to its top left.
  EXPECT_EQ(PlaceReadout({10, 10, 100, 30}, {50, 20}, none), (LayoutRect{10, 10, 172, 54}));
}

}  // namespace
}  // namespace kestin::ui
