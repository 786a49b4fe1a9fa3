/*
 * Shows entries in a main panel and, beside it, at most one sub-menu panel. Both panels point into
 * the list's own entries instead of copying them, so they must be laid out anew or reset when the
 * entries are replaced. Painting and hit testing walk the rows from the same start, the panel's
 * top plus padding less scroll, which keeps the highlighted row and the clicked row the same.
 * Hovering opens and closes the sub-menu, and a click on a plain entry hides the list before the
 * callback runs.
 */
#include "ui/header/popup_list.h"

#include <algorithm>
#include <utility>

#include "framework/editor/editor_graphics.h"
#include "ui/text/palette.h"
#include "ui/text/text_fit.h"
#include "ui/text/text_style.h"

namespace kestin::ui {

namespace {

constexpr float kRowOverlap = 4.0f;  // how far a row's text may reach into its neighbours' rows

using graphics::Color;
using graphics::Rect;

constexpr uint32_t kPanelColour = palette::kListGround;
constexpr uint32_t kLineColour = palette::kListLine;
constexpr uint32_t kHighlightColour = palette::kButtonOutline;
constexpr uint32_t kDisabledText = palette::kDimText;
constexpr uint32_t kHighlightText = palette::kWhite;
constexpr uint32_t kText = palette::kListText;
constexpr uint32_t kIndicatorColour = palette::kIndicator;
constexpr float kCornerRadius = 4.0f;

float RowHeight(const PopupItem& item) {
  return item.label.empty() ? kPopupSeparatorHeight : kPopupRowHeight;
}

// Keeps RowAt and DrawPanel from following the null entries pointer of a closed panel.
bool IsOpen(const PopupPanel& panel) {
  return panel.items != nullptr &&
         !(panel.left == 0 && panel.top == 0 && panel.right == 0 && panel.bottom == 0);
}

// The right and bottom edges are excluded, so a point on the border between two adjoining panels
// belongs to one of them.
bool Inside(const PopupPanel& panel, float x, float y) {
  return IsOpen(panel) && x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom;
}

}  // namespace

PopupList::PopupList() : Control(Rect{}) {
  Hide(true);
}

Rect PopupList::EditorRect() const {
  const framework::EditorGraphics* ui = GetUI();
  if (ui == nullptr) return {};
  return {0, 0, static_cast<float>(ui->Width()), static_cast<float>(ui->Height())};
}

// In an editor 600 high, ten text rows need 10 + 180 = 190 units, so a panel asked for at 500
// moves up to 408. Forty rows need 730, are cut to 596 and leave 134 to scroll.
void PopupList::LayoutPanel(PopupPanel& panel, const std::vector<PopupItem>& entries, float x,
                            float y) {
  const Rect editor = EditorRect();
  float content = 2 * kPopupPadding;
  for (const PopupItem& item : entries) content += RowHeight(item);
  const float h = std::min(editor.B - 2 * kPopupEdgeMargin, content);
  // Just the address is kept, so the entries must outlive the panel's use.
  panel.items = &entries;
  panel.maxScroll = content - h;
  panel.scroll = 0;
  // The outer max wins when the editor is too narrow, so the left margin is kept and the right
  // side overflows.
  panel.left = std::max(kPopupEdgeMargin, std::min(x, editor.R - kPopupWidth - kPopupEdgeMargin));
  panel.right = panel.left + kPopupWidth;
  panel.top = std::max(kPopupEdgeMargin, std::min(y, editor.B - h - kPopupEdgeMargin));
  panel.bottom = panel.top + h;
}

// A scrolled row may have its top above the panel. The row must be a valid index.
float PopupList::RowTop(const PopupPanel& panel, int row) {
  float t = panel.top + kPopupPadding - panel.scroll;
  for (int i = 0; i < row; ++i) t += RowHeight((*panel.items)[static_cast<std::size_t>(i)]);
  return t;
}

// The padding inside a panel also gives -1, so callers that must tell it from the outside ask
// Inside as well.
int PopupList::RowAt(const PopupPanel& panel, float x, float y) {
  if (!Inside(panel, x, y)) return -1;
  float t = panel.top + kPopupPadding - panel.scroll;
  const std::vector<PopupItem>& items = *panel.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float b = t + RowHeight(items[i]);
    if (t <= y && y < b) return static_cast<int>(i);
    t = b;
  }
  return -1;
}

