// Every label and caption the editor draws, at the compact (800 x 450) and normal (1280 x 720)
// sizes and at display scales 1, 1.5 and 2, checked from the pixels: each text is drawn again
// alone at the same place, and its ink must lie inside the room it was given (its box less
// padding and any chevron or icon beside it), keep a clear gap to every other text's ink, and
// touch no other item: around its ink, the same frame drawn without any text shows no edge.
// The states: the main screen in both phase modes with GAIN SCALE at 100 % and at 200 %, B live
// and the graph's note names; a long user preset name; the band panel in both layouts for every
// band type (each placement among them) with dynamics on, and with the no-signal warning and the
// boost meter; the band readout; the header lists with a sub-menu open, the preset list, the
// delete confirmation of a long name and the panel's type and placement lists.
// KESTIN_TEXT_FIT_DUMP=<folder> writes every checked frame there, to look at.
#include <gtest/gtest.h>

// Before anything that brings in windows.h, whose FindResource macro would rename the call.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/params/param_ids.h"
#include "plugin/presets/user_preset_store.h"
#include "tests/framework/graphics/test_images.h"
#include "tests/ui/panel/panel_fixture.h"
#include "ui/header/popup_list.h"
#include "ui/text/text_drawing.h"
#include "ui/text/text_fit.h"

#ifdef FindResource
#undef FindResource  // windows.h's macro, from the host helpers
#endif
#include "tests/ui/ui_test_support.h"

namespace kestin::ui::test {
namespace {

// Logical units of clear space between the ink of two texts side by side (a narrow word space),
// and the local contrast (per channel, between neighbouring pixels) that counts as an item's
// edge. Texts above one another keep at least one clear device pixel row. Two texts given the
// same room are one label in two parts (the A/B toggle's lit and unlit letter) and only may not
// overlap.
constexpr float kSideGap = 3.0f;
constexpr int kEdgeContrast = 40;

struct PixelBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
  bool Empty() const { return x1 < x0 || y1 < y0; }
};

std::string Describe(const PixelBox& b) {
  std::ostringstream s;
  s << "[" << b.x0 << "," << b.y0 << " .. " << b.x1 << "," << b.y1 << "]";
  return s.str();
}

struct Sample {
  DrawnText drawn;
  PixelBox ink;                            // device pixels of the frame
  PixelBox room;                           // device pixels the ink may cover
  std::vector<std::pair<int, int>> inked;  // every pixel of its ink
};

// The room through the canvas transform, in frame pixels.
PixelBox DeviceRoom(const DrawnText& d) {
  // A rotated text turns about its bounds' centre; its room is where it lands.
  const graphics::Rect r = d.room;
  const graphics::Matrix& m = d.matrix;
  const double l = m.a * r.L + m.e, t = m.d * r.T + m.f;
  const double rr = m.a * r.R + m.e, b = m.d * r.B + m.f;
  return {static_cast<int>(std::floor(l + 1e-6)), static_cast<int>(std::floor(t + 1e-6)),
          static_cast<int>(std::ceil(rr - 1e-6)) - 1, static_cast<int>(std::ceil(b - 1e-6)) - 1};
}

// The text drawn again alone, opaque, into a strip of the frame's full width around its bounds
// (the whole frame for a rotated text); its ink in frame pixels.
PixelBox InkAlone(const DrawnText& d, int frameWidth, int frameHeight,
                  std::vector<std::pair<int, int>>& inked) {
  const graphics::Matrix& m = d.matrix;
  int top = 0, height = frameHeight;
  if (d.style.angle == 0.0f) {
    const double t = m.d * d.bounds.T + m.f, b = m.d * d.bounds.B + m.f;
    const double grow = (b - t) + 4.0 * m.d * d.style.size;
    top = std::max(0, static_cast<int>(std::floor(t - grow)));
    height = std::min(frameHeight, static_cast<int>(std::ceil(b + grow))) - top;
  }
  if (height <= 0) return {};
  auto g = test::MakeGraphics(frameWidth, height, 1.0f);
  graphics::Matrix shifted = m;
  shifted.f -= top;
  g->GetCanvas().SetMatrix(shifted);
  graphics::Text style = d.style;
  style.fgColor.a = 255;
  DrawTextHook(*g, style, d.text.c_str(), d.bounds, nullptr);
  PixelBox ink;
  int x0, y0, x1, y1;
  if (!test::InkBounds(g->Pixels(), x0, y0, x1, y1)) return {};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if ((g->Pixels().At(x, y) >> 24) != 0) inked.emplace_back(x, y + top);
  ink = {x0, y0 + top, x1, y1 + top};
  return ink;
}

bool Inside(const PixelBox& inner, const PixelBox& outer) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

// Clear pixel columns and rows between two boxes (negative: they overlap on that axis).
int GapX(const PixelBox& a, const PixelBox& b) {
  return std::max(b.x0 - a.x1 - 1, a.x0 - b.x1 - 1);
}
int GapY(const PixelBox& a, const PixelBox& b) {
  return std::max(b.y0 - a.y1 - 1, a.y0 - b.y1 - 1);
}

bool SameRoom(const DrawnText& a, const DrawnText& b) {
  return a.room.L == b.room.L && a.room.T == b.room.T && a.room.R == b.room.R &&
         a.room.B == b.room.B && a.matrix.e == b.matrix.e && a.matrix.f == b.matrix.f;
}

// Whether two texts keep their gap: side by side (their rows overlap) the side gap, above one
// another one clear row.
bool KeepApart(const Sample& a, const Sample& b, int sideGap) {
  const int gx = GapX(a.ink, b.ink), gy = GapY(a.ink, b.ink);
  if (SameRoom(a.drawn, b.drawn)) return gx >= 0 || gy >= 0;
  if (gy >= 1) return true;
  return gx >= sideGap;
}

int Contrast(uint32_t p, uint32_t q) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                   static_cast<int>((q >> shift) & 0xFF)));
  return most;
}

