// The popup list on its own editor graphics object: panel layout at the editor's edges, the
// click table (entries, separators, padding, disabled entries, right clicks, outside), the
// sub-menu, scrolling when taller than the editor, closing on resize, and the drawing.
#include "ui/header/popup_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/editor/editor_graphics.h"
#include "resources/embedded_resources.h"
#include "tests/ui/golden_image.h"
#include "ui/text/palette.h"
#include "ui/text/text_drawing.h"

namespace kestin::ui {
namespace {

using framework::MouseMod;
using graphics::Rect;

MouseMod Left() {
  MouseMod m;
  m.L = true;
  return m;
}
MouseMod Right() {
  MouseMod m;
  m.R = true;
  return m;
}

// Lies under everything and counts the presses that reach it.
class Ground final : public framework::Control {
 public:
  explicit Ground(const Rect& r) : Control(r) {}
  void Draw(graphics::Graphics& g) override { g.FillRect({255, 12, 13, 16}, GetRECT()); }
  void OnMouseDown(float, float, const MouseMod&) override { ++presses; }
  int presses = 0;
};

PopupItem Entry(const char* label, int id, bool enabled = true, bool checked = false) {
  PopupItem item;
  item.label = label;
  item.id = id;
  item.enabled = enabled;
  item.checked = checked;
  return item;
}

struct Bench {
  explicit Bench(int w = 800, int h = 450) : g(nullptr, w, h, 60, 1.0f) {
    for (const char* id : ui::palette::kFonts) {
      const resources::EmbeddedResource* r = resources::FindResource(id);
      if (r != nullptr) g.LoadFont(id, r->data, r->size);
    }
    g.SetTextHook(&DrawTextHook);
    ground = static_cast<Ground*>(g.AttachControl(new Ground({0, 0, float(w), float(h)})));
    list = static_cast<PopupList*>(g.AttachControl(new PopupList()));
    g.EnableMouseOver(true);
  }
  void Open(const Rect& anchor, std::vector<PopupItem> items) {
    list->OpenPopupList(anchor, std::move(items), [this](int32_t id) { chosen.push_back(id); });
  }
  void Click(float x, float y, MouseMod mod = Left()) {
    g.OnMouseDown(x, y, mod);
    g.OnMouseUp(x, y, mod);
  }
  const graphics::Bitmap& Frame() {
    graphics::RectList rects;
    g.Tick(rects);
    graphics::RectList all;
    all.Add({0, 0, float(g.Width()), float(g.Height())});
    g.Draw(all);
    return g.Pixels();
  }

