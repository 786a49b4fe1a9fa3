// The band panel's drop-down on its own editor graphics object: where it opens (above, below,
// pulled in from the right edge, scaled), its rows, what a click does and its drawing.
#include "ui/panel/panel_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/editor/editor_graphics.h"
#include "resources/embedded_resources.h"
#include "tests/ui/golden_image.h"
#include "tests/ui/ui_test_support.h"
#include "ui/text/palette.h"
#include "ui/text/text_drawing.h"

namespace kestin::ui {
namespace {

using framework::MouseMod;
using graphics::Rect;

// Only the left button is set. Bench::Click uses this by default, while the right-click case
// passes a MouseMod of its own.
MouseMod Left() {
  MouseMod m;
  m.L = true;
  return m;
}

// Fills the window beneath the menu and counts the presses that reach it, so a test can tell
// whether the menu let a click through.
class Ground final : public framework::Control {
 public:
  explicit Ground(const Rect& r) : Control(r) {}
  void Draw(graphics::Graphics& g) override { g.FillRect({255, 21, 23, 27}, GetRECT()); }
  void OnMouseDown(float, float, const MouseMod&) override { ++presses; }
  int presses = 0;
};

// The ground is attached before the menu so that the menu lies over it. The callback made in Open
// captures this, so a Bench must stay where it was built while its menu can still report a row.
struct Bench {
  Bench() : g(nullptr, 800, 450, 60, 1.0f) {
    for (const char* id : ui::palette::kFonts) {
      const resources::EmbeddedResource* r = resources::FindResource(id);
      if (r != nullptr) g.LoadFont(id, r->data, r->size);
    }
    g.SetTextHook(&DrawTextHook);
    ground = static_cast<Ground*>(g.AttachControl(new Ground({0, 0, 800, 450})));
    menu = static_cast<Menu*>(g.AttachControl(new Menu()));
    g.EnableMouseOver(true);
  }
  // Each chosen row is appended to chosen, which therefore records how often the callback ran as
  // well as which row it was given.
  void Open(const MenuBox& anchor, int kind, int rows, float scale = 1.0f, int current = 0) {
    std::vector<std::string> texts;
    for (int i = 0; i < rows; ++i) texts.push_back("Row " + std::to_string(i));
    OpenMenu(*menu, anchor, kind, std::move(texts), current, scale,
             [this](int32_t row) { chosen.push_back(row); });
  }
  // Press and release go to the same point, so a menu that reported a row on both would leave two
  // entries in chosen.
  void Click(float x, float y, MouseMod mod = Left()) {
    g.OnMouseDown(x, y, mod);
    g.OnMouseUp(x, y, mod);
  }

