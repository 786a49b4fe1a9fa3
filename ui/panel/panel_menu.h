#pragma once
// The band panel's own drop-down: one row per choice of a band parameter (the band types, the
// placements), with an optional icon column, opened above (or below) the panel item that asked
// for it. Created hidden and untagged by the band panel; any click closes it, a click on a row
// also reports the row index.
// UI thread only; opening allocates (the texts).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/editor/control.h"

namespace kestin::ui {

enum MenuIconKind : int32_t { kMenuIconNone = 0, kMenuIconBandType = 1, kMenuIconPlacement = 2 };

// The icon column of a row at (leftX, centreY); returns the width it takes (0 for none).
float DrawMenuIcon(graphics::Graphics& g, int32_t iconKind, int32_t row, float leftX, float centreY,
                   float scale, uint32_t colour);

struct MenuBox {
  float x = 0, y = 0, w = 0, h = 0;
};

class Menu final : public framework::Control {
 public:
  using SelectFunc = std::function<void(int32_t row)>;
  Menu();

  void Draw(graphics::Graphics& g) override;
  void OnMouseDown(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseOver(float x, float y, const framework::MouseMod& mod) override;
  void OnMouseOut() override;

  // Row i's rectangle, and the row under a point (-1 for none).
  graphics::Rect RowRect(int row) const;
  int RowAt(float x, float y) const;

  const MenuBox& Box() const { return box_; }
  int Hovered() const { return hovered_; }

 private:
  friend void OpenMenu(Menu& menu, const MenuBox& anchor, int32_t iconKind,
                       std::vector<std::string> texts, int32_t current, float scale,
                       SelectFunc select);
  int32_t iconKind_ = kMenuIconNone;
  std::vector<std::string> texts_;
  int32_t current_ = -1;
  float scale_ = 1.0f;
  SelectFunc onSelect_;
  MenuBox box_;
  int hovered_ = -1;
};

// anchor: the panel item's rectangle (x, y, width, height).
void OpenMenu(Menu& menu, const MenuBox& anchor, int32_t iconKind, std::vector<std::string> texts,
              int32_t current, float scale, Menu::SelectFunc select);

}  // namespace kestin::ui