  framework::EditorGraphics g;
  Ground* ground;
  PopupList* list;
  std::vector<int> chosen;
};

std::vector<PopupItem> FourEntries() {
  return {Entry("Alpha", 1), Entry("", -1), Entry("Beta", 2, false), Entry("Gamma", 3, true, true)};
}

TEST(PopupList, NewListIsHiddenAndEmpty) {
  Bench b;
  EXPECT_TRUE(b.list->IsHidden());
  EXPECT_TRUE(b.list->Items().empty());
  EXPECT_EQ(b.list->OpenSubmenu(), -1);
  EXPECT_EQ(b.list->MainPanel().items, nullptr);
  EXPECT_EQ(b.list->GetParamIdx(), -1);
}

// Content height 10 + 3 x 18 + 7 = 71; centred under the anchor, kept 2 units inside.
TEST(PopupList, MainPanelPlacementAt800x450) {
  struct Case {
    Rect anchor;
    float left, top;
  };
  const Case cases[] = {
      {{100, 0, 200, 24}, 50, 26},     // centred: (100 + 200) / 2 - 100, below + 2
      {{750, 0, 790, 24}, 598, 26},    // right edge: 800 - 202
      {{0, 0, 20, 24}, 2, 26},         // left edge
      {{100, 440, 200, 448}, 50, 377}  // bottom: 450 - 71 - 2
  };
  for (const Case& c : cases) {
    Bench b;
    b.Open(c.anchor, FourEntries());
    const PopupPanel& p = b.list->MainPanel();
    EXPECT_FALSE(b.list->IsHidden());
    EXPECT_EQ(b.list->GetRECT(), (Rect{0, 0, 800, 450}));
    EXPECT_FLOAT_EQ(p.left, c.left);
    EXPECT_FLOAT_EQ(p.right, c.left + 200);
    EXPECT_FLOAT_EQ(p.top, c.top);
    EXPECT_FLOAT_EQ(p.bottom, c.top + 71);
    EXPECT_FLOAT_EQ(p.maxScroll, 0);
  }
}

// Anchor (300, 0, 500, 24): panel x 300..500, y 26..97; rows Alpha 31..49, separator 49..56,
// Beta (disabled) 56..74, Gamma 74..92.
TEST(PopupList, ClickTable) {
  struct Case {
    const char* what;
    float x, y;
    MouseMod mod;
    bool staysOpen;
    int chosen;  // -1: nothing
  };
  const Case cases[] = {
      {"entry", 310, 40, Left(), false, 1},
      {"last entry", 310, 80, Left(), false, 3},
      {"separator", 310, 52, Left(), true, -1},
      {"disabled entry", 310, 60, Left(), true, -1},
      {"top padding", 310, 28, Left(), true, -1},
      {"bottom padding", 310, 95, Left(), true, -1},
      {"right click on an entry", 310, 80, Right(), true, -1},
      {"outside", 100, 300, Left(), false, -1},
      {"just right of the panel", 500, 40, Left(), false, -1},
  };
  for (const Case& c : cases) {
    Bench b;
    b.Open({300, 0, 500, 24}, FourEntries());
    b.Click(c.x, c.y, c.mod);
    EXPECT_EQ(!b.list->IsHidden(), c.staysOpen) << c.what;
    EXPECT_EQ(b.chosen, c.chosen < 0 ? std::vector<int>{} : std::vector<int>{c.chosen}) << c.what;
    EXPECT_EQ(b.ground->presses, 0) << c.what << ": the click must not reach the control beneath";
  }
}

std::vector<PopupItem> WithSubmenu() {
  PopupItem header = Entry("More", -1);
  header.children = {Entry("One", 11), Entry("Two", 12, true, true)};
  PopupItem nested = Entry("Deeper", -1);
  nested.children = {Entry("Never shown", 99)};
  header.children.push_back(nested);
  return {header, Entry("Plain", 5)};
}

TEST(PopupList, SubmenuOpensOnHoverAndOnClickAndChoosesAChild) {
  Bench b;
  b.Open({300, 0, 500, 24}, WithSubmenu());
  b.g.OnMouseOver(310, 35, {});  // row 0, "More"
  ASSERT_EQ(b.list->OpenSubmenu(), 0);
  const PopupPanel& sub = b.list->SubPanel();
  EXPECT_FLOAT_EQ(sub.left, 500);  // beside the main panel
  EXPECT_FLOAT_EQ(sub.top, 26);    // first child lines up with the header row (31 - 5)
  EXPECT_FLOAT_EQ(sub.bottom, 26 + 10 + 3 * 18);
  // Hovering the sub-menu keeps it; moving to "Plain" closes it.
  b.g.OnMouseOver(510, 40, {});
  EXPECT_EQ(b.list->OpenSubmenu(), 0);
  b.g.OnMouseOver(310, 55, {});
  EXPECT_EQ(b.list->OpenSubmenu(), -1);
  EXPECT_EQ(b.list->SubPanel().items, nullptr);
  // A click on the header opens it too and chooses nothing.
  b.Click(310, 35);
  EXPECT_FALSE(b.list->IsHidden());
  EXPECT_EQ(b.list->OpenSubmenu(), 0);
  EXPECT_TRUE(b.chosen.empty());
  // A child with children of its own does nothing.
  b.Click(510, 31 + 2 * 18 + 4);
  EXPECT_FALSE(b.list->IsHidden());
  EXPECT_TRUE(b.chosen.empty());
  b.Click(510, 31 + 18 + 4);  // "Two"
  EXPECT_TRUE(b.list->IsHidden());
  EXPECT_EQ(b.chosen, std::vector<int>{12});
}

TEST(PopupList, SubmenuNearTheRightEdgeOpensToTheLeft) {
  Bench b;
  b.Open({700, 0, 790, 24}, WithSubmenu());  // main panel 598..798
  b.g.OnMouseOver(610, 35, {});
  ASSERT_EQ(b.list->OpenSubmenu(), 0);
  EXPECT_FLOAT_EQ(b.list->SubPanel().left, 398);
  EXPECT_FLOAT_EQ(b.list->SubPanel().right, 598);
}

std::vector<PopupItem> Many(int n) {
  std::vector<PopupItem> items;
  for (int i = 0; i < n; ++i) {
    items.push_back(Entry(("Entry " + std::to_string(i)).c_str(), i));
  }
  return items;
}

// 40 entries: content 730 > 446 visible, so the panel runs 2..448 and scrolls by up to 284.
TEST(PopupList, ScrollsWhenTallerThanTheEditor) {
  Bench b;
  b.Open({300, 0, 500, 24}, Many(40));
  const PopupPanel& p = b.list->MainPanel();
  EXPECT_FLOAT_EQ(p.top, 2);
  EXPECT_FLOAT_EQ(p.bottom, 448);
  EXPECT_FLOAT_EQ(p.maxScroll, 284);
  b.g.OnMouseWheel(310, 200, {}, -1);
  EXPECT_FLOAT_EQ(p.scroll, 36);
  // Row under y = 8 is now row 2: rows start at 2 + 5 - 36 = -29.
  EXPECT_EQ(PopupList::RowAt(p, 310, 8), 2);
  b.g.OnMouseWheel(310, 200, {}, -20);
  EXPECT_FLOAT_EQ(p.scroll, 284);
  b.Click(310, 440);  // the row at the bottom: -29 - 248 + ... = entry 39
  EXPECT_EQ(b.chosen, std::vector<int>{39});
  b.Open({300, 0, 500, 24}, Many(40));
  b.g.OnMouseWheel(310, 200, {}, -1);
  b.g.OnMouseWheel(310, 200, {}, 5);
  EXPECT_FLOAT_EQ(b.list->MainPanel().scroll, 0);
}

TEST(PopupList, ResizingTheEditorClosesWithoutAChoice) {
  Bench b;
  b.Open({300, 0, 500, 24}, FourEntries());
  b.Frame();
  EXPECT_FALSE(b.list->IsHidden());
  b.g.Resize(900, 500, 1.0f, false);
  b.Frame();
  EXPECT_TRUE(b.list->IsHidden());
  EXPECT_TRUE(b.chosen.empty());
}

TEST(PopupList, TheSelectionFunctionMayReopenTheList) {
  Bench b;
  int calls = 0;
  b.list->OpenPopupList({300, 0, 500, 24}, FourEntries(), [&](int32_t id) {
    ++calls;
    EXPECT_TRUE(b.list->IsHidden());  // already closed when it runs
    b.list->OpenPopupList({300, 0, 500, 24}, {Entry("Again", id + 10)},
                          [&](int32_t again) { b.chosen.push_back(again); });
  });
  b.Click(310, 40);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(b.list->IsHidden());
  ASSERT_EQ(b.list->Items().size(), 1u);
  b.Click(310, 40);
  EXPECT_EQ(b.chosen, std::vector<int>{11});
}

// What the golden image shows: on the dark ground, a main panel at (300, 26) with a hovered
// sub-menu header "More" (highlight fill, white text, triangle), the sub-menu beside it with
// "Two" checked (dot at left), a separator, a disabled grey "Beta" and a checked "Gamma"; and a
// second list of 40 entries scrolled by 36 at the left showing both scroll indicators, with
// "Entry 12" highlighted under the pointer where the wheel turned.
TEST(PopupList, GoldenImage) {
  Bench b;
  PopupList* second = static_cast<PopupList*>(b.g.AttachControl(new PopupList()));
  second->OpenPopupList({0, 0, 120, 24}, Many(40), {});
  second->OnMouseWheel(10, 200, {}, -1);
  std::vector<PopupItem> items = WithSubmenu();
  for (PopupItem& extra : FourEntries()) items.push_back(extra);
  b.Open({300, 0, 500, 24}, items);
  b.list->OnMouseOver(310, 35, {});
  ui::test::ExpectGolden(b.Frame(), "popup_list", {24, 0.002});
}

}  // namespace
}  // namespace kestin::ui
