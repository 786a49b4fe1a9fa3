/*
 * Places, paints and runs a drop-down list of rows picked with the mouse. OpenMenu stores the
 * contents, computes the box and shows the control. RowRect derives the rows from that box and
 * scale, and both painting and hit testing go through it, so a row is hit exactly where it is
 * drawn.
 */
#include "ui/panel/panel_menu.h"

#include <algorithm>
#include <utility>

#include "framework/editor/editor_graphics.h"
#include "ui/text/palette.h"
#include "ui/text/text_style.h"
#include "ui/text/vector_icons.h"

namespace kestin::ui {

namespace {

using graphics::Color;
using graphics::Rect;

constexpr float kRowHeight = 27.0f;
constexpr float kMenuWidth = 150.0f;
constexpr uint32_t kMenuColour = 0x1D2025;
constexpr uint32_t kCurrentText = palette::kAccent;
constexpr uint32_t kText = palette::kListText;

}  // namespace

float DrawMenuIcon(graphics::Graphics& g, int32_t iconKind, int32_t row, float leftX, float centreY,
                   float scale, uint32_t colour) {
  if (iconKind == kMenuIconNone) return 0.0f;
  if (iconKind == kMenuIconBandType) {
    // Band-type icons always take the highlight colour.
    DrawBandTypeIcon(g, row, leftX, centreY - 7 * scale, scale, kIconHighlight);
    return 24 * scale;
  }
  DrawPlacementIcon(g, row, leftX, centreY - 8.75f * scale, 1.25f * scale, colour);
  return 30 * scale;
}

Menu::Menu() : Control(Rect{}) {
  Hide(true);
}

void OpenMenu(Menu& menu, const MenuBox& anchor, int32_t iconKind, std::vector<std::string> texts,
              int32_t current, float scale, Menu::SelectFunc select) {
  menu.iconKind_ = iconKind;
  menu.texts_ = std::move(texts);
  menu.current_ = current;
  menu.scale_ = scale;
  menu.onSelect_ = std::move(select);
  menu.hovered_ = -1;
  // The 8 is the padding, 4 above and 4 below the rows as in RowRect: three rows at scale 1 give
  // 27 * 3 + 8 = 89.
  const float h = (kRowHeight * static_cast<float>(menu.texts_.size()) + 8) * scale;
  const float gap = 4 * scale;
  const float w = kMenuWidth * scale;
  const framework::EditorGraphics* ui = menu.GetUI();
  const float width = ui != nullptr ? static_cast<float>(ui->Width()) : 0.0f;
  const float height = ui != nullptr ? static_cast<float>(ui->Height()) : 0.0f;
  const float above = anchor.y - h - gap;
  // With a height of 89 and a gap of 4, an anchor at y 100 puts the box above it at 7; at y 80 the
  // result would be -13, so the box goes under the anchor.
  const float y = above >= 0 ? above : anchor.y + anchor.h + gap;
  const float x = std::min(anchor.x, width - w - 4);
  menu.box_ = {x, y, w, h};
  // The control spans the whole editor while box_ is only the painted part, so a press beside the
  // box also reaches OnMouseDown and closes the menu.
  menu.SetTargetAndDrawRECTs({0, 0, width, height});
  menu.ClearMouseOver();
  menu.Hide(false);
  menu.SetDirty();
}

Rect Menu::RowRect(int row) const {
  const float s = scale_;
  const float top = box_.y + (kRowHeight * static_cast<float>(row) + 4) * s;
  return {box_.x + 4 * s, top, box_.x + box_.w - 4 * s, top + kRowHeight * s};
}

int Menu::RowAt(float x, float y) const {
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const Rect r = RowRect(static_cast<int>(i));
    // Right and bottom edges are excluded, so a point on the line between two rows belongs to the
    // lower one alone.
    if (r.L <= x && x < r.R && r.T <= y && y < r.B) return static_cast<int>(i);
  }
  return -1;
}

void Menu::OnMouseOver(float x, float y, const framework::MouseMod& mod) {
  Control::OnMouseOver(x, y, mod);
  const int row = RowAt(x, y);
  if (row != hovered_) {
    hovered_ = row;
    SetDirty();
  }
}

void Menu::OnMouseOut() {
  Control::OnMouseOut();
  if (hovered_ != -1) {
    hovered_ = -1;
    SetDirty();
  }
}

void Menu::OnMouseDown(float x, float y, const framework::MouseMod& mod) {
  const int row = mod.L ? RowAt(x, y) : -1;
  // Copied, and called only after hiding: the callback may call OpenMenu again, which replaces
  // onSelect_ and has to leave the menu showing.
  SelectFunc select = onSelect_;
  if (!IsHidden()) {
    Hide(true);
    SetDirty();
    if (GetUI() != nullptr) GetUI()->SetAllControlsDirty();
  }
  if (row >= 0 && select) select(row);
}

void Menu::Draw(graphics::Graphics& g) {
  const float s = scale_;
  const Rect box{box_.x, box_.y, box_.x + box_.w, box_.y + box_.h};
  g.FillRoundRect(Color::FromRgb(kMenuColour), box, 8 * s);
  g.DrawRoundRect(Color::FromRgb(palette::kWhite, 34), box, 8 * s, nullptr, 1.0f);
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const int row = static_cast<int>(i);
    const Rect r = RowRect(row);
    if (row == hovered_) g.FillRoundRect(Color::FromRgb(palette::kWhite, 16), r, 5 * s);
    // 13.5 is half of kRowHeight and has to change with it.
    const float v = DrawMenuIcon(g, iconKind_, row, r.L + 8 * s, r.T + 13.5f * s, s, kMenuColour);
    // At scale 1 a 24 wide icon starts the text at 8 + 24 + 8 = 40 from the row's left; without
    // icons it starts at 8.
    const float textLeft = r.L + 8 * s + v + (v > 0 ? 8 * s : 0.0f);
    if (texts_[i].empty()) continue;
    g.DrawText(MakeTextStyle(13 * s, row == current_ ? kCurrentText : kText, palette::kRegularFont,
                             graphics::Align::kNear),
               texts_[i].c_str(), {textLeft, r.T, r.R, r.B});
  }
}

}  // namespace kestin::ui