// The first edge (strong local contrast) in the text-free frame within `around` pixels of any
// of a text's ink pixels, or false.
bool EdgeNearInk(const graphics::Bitmap& frame, const Sample& t, int around, int& ex, int& ey) {
  const int x0 = std::max(0, t.ink.x0 - around), y0 = std::max(0, t.ink.y0 - around);
  const int x1 = std::min(frame.width - 2, t.ink.x1 + around);
  const int y1 = std::min(frame.height - 2, t.ink.y1 + around);
  if (x1 < x0 || y1 < y0) return false;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::vector<char> nearInk(static_cast<size_t>(w) * h, 0);
  for (auto [ix, iy] : t.inked) {
    for (int y = std::max(y0, iy - around); y <= std::min(y1, iy + around); ++y)
      for (int x = std::max(x0, ix - around); x <= std::min(x1, ix + around); ++x)
        nearInk[static_cast<size_t>(y - y0) * w + (x - x0)] = 1;
  }
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!nearInk[static_cast<size_t>(y - y0) * w + (x - x0)]) continue;
      const uint32_t p = frame.At(x, y);
      if (Contrast(p, frame.At(x + 1, y)) > kEdgeContrast ||
          Contrast(p, frame.At(x, y + 1)) > kEdgeContrast) {
        ex = x;
        ey = y;
        return true;
      }
    }
  }
  return false;
}

// Share of a text's ink pixels that the frame shows (differ from the text-free frame there):
// texts under a later control (the graph's labels under the band panel) are not seen.
double VisibleShare(const Sample& s, const graphics::Bitmap& withText,
                    const graphics::Bitmap& without) {
  int inked = 0, seen = 0;
  for (auto [x, y] : s.inked) {
    if (x < 0 || y < 0 || x >= withText.width || y >= withText.height) continue;
    ++inked;
    seen += withText.At(x, y) != without.At(x, y);
  }
  return inked > 0 ? static_cast<double>(seen) / inked : 0.0;
}

struct FitCase {
  int width, height;
  float scale;
};

std::string CaseName(const ::testing::TestParamInfo<FitCase>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_s" +
         std::to_string(static_cast<int>(info.param.scale * 10));
}

class TextFitTable : public PanelFixture, public ::testing::WithParamInterface<FitCase> {
 protected:
  void SetUp() override {
    const FitCase c = GetParam();
    editor.Close();
    editor.Open(c.scale);
    if (c.width != 1280 || c.height != 720)
      Win().HostResize(static_cast<int>(c.width * c.scale), static_cast<int>(c.height * c.scale));
    Win().Frame();
  }
  void TearDown() override { SetDrawnTextProbe({}); }