  framework::EditorGraphics g;
  Ground* ground;
  Menu* menu;
  std::vector<int> chosen;
};

TEST(PanelMenu, CreatedHidden) {
  Bench b;
  EXPECT_TRUE(b.menu->IsHidden());
  EXPECT_EQ(b.menu->GetTag(), -1);
}

// Three rows: height 27 x 3 + 8 = 89, gap 4, width 150 (times the scale).
TEST(PanelMenu, WhereItOpens) {
  // MenuBox holds x, y, width and height, unlike Rect with its four edges. "above" gives 300 - 4 -
  // 89 = 207. At y 50 that would be -43, so the list goes below, at 50 + 20 + 4 = 74. From y 93
  // the result is exactly 0, which still counts as fitting. At x 700 the list would end at 850, so
  // it moves to 800 - 150 - 4 = 646.
  struct Case {
    const char* what;
    MenuBox anchor;
    float scale;
    MenuBox box;
  };
  const Case cases[] = {
      {"above", {100, 300, 80, 20}, 1.0f, {100, 207, 150, 89}},
      {"below when it does not fit above", {100, 50, 80, 20}, 1.0f, {100, 74, 150, 89}},
      {"exactly fits above", {100, 93, 80, 20}, 1.0f, {100, 0, 150, 89}},
      {"pulled in from the right edge", {700, 300, 80, 20}, 1.0f, {646, 207, 150, 89}},
      {"scaled", {100, 300, 80, 20}, 1.5f, {100, 300 - 133.5f - 6, 225, 133.5f}},
  };
  for (const Case& c : cases) {
    Bench b;
    b.Open(c.anchor, kMenuIconNone, 3, c.scale);
    const MenuBox& box = b.menu->Box();
    EXPECT_FLOAT_EQ(box.x, c.box.x) << c.what;
    EXPECT_FLOAT_EQ(box.y, c.box.y) << c.what;
    EXPECT_FLOAT_EQ(box.w, c.box.w) << c.what;
    EXPECT_FLOAT_EQ(box.h, c.box.h) << c.what;
    EXPECT_FALSE(b.menu->IsHidden());
    // While open, the control covers the whole window and only Box() describes the visible list.
    // This is how it can receive clicks beside the list.
    EXPECT_EQ(b.menu->GetRECT(), (Rect{0, 0, 800, 450})) << c.what;
  }
}

// Opened above (100, 300): box (100, 207); row i spans x 104..246, y 211 + 27 i .. + 27.
TEST(PanelMenu, ClickTable) {
  // A chosen of -1 stands for no callback at all. The last row is hit at y 291, one unit before
  // its end at 292, and the margin case at x 101 is inside the box but left of the rows, which
  // start at 104.
  struct Case {
    const char* what;
    float x, y;
    MouseMod mod;
    int chosen;
  };
  const Case cases[] = {
      {"first row", 110, 215, Left(), 0},
      {"last row", 240, 211 + 2 * 27 + 26, Left(), 2},
      {"the box's margin", 101, 240, Left(), -1},
      {"beside the list", 400, 240, Left(), -1},
      {"a right click on a row", 110, 215, MouseMod{false, true}, -1},
  };
  for (const Case& c : cases) {
    Bench b;
    b.Open({100, 300, 80, 20}, kMenuIconNone, 3);
    b.Click(c.x, c.y, c.mod);
    EXPECT_TRUE(b.menu->IsHidden()) << c.what << ": any click closes it";
    EXPECT_EQ(b.chosen, c.chosen < 0 ? std::vector<int>{} : std::vector<int>{c.chosen}) << c.what;
    // The click that closes the menu is used up by it and must not also press the control
    // underneath.
    EXPECT_EQ(b.ground->presses, 0) << c.what;
  }
}

TEST(PanelMenu, HoverMarksDirtyOnlyWhenTheRowChanges) {
  Bench b;
  b.Open({100, 300, 80, 20}, kMenuIconNone, 3);
  graphics::RectList rects;
  // Tick takes up the dirt left by opening. Without it, and the second Tick below, IsDirty could
  // not show what the latest mouse event did by itself.
  b.g.Tick(rects);
  b.g.OnMouseOver(110, 215, {});
  EXPECT_EQ(b.menu->Hovered(), 0);
  EXPECT_TRUE(b.menu->IsDirty());
  b.g.Tick(rects);
  b.g.OnMouseOver(120, 220, {});  // the same row
  EXPECT_FALSE(b.menu->IsDirty());
  b.g.OnMouseOut();
  EXPECT_EQ(b.menu->Hovered(), -1);
  EXPECT_TRUE(b.menu->IsDirty());
}

// The return value is the width the icon column takes: 24 x 1.5 = 36 for band types and 30 x 2 =
// 60 for placements. The empty kind is drawn first because the pixels are shared and must still be
// clear when checked.
TEST(PanelMenu, IconColumnWidths) {
  auto g = test::MakeGraphics(100, 40);
  EXPECT_FLOAT_EQ(DrawMenuIcon(*g, kMenuIconNone, 0, 4, 20, 1.0f, 0x1D2025), 0.0f);
  EXPECT_TRUE(test::AllClear(g->Pixels()));
  EXPECT_FLOAT_EQ(DrawMenuIcon(*g, kMenuIconBandType, 0, 4, 20, 1.5f, 0x1D2025), 36.0f);
  EXPECT_FLOAT_EQ(DrawMenuIcon(*g, kMenuIconPlacement, 1, 40, 20, 2.0f, 0x1D2025), 60.0f);
  EXPECT_FALSE(test::AllClear(g->Pixels()));
}

// What the golden image shows: a band-type list of eight rows with its curve icons in the
// highlight colour, row 2 as the current choice in gold text and row 4 hovered (a faint white
// fill); beside it a placement list of five rows with the two-circle icons at scale 1.25.
TEST(PanelMenu, GoldenImage) {
  Bench b;
  Menu* second = static_cast<Menu*>(b.g.AttachControl(new Menu()));
  const char* types[] = {"Bell",     "Low Shelf", "High Shelf", "Low Cut",
                         "High Cut", "Notch",     "Band Pass",  "Tilt"};
  OpenMenu(*b.menu, {40, 420, 80, 20}, kMenuIconBandType,
           std::vector<std::string>(std::begin(types), std::end(types)), 2, 1.0f, {});
  // The hover goes straight to this menu instead of through the graphics object, since the second
  // menu is open too and also spans the whole window.
  b.menu->OnMouseOver(60, b.menu->RowRect(4).T + 5, {});
  const char* places[] = {"Stereo", "Left", "Right", "Mid", "Side"};
  OpenMenu(*second, {300, 420, 80, 20}, kMenuIconPlacement,
           std::vector<std::string>(std::begin(places), std::end(places)), 0, 1.25f, {});
  graphics::RectList all;
  all.Add({0, 0, 800, 450});
  b.g.Draw(all);
  // At most 0.2 % of the pixels, 720 of 360,000, may differ by more than 24 in a channel.
  ui::test::ExpectGolden(b.g.Pixels(), "panel_menu", {24, 0.002});
}

}  // namespace
}  // namespace kestin::ui