void PopupList::OpenPopupList(const Rect& anchor, std::vector<PopupItem> entries,
                              PopupSelectFunc select) {
  // Covering the editor brings clicks beside the panels here too, and IsDirty later compares this
  // rectangle to notice a resize.
  SetTargetAndDrawRECTs(EditorRect());
  ClearMouseOver();
  // Moved in before the layout, since the main panel takes the address of items_.
  items_ = std::move(entries);
  onSelect_ = std::move(select);
  // Centred under the anchor: one from 100 to 160 gives 130 - 100 = 30 as the left edge.
  LayoutPanel(mainPanel_, items_, 0.5f * (anchor.L + anchor.R) - 0.5f * kPopupWidth,
              anchor.B + kPopupAnchorGap);
  // The old sub-menu pointed into the entries just replaced.
  subPanel_ = {};
  openSubmenu_ = -1;
  // Lies outside both panels, so no row is lit until the pointer moves.
  pointerX_ = pointerY_ = -1;
  Hide(false);
  SetDirty();
}

void PopupList::ClosePopup() {
  Hide(true);
  SetDirty();
  if (GetUI() != nullptr) GetUI()->SetAllControlsDirty();
}

void PopupList::OnMouseOver(float x, float y, const framework::MouseMod& mod) {
  Control::OnMouseOver(x, y, mod);
  pointerX_ = x;
  pointerY_ = y;
  // The sub-menu is tested first, so it stays open while the pointer is on one of its rows, even
  // over the main panel. Leaving the rows altogether also keeps it open.
  if (RowAt(subPanel_, x, y) < 0) {
    const int c = RowAt(mainPanel_, x, y);
    if (c >= 0 && c != openSubmenu_) {
      subPanel_ = {};
      openSubmenu_ = -1;
      const PopupItem& entry = items_[static_cast<std::size_t>(c)];
      if (!entry.children.empty()) {
        // Opens on the right if it fits: in an editor 800 wide, a main panel ending at 500 needs
        // 702 and fits, one ending at 650 needs 852 and opens on the left.
        const float subX = EditorRect().R >= mainPanel_.right + kPopupWidth + kPopupEdgeMargin
                               ? mainPanel_.right
                               : mainPanel_.left - kPopupWidth;
        // Taking off the padding lines up the first sub-menu row with its header, unless the
        // editor's edge shifts the panel.
        LayoutPanel(subPanel_, entry.children, subX, RowTop(mainPanel_, c) - kPopupPadding);
        openSubmenu_ = c;
      }
    }
  }
  SetDirty();
}

void PopupList::OnMouseDown(float x, float y, const framework::MouseMod& mod) {
  const PopupPanel* panel = &subPanel_;
  int row = RowAt(subPanel_, x, y);
  if (row < 0) {
    panel = &mainPanel_;
    row = RowAt(mainPanel_, x, y);
  }
  if (row < 0) {
    // A click on the padding keeps the list open; one outside both panels closes it, whichever
    // button was pressed.
    if (Inside(mainPanel_, x, y) || Inside(subPanel_, x, y)) return;
    ClosePopup();
    return;
  }
  const PopupItem& entry = (*panel->items)[static_cast<std::size_t>(row)];
  if (!entry.children.empty()) {
    OnMouseOver(x, y, mod);
    return;
  }
  if (!mod.L || !entry.enabled || entry.label.empty()) return;
  // The entry lives in items_, which a reopening replaces, so its id is copied out first.
  const int32_t id = entry.id;
  PopupSelectFunc select = onSelect_;  // the function may reopen this list
  ClosePopup();
  if (select) select(id);
}