  // Draws the whole editor twice (with and without its texts) and checks every text shown.
  void Check(const std::string& state) {
    std::vector<DrawnText> drawn;
    SetDrawnTextProbe([&](const DrawnText& d) {
      drawn.push_back(d);
      return true;
    });
    const graphics::Bitmap withText = Win().FullFrame();
    SetDrawnTextProbe([](const DrawnText&) { return false; });
    const graphics::Bitmap without = Win().FullFrame();
    SetDrawnTextProbe({});
    ++states;
    if (const char* dump = std::getenv("KESTIN_TEXT_FIT_DUMP"); dump != nullptr) {
      std::string file = CaseName({GetParam(), 0}) + "_" + state;
      for (char& ch : file)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      graphics::test::WritePng(std::string(dump) + "/" + file + ".png", withText);
    }

    const float s = editor.G().TotalScale();
    std::vector<Sample> samples;
    for (const DrawnText& d : drawn) {
      if (d.text.find_first_not_of(' ') == std::string::npos) continue;
      Sample sample{d, {}, DeviceRoom(d), {}};
      sample.ink = InkAlone(d, withText.width, withText.height, sample.inked);
      if (sample.ink.Empty()) continue;
      // Texts that a later control covers, even in part (an open list), are not what is seen.
      if (VisibleShare(sample, withText, without) < 1.0) continue;
      // One text drawn twice at one place (a control drawn in two passes) counts once.
      bool seen = false;
      for (const Sample& o : samples)
        seen = seen || (o.drawn.text == d.text && o.ink.x0 == sample.ink.x0 &&
                        o.ink.y0 == sample.ink.y0 && o.ink.x1 == sample.ink.x1);
      if (!seen) samples.push_back(sample);
    }
    ASSERT_FALSE(samples.empty()) << state;
    texts += static_cast<int>(samples.size());

    const int sideGap = static_cast<int>(std::ceil(kSideGap * s - 1e-6));
    for (size_t i = 0; i < samples.size(); ++i) {
      const Sample& a = samples[i];
      EXPECT_TRUE(Inside(a.ink, a.room))
          << state << ": \"" << a.drawn.text << "\" leaves its box: ink " << Describe(a.ink)
          << ", room " << Describe(a.room);
      for (size_t j = i + 1; j < samples.size(); ++j) {
        const Sample& b = samples[j];
        EXPECT_TRUE(KeepApart(a, b, sideGap))
            << state << ": \"" << a.drawn.text << "\" " << Describe(a.ink) << " and \""
            << b.drawn.text << "\" " << Describe(b.ink) << " run together";
      }
      const int around = std::max(1, static_cast<int>(std::lround(s)));
      // A node's number sits on its marker, which lets the graph's guide line show through: only
      // its own box is checked.
      if (IsNodeNumber(a.drawn)) continue;
      int ex = 0, ey = 0;
      EXPECT_FALSE(EdgeNearInk(without, a, around, ex, ey))
          << state << ": \"" << a.drawn.text << "\" " << Describe(a.ink)
          << " touches another item at " << ex << "," << ey;
    }
  }

  bool IsNodeNumber(const DrawnText& d) {
    for (int band = 0; band < kNumBands; ++band) {
      const NodePointF n = Node(band);
      if (std::fabs(d.bounds.MW() - n.x) < 0.01f && std::fabs(d.bounds.MH() - n.y) < 0.01f &&
          d.text == std::to_string(band + 1))
        return true;
    }
    return false;
  }

  // The list that is showing (each header menu has a list of its own).
  PopupList* OpenPopup() {
    for (int i = editor.G().NControls() - 1; i >= 0; --i) {
      auto* list = dynamic_cast<PopupList*>(editor.G().GetControl(i));
      if (list != nullptr && !list->IsHidden()) return list;
    }
    return nullptr;
  }

  void OpenList(int tag) {
    const graphics::Rect r = editor.RectOf(tag);
    Win().Advance(600);
    Win().Click(r.MW(), r.MH());
    Win().Frame();
  }
  void CloseList() {
    Win().Advance(600);
    Win().Click(2, editor.G().Height() - 2);
    Win().Frame();
  }

  int states = 0;
  int texts = 0;
};

TEST_P(TextFitTable, MainScreen) {
  Check("default");
  // Natural Phase, GAIN SCALE at its top, a long preset name with the modified mark.
  ParamValueList values = {{3, 1.0}, {229, 200.0}, {4, 0.0}};
  editor.Eq().presetSlots.gestures.ApplyValues(values);
  Win().Frame();
  Check("natural phase, gain scale 200 %");
  OpenList(kTagPresetBrowser);
  Check("preset list");
  CloseList();
  for (int tag : {kTagPhaseMenu, kTagAnalyzerMenu, kTagOptionsMenu}) {
    OpenList(tag);
    Check("header list " + std::to_string(tag));
    CloseList();
  }
  // The analyzer list with its first sub-menu open.
  OpenList(kTagAnalyzerMenu);
  if (PopupList* list = OpenPopup()) {
    const float y = PopupList::RowTop(list->MainPanel(), 0) + 9;
    Win().MouseMove(list->MainPanel().left + 40, y);
    Win().Frame();
    EXPECT_EQ(list->OpenSubmenu(), 0);
    Check("analyzer sub-menu");
  }
  CloseList();
  // B live (the toggle and the copy button read the other way) and the graph's note names.
  editor.Eq().presetSlots.ToggleAB();
  editor.Eq().viewState.notes.store(true);
  editor.G().SetAllControlsDirty();
  Win().Frame();
  Check("B live, notes");
  RecordProperty("states", states);
  RecordProperty("texts", texts);
}

