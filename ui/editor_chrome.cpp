/*
 * Paints the surround of the main screen and sets up the objects that other controls borrow. The
 * background links its parameter access, gestures and band model by address when it is
 * constructed, and its destructor ends the edits while those links still hold. The logo, help
 * button and corner grip stay private here and leave only as base-class pointers from the factory
 * functions. The logo and the background read the graphics object's logical size on each draw
 * instead of keeping a copy.
 */
#include "ui/editor_chrome.h"

#include <cmath>
#include <string>

#include "framework/editor/editor_graphics.h"
#include "framework/window/window_properties.h"
#include "resources/embedded_resources.h"
#include "ui/text/glyph_image_cache.h"
#include "ui/text/palette.h"
#include "ui/text/text_style.h"
#include "ui/url_log.h"

#ifndef KESTIN_MANUAL_HOST
// Used only when the build defines no host. It must be a bare host name, because ManualUrl adds
// the scheme in front and the path behind.
#define KESTIN_MANUAL_HOST "www.quenlow.example"
#endif

namespace kestin::ui {
namespace {

using graphics::Color;
using graphics::Rect;

using palette::kBoldFont;
using palette::kRegularFont;
constexpr const char* kLogoName = "Quenlow.png";

Color Rgb(uint32_t rgb) {
  return Color::FromRgb(rgb);
}

// The logical size of the editor this control belongs to, for a fresh layout.
EditorLayout LayoutOf(const framework::Control& c) {
  // A control without a graphics object gets the layout for 1280 x 720, which is not compact.
  const framework::EditorGraphics* ui = c.GetUI();
  return ComputeEditorLayout(ui ? static_cast<float>(ui->Width()) : 1280.0f,
                             ui ? static_cast<float>(ui->Height()) : 720.0f);
}

class Logo final : public framework::Control {
 public:
  explicit Logo(const Rect& r) : Control(r) { SetIgnoreMouse(true); }

  void Draw(graphics::Graphics& g) override {
    const bool compact = LayoutOf(*this).compact;
    const Rect& r = GetRECT();
    float x = r.L;
    // Sets the pieces left to right: each call draws at x, then moves x past the measured width
    // plus the gap, so the calls must stay in reading order.
    auto run = [&](const graphics::Text& style, const char* text, float gap) {
      Rect box{x, r.T, x, r.B};
      const float w = g.MeasureText(style, text, box);
      if (text[0] != 0) g.DrawText(style, text, {x, r.T, x + w, r.B});
      x += w + gap;
    };
    run(MakeTextStyle(compact ? 13.0f : 15.0f, palette::kHighlight, kBoldFont,
                      graphics::Align::kNear),
        "Kestin EQ", compact ? 4.0f : 8.0f);
    run(MakeTextStyle(11.0f, palette::kDimText, kRegularFont, graphics::Align::kNear), "by",
        compact ? 4.0f : 5.0f);
    // Loading is a call on the drawing context, so it waits for a draw; once found, the bitmap is
    // kept and later draws skip the lookup.
    if (bitmap_ == nullptr) {
      const resources::EmbeddedResource* res = resources::FindResource(kLogoName);
      if (res != nullptr && g.LoadBitmap(kLogoName, res->data, res->size))
        bitmap_ = g.FindBitmap(kLogoName);
    }
    // Without the image only the two texts show. The height test also protects the division below
    // from a zero.
    if (bitmap_ == nullptr || bitmap_->height == 0) return;  // tried again next draw
    const float h = compact ? 12.0f : 15.0f;
    const float cy = r.MH();
    // Keeps the image's proportions: 80 x 20 pixels at height 15 becomes 60 wide.
    const float w = static_cast<float>(bitmap_->width) * h / static_cast<float>(bitmap_->height);
    g.DrawBitmap(*bitmap_, {x, cy - h / 2, x + w, cy + h / 2});
  }

 private:
  const graphics::Bitmap* bitmap_ = nullptr;  // owned by the graphics object
};

class HelpButton final : public framework::Control {
 public:
  explicit HelpButton(const Rect& r) : Control(r) {}

  void Draw(graphics::Graphics& g) override {
    const Rect& r = GetRECT();
    const float radius = r.H() / 2;
    g.FillRoundRect(Rgb(palette::kButton), r, radius);
    g.DrawRoundRect(Rgb(palette::kButtonOutline), r.GetPadded(-0.5f), radius);
    g.DrawText(MakeTextStyle(12.0f, palette::kLightText, kBoldFont, graphics::Align::kCenter), "?",
               r);
  }