void PopupList::OnMouseWheel(float x, float y, const framework::MouseMod& mod, float d) {
  const bool sub = Inside(subPanel_, x, y);
  PopupPanel& panel = sub ? subPanel_ : mainPanel_;
  // A positive delta scrolls towards the top: from 100, one unit gives 64.
  panel.scroll = std::clamp(panel.scroll - kPopupScrollStep * d, 0.0f, panel.maxScroll);
  // Scrolling the main panel moves the header away from its sub-menu, so the sub-menu is closed.
  // The hover call below may open it again for the row now under the pointer.
  if (!sub) {
    subPanel_ = {};
    openSubmenu_ = -1;
  }
  OnMouseOver(x, y, mod);
}

bool PopupList::IsDirty() {
  // The panels were laid out for the old editor size, so a resize closes the list.
  if (!IsHidden() && !(GetRECT() == EditorRect())) ClosePopup();
  return Control::IsDirty();
}

void PopupList::DrawPanel(graphics::Graphics& g, const PopupPanel& panel, bool isMain) {
  if (!IsOpen(panel)) return;
  const Rect box{panel.left, panel.top, panel.right, panel.bottom};
  g.FillRoundRect(Color::FromRgb(kPanelColour), box, kCornerRadius);
  // One unit is kept free above and below, so partly scrolled rows stay off the outline.
  g.PathClipRegion({box.L, box.T + 1, box.R, box.B - 1});
  const int pointerRow = RowAt(panel, pointerX_, pointerY_);
  const std::vector<PopupItem>& items = *panel.items;
  float t = panel.top + kPopupPadding - panel.scroll;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PopupItem& item = items[i];
    const float b = t + RowHeight(item);
    if (b >= panel.top && t <= panel.bottom) {
      const float m = 0.5f * (t + b);
      if (item.label.empty()) {
        g.FillRect(Color::FromRgb(kLineColour), {box.L + 6, m, box.R - 6, m + 1});
      } else {
        const int row = static_cast<int>(i);
        // A header stays lit while its sub-menu is open, even with the pointer over there.
        const bool highlighted =
            item.enabled && (row == pointerRow || (isMain && row == openSubmenu_));
        if (highlighted) g.FillRect(Color::FromRgb(kHighlightColour), {box.L + 2, t, box.R - 2, b});
        const uint32_t colour =
            !item.enabled ? kDisabledText : (highlighted ? kHighlightText : kText);
        // Left of the sub-menu triangle's column; a long name is drawn smaller or cut. Across
        // only: a descender may reach into the row below, whose text starts lower.
        DrawFittedText(g, MakeTextStyle(12, colour, palette::kRegularFont, graphics::Align::kNear),
                       item.label.c_str(), {box.L + 18, t, box.R - 14, b},
                       {box.L + 18, t - kRowOverlap, box.R - 14, b + kRowOverlap});
        const Color ink = Color::FromRgb(colour);
        if (item.checked) g.FillCircle(ink, box.L + 9, m, 2.5f);
        if (!item.children.empty()) {
          g.FillTriangle(ink, box.R - 11, m - 4, box.R - 11, m + 4, box.R - 6, m);
        }
      }
    }
    t = b;
  }
  g.PathClipRegion();
  const Color grey = Color::FromRgb(kIndicatorColour);
  if (panel.scroll > 0) {
    g.FillTriangle(grey, box.R - 14, box.T + 8, box.R - 6, box.T + 8, box.R - 10, box.T + 3);
  }
  if (panel.scroll < panel.maxScroll) {
    g.FillTriangle(grey, box.R - 14, box.B - 8, box.R - 6, box.B - 8, box.R - 10, box.B - 3);
  }
  g.DrawRoundRect(Color::FromRgb(kLineColour), box.GetPadded(-0.5f), kCornerRadius, nullptr, 1.0f);
}

void PopupList::Draw(graphics::Graphics& g) {
  // The sub-menu is painted last and so lies on top, matching the order of the hit tests.
  DrawPanel(g, mainPanel_, true);
  DrawPanel(g, subPanel_, false);
}

}  // namespace kestin::ui
