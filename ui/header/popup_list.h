#pragma once
// The editor's own drop-down list: text entries with check marks, separators and one level of
// sub-menus, scrolling when taller than the editor. Each user (a header menu, the preset
// browser) attaches one list, untagged, after the layout's controls, so that it lies on top;
// it stays attached and hidden between uses. While shown it covers the whole editor and takes
// every pointer event; the chosen entry's id goes to the function given at opening, after the
// list has closed.
// UI thread only; opening allocates (the entries).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/editor/control.h"

namespace kestin::ui {

struct PopupItem {
  std::string label;  // UTF-8; empty makes the entry a separator
  int32_t id = -1;    // reported when chosen; -1 for headers and separators
  bool enabled = true;
  bool checked = false;
  std::vector<PopupItem> children;  // non-empty: a sub-menu header (one level is shown)
};

// One shown panel in editor units; all zero and no entries while closed.
struct PopupPanel {
  const std::vector<PopupItem>* items = nullptr;
  float left = 0, top = 0, right = 0, bottom = 0;
  float scroll = 0;     // 0..maxScroll
  float maxScroll = 0;  // content height minus visible height
};

inline constexpr float kPopupWidth = 200.0f;
inline constexpr float kPopupRowHeight = 18.0f;
inline constexpr float kPopupSeparatorHeight = 7.0f;
inline constexpr float kPopupPadding = 5.0f;     // above the first row and below the last
inline constexpr float kPopupEdgeMargin = 2.0f;  // kept from the editor's edges
inline constexpr float kPopupAnchorGap = 2.0f;
inline constexpr float kPopupScrollStep = 36.0f;  // per unit of wheel delta: two rows

using PopupSelectFunc = std::function<void(int32_t id)>;

class PopupList final : public framework::Control {
 public:
  PopupList();

  // Shows the entries under the anchor (left, top, right, bottom), replacing what was shown.
  void OpenPopupList(const graphics::Rect& anchor, std::vector<PopupItem> entries,
                     PopupSelectFunc select);
  void ClosePopup();

  void Draw(graphics::Graphics& g) override;
  void OnMouseDown(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseOver(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseWheel(float x, float y, const framework::MouseMod& mod, float d) override;
  bool IsDirty() override;

  // Index of the row under (x, y) in a panel (separators count), or -1.
  static int RowAt(const PopupPanel& panel, float x, float y);
  // Top of row i of a panel, scroll included.
  static float RowTop(const PopupPanel& panel, int row);

  const std::vector<PopupItem>& Items() const { return items_; }
  const PopupPanel& MainPanel() const { return mainPanel_; }
  const PopupPanel& SubPanel() const { return subPanel_; }
  int OpenSubmenu() const { return openSubmenu_; }

 private:
  void LayoutPanel(PopupPanel& panel, const std::vector<PopupItem>& entries, float x, float y);
  void DrawPanel(graphics::Graphics& g, const PopupPanel& panel, bool isMain);
  graphics::Rect EditorRect() const;

  std::vector<PopupItem> items_;
  PopupSelectFunc onSelect_;
  PopupPanel mainPanel_;
  PopupPanel subPanel_;
  int openSubmenu_ = -1;
  float pointerX_ = 0, pointerY_ = 0;
};

}  // namespace kestin::ui