  void OnMouseDown(float, float, const framework::MouseMod& mod) override {
    if (!mod.L) return;
    // LogUrl is asked first, and a true result means the address is not opened as well.
    if (!LogUrl(ManualUrl()) && GetUI() != nullptr) GetUI()->OpenURL(ManualUrl());
  }
};

class SizeGrip final : public framework::CornerResizer {
 public:
  explicit SizeGrip(const Rect& editor)
      : CornerResizer(editor, 14.0f, {90, 107, 118, 134}, {255, 107, 118, 134},
                      {255, 214, 170, 85}) {}

  void OnMouseDblClick(float, float, const framework::MouseMod&) override {
    if (GetUI() != nullptr) GetUI()->Resize(1280, 720, 1.0f, true);
  }
};

}  // namespace

const char* ManualUrl() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  static const std::string url = std::string("https://") + KESTIN_MANUAL_HOST +
                                 "/kestin-eq/manual/" KESTIN_PRODUCT_VERSION "/";
  return url.c_str();
}

// The gestures hold the address of access and the model holds the address of gestures, so the
// object must stay where it was built; a copy would point into the old one.
Background::Background(const Rect& bounds, framework::PluginBase* delegate, SnapshotFunc snap,
                       ViewState* state, AnalyzerRing* ring)
    : Control(bounds),
      access(delegate),
      gestures{&access, {}},
      snapshot(std::move(snap)),
      viewState(state),
      analyzerRing(ring),
      analyzer(ring) {
  model.gestures = &gestures;
  // Copied from the member, because the constructor's argument has already been moved from.
  model.snapshot = snapshot;
  model.view = viewState;
  SetIgnoreMouse(true);
  GlyphCacheEditorOpened();
}

Background::~Background() {
  gestures.EndEdits();  // before the access goes
  // Balances the GlyphCacheEditorOpened call of the constructor.
  GlyphCacheEditorClosed();
}

void Background::Draw(graphics::Graphics& g) {
  const framework::EditorGraphics* ui = GetUI();
  const float W = ui ? static_cast<float>(ui->Width()) : GetRECT().W();
  const float H = ui ? static_cast<float>(ui->Height()) : GetRECT().H();
  // Paint order matters: ground, then bars, then their one-unit lines on top. At W = 1280 the
  // right column starts at 1186.
  g.FillRect(Rgb(palette::kGround), GetRECT());
  g.FillRect(Rgb(palette::kBar), {0, 0, W, kHeaderHeight});
  g.FillRect(Rgb(palette::kBar), {W - kRightColumnWidth, kHeaderHeight, W, H});
  g.FillRect(Rgb(palette::kBarLine), {0, kHeaderHeight - 1, W, kHeaderHeight});
  g.FillRect(Rgb(palette::kBarLine),
             {W - kRightColumnWidth, kHeaderHeight, W - kRightColumnWidth + 1, H});
  // Several calls for one drawn rectangle see the same count, and only the first adds a frame. A
  // count of 0 is not taken as a repeat, so the initial 0 in drawnIn cannot hide a first draw.
  if (ui != nullptr && ui->DrawnRectangles() == drawnIn && drawnIn != 0) return;
  if (ui != nullptr) drawnIn = ui->DrawnRectangles();
  ++frames;
  if (ui != nullptr && ui->GetWindow() != nullptr)
    ui->GetWindow()->SetProperty(framework::kFramesProperty, static_cast<intptr_t>(frames));
}

graphics::IntRect Background::CoveredPixels() {
  // The ground fill is opaque: it sets every pixel that lies wholly inside the rectangle.
  framework::EditorGraphics* ui = GetUI();
  // With no graphics object there is no scale to convert by, so no pixel is claimed.
  if (ui == nullptr) return {};
  return graphics::InnerPixels(GetRECT(), ui->TotalScale()).Intersect(ui->GetCanvas().Region());
}

// The caller gets the only pointer to the new control; nothing here keeps or deletes it.
framework::Control* CreateLogo(const Rect& bounds) {
  return new Logo(bounds);
}

framework::Control* CreateHelpButton(const Rect& bounds) {
  return new HelpButton(bounds);
}

framework::CornerResizer* CreateSizeGrip(const Rect& editorBounds) {
  return new SizeGrip(editorBounds);
}

}  // namespace kestin::ui