TEST_P(TextFitTable, LongPresetNameAndItsDeleteConfirmation) {
  const std::string folder = editor.folder.Utf8();
  const std::string name = "Dynamic Low-End Control for the whole mix bus, second take";
  ASSERT_TRUE(SaveUserPreset(folder, name, {{0, -1.0}}));
  OpenList(kTagPresetBrowser);
  CloseList();
  editor.Eq().presetSlots.SetCurrentPreset({kPresetUser, name},
                                           editor.Eq().presetSlots.ExpandValues({{0, -1.0}}));
  Win().Frame();
  Check("long user preset name");
  OpenList(kTagPresetBrowser);
  Check("preset list with a long user name");
  // Delete: the next frame asks, with the name in the list's title.
  PopupList* list = OpenPopup();
  ASSERT_NE(list, nullptr);
  const auto& items = list->Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].label != "Delete") continue;
    const float y = PopupList::RowTop(list->MainPanel(), static_cast<int>(i)) + 9;
    Win().MouseMove(list->MainPanel().left + 40, y);
    Win().Click(list->MainPanel().left + 40, y);
  }
  Win().Frame();
  Win().Frame();
  ASSERT_FALSE(list->IsHidden());
  ASSERT_FALSE(list->Items().empty());
  EXPECT_EQ(list->Items()[0].label, "Delete \"" + name + "\"?");
  Check("delete confirmation of a long name");
  CloseList();
}

TEST_P(TextFitTable, BandPanelEveryTypeBothLayouts) {
  for (bool mini : {false, true}) {
    editor.Eq().viewState.panelMini.store(mini);
    for (int type = 0; type < kNumBandTypes; ++type) {
      // Switched off, so that its curve (which a cut draws through the frequency labels) stays
      // out of the picture; the panel draws the same texts.
      const int band = 2;
      SetBand(band, {{kBandActive, 0},
                     {kBandType, type},
                     {kBandPlacement, type % kNumPlacements},
                     {kBandFrequency, 3000.0},
                     {kBandGain, -12.5},
                     {kBandQ, 4.0},
                     {kBandSlope, 8},
                     {kBandDynamics, 1},
                     {kBandRange, -18.0},
                     {kBandRatio, 100.0},
                     {kBandThreshold, -40.0},
                     {kBandAttack, 120.0},
                     {kBandRelease, 1000.0}});
      Select(band);
      Win().MouseMove(2, 2);
      Win().Frame();
      Check(std::string(mini ? "mini" : "normal") + " panel, type " + std::to_string(type));
    }
  }
}

// An active band with a flat curve (its node mid-graph), dynamics on an external side-chain that
// stays silent (the no-signal warning) and a positive range (the boost meter's labels).
TEST_P(TextFitTable, BandPanelWarningAndBoostMeter) {
  for (bool mini : {false, true}) {
    editor.Eq().viewState.panelMini.store(mini);
    SetBand(6, {{kBandActive, 1},
                {kBandType, kTypeBell},
                {kBandFrequency, 3000.0},
                {kBandGain, 0.0},
                {kBandDynamics, 1},
                {kBandRange, 12.0},
                {kBandSidechain, kSourceExternal}});
    Select(6);
    kestin::test::HeadlessHost& host = *editor.host;
    host.sidechainLeft = host.sidechainRight = true;
    for (int ch = 0; ch < 4; ++ch) host.Fill(ch, 0.0, 256);
    host.Process(256);
    editor.Eq().engine.bandGainDb[6].store(7.5f);
    editor.Eq().engine.bandGainPeakDb[6].store(9.2f);
    Win().Run(3200);
    host.Process(256);
    Win().Run(100);
    Win().MouseMove(2, 2);
    ASSERT_TRUE(ThePanel().SignalWarning());
    Check(std::string(mini ? "mini" : "normal") + " panel, no-signal warning, boost meter");
  }
}

TEST_P(TextFitTable, PanelListsAndReadout) {
  SetBand(4, {{kBandActive, 1},
              {kBandType, kTypeHighShelf},
              {kBandPlacement, 1},
              {kBandFrequency, 1000.0},
              {kBandGain, 6.0}});
  Select(4);
  for (int32_t item : {kItemType, kItemPlacement}) {
    ClickItem(item);
    Check("panel list " + std::to_string(item));
    CloseList();
  }
  Select(-1);
  const NodePointF n = Node(4);
  Win().MouseMove(n.x, n.y);
  Win().Frame();
  Check("readout");
}

INSTANTIATE_TEST_SUITE_P(SizesAndScales, TextFitTable,
                         ::testing::Values(FitCase{800, 450, 1.0f}, FitCase{800, 450, 1.5f},
                                           FitCase{800, 450, 2.0f}, FitCase{1280, 720, 1.0f},
                                           FitCase{1280, 720, 1.5f}, FitCase{1280, 720, 2.0f}),
                         CaseName);

}  // namespace
}  // namespace kestin::ui::test
