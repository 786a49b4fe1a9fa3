// The window layer without a platform window: through the offscreen window, only the
// rectangles a frame drew reach the window (and they are enough for it to show the whole
// render), closing removes the window's properties, and the wrappers' holder reports and keeps
// sizes as the formats need while no platform window is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/plugin_base.h"
#include "framework/editor/editor_graphics.h"
#include "framework/window/editor_window_factory.h"
#include "framework/window/hosted_editor.h"
#include "framework/window/offscreen_window.h"
#include "framework/window/window_properties.h"
#include "tests/support/editor_test_plugin.h"

namespace kestin::framework {
namespace {

using graphics::Rect;

// A flat square whose colour the test changes.
struct Pane final : Control {
  explicit Pane(const Rect& r, uint32_t rgb) : Control(r), colour(rgb) {}
  void Draw(graphics::Graphics& g) override {
    g.FillRect(graphics::Color::FromRgb(colour), GetRECT());
  }
  uint32_t colour;
};

struct PanesPlugin final : test::EditorTestPlugin {
  PanesPlugin()
      : EditorTestPlugin("Panes", 900, 500, [](EditorGraphics& g) {
          g.AttachControl(new Pane({0, 0, 900, 500}, 0x202020), 0);
          g.AttachControl(new Pane({100, 100, 300, 200}, 0x804020), 1);
          g.AttachControl(new Pane({500.5f, 300.25f, 620.75f, 410.5f}, 0x2040A0), 2);
        }) {}
};

Pane& PaneOf(OffscreenWindow& w, int tag) {
  return *static_cast<Pane*>(w.Graphics()->GetControlWithTag(tag));
}

TEST(EditorWindow, OnlyTheDrawnRectanglesArePresented) {
  const float scales[] = {1.0f, 1.5f, 2.0f};
  for (const float s : scales) {
    PanesPlugin p;
    OffscreenWindow w(p, s);
    ASSERT_NE(w.Graphics(), nullptr);
    w.KeepSurface(true);
    const graphics::Bitmap& first = w.Frame();
    EXPECT_EQ(w.LastPresentedPixels(), static_cast<int64_t>(first.width) * first.height)
        << "the first frame presents the whole window at scale " << s;
    EXPECT_EQ(w.Surface().pixels, first.pixels);

    // One pane changes: its device rectangle, and nothing else, reaches the window.
    PaneOf(w, 1).colour = 0x40C060;
    PaneOf(w, 1).SetDirty();
    const graphics::Bitmap& second = w.Frame();
    const graphics::IntRect d =
        DevicePixels({100, 100, 300, 200}, w.Graphics()->TotalScale(), second.width, second.height);
    EXPECT_EQ(w.LastPresentedPixels(), static_cast<int64_t>(d.right - d.left) * (d.bottom - d.top))
        << "scale " << s;
    EXPECT_EQ(w.Surface().pixels, second.pixels) << "what was presented is all that changed";

    // A pane off the device grid presents its rectangle rounded out, still enough.
    PaneOf(w, 2).colour = 0xE0E0E0;
    PaneOf(w, 2).SetDirty();
    const graphics::Bitmap& third = w.Frame();
    EXPECT_LT(w.LastPresentedPixels(), static_cast<int64_t>(third.width) * third.height / 10);
    EXPECT_EQ(w.Surface().pixels, third.pixels) << "scale " << s;

    // An idle frame presents nothing.
    w.Frame();
    EXPECT_EQ(w.LastPresentedPixels(), 0);
  }
}

TEST(EditorWindow, ClosingRemovesTheWindowsProperties) {
  PanesPlugin p;
  OffscreenWindow w(p);
  ASSERT_NE(w.Graphics(), nullptr);
  w.SetDropTarget(w.Graphics()->GetControlWithTag(1));
  w.SetProperty(kFramesProperty, 7);
  intptr_t value = 0;
  ASSERT_TRUE(w.GetProperty(kDropTargetProperty, value));
  EXPECT_EQ(value, reinterpret_cast<intptr_t>(w.Graphics()->GetControlWithTag(1)));
  w.Close();
  EXPECT_FALSE(w.GetProperty(kDropTargetProperty, value)) << "a drop must reach no control";
  EXPECT_FALSE(w.GetProperty(kFramesProperty, value));
  EXPECT_EQ(w.Graphics(), nullptr);
  EXPECT_FALSE(p.EditorIsOpen());
  w.Close();  // a second close does nothing
}

TEST(EditorWindow, WidePropertyNamesSpellTheSameNames) {
  constexpr auto wide = Widened(kDropTargetProperty);
  const std::wstring w(wide.text);
  EXPECT_EQ(w, L"KestinEQ.dropTarget");
  EXPECT_EQ(std::wstring(Widened(kDropProcProperty).text), L"KestinEQ.dropProc");
  EXPECT_EQ(std::string(kFramesProperty), "KestinEQ.frames");
}

TEST(HostedEditor, SizesWithoutAWindow) {
  PanesPlugin p;
  HostedEditor editor(p);
  EXPECT_FALSE(editor.Open(nullptr)) << "no parent, no window";
  EXPECT_EQ(editor.Window(), nullptr);
  EXPECT_EQ(editor.ScreenScale(), 1.0f);
  int w = 0, h = 0;
  editor.Size(w, h);
  EXPECT_EQ(w, 900);  // the configured size
  EXPECT_EQ(h, 500);

  // A host size while closed is only remembered.
  EXPECT_FALSE(editor.HostResize(1000, 560));
  editor.Size(w, h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 560);

  // Requests: the host's answer decides; the same size needs no question.
  int asked = 0;
  EXPECT_TRUE(editor.RequestResize(1000, 560, [&](int, int) { return ++asked, false; }));
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(editor.RequestResize(1200, 700, [&](int, int) { return ++asked, false; }));
  editor.Size(w, h);
  EXPECT_EQ(w, 1000) << "a refused size is not remembered";
  EXPECT_TRUE(editor.RequestResize(1200, 700, [&](int, int) { return ++asked, true; }));
  editor.Size(w, h);
  EXPECT_EQ(w, 1200);
  EXPECT_EQ(h, 700);
  EXPECT_EQ(asked, 2);
}

TEST(HostedEditor, RemembersThePlugInsEditorSize) {
  PanesPlugin p;
  p.SetEditorSize(1100, 620);
  HostedEditor editor(p);
  int w = 0, h = 0;
  editor.Size(w, h);
  EXPECT_EQ(w, 1100);
  EXPECT_EQ(h, 620);
}

TEST(EditorWindowFactory, APlatformWindowOnlyInTheWindowsBuild) {
#if defined(_WIN32)
  EXPECT_TRUE(HasPlatformEditorWindow());
#else
  EXPECT_FALSE(HasPlatformEditorWindow());
#endif
  PanesPlugin p;
  EXPECT_EQ(OpenPlatformEditorWindow(p, nullptr), nullptr);
  EXPECT_FALSE(p.EditorIsOpen());
}

// Files dropped on the window go to its drop target wherever they land, and to nothing without
// one: the one way a drop reaches a control.
TEST(EditorWindow, DropsGoToTheDropTarget) {
  struct Catcher final : Control {
    explicit Catcher(const Rect& r) : Control(r) {}
    void Draw(graphics::Graphics&) override {}
    void OnDrop(const char* path) override { paths.emplace_back(path); }
    std::vector<std::string> paths;
  };
  PanesPlugin p;
  OffscreenWindow w(p);
  auto* under = new Catcher({0, 0, 900, 500});
  auto* target = new Catcher({10, 10, 20, 20});
  w.Graphics()->AttachControl(target);
  w.Graphics()->AttachControl(under);
  w.Drop("/a/first.kestinpreset", 450, 250);
  EXPECT_TRUE(target->paths.empty()) << "no drop target yet";
  EXPECT_TRUE(under->paths.empty()) << "the control under the point is not the target";
  w.SetDropTarget(target);
  w.Drop("/a/second.kestinpreset", 450, 250);
  w.Drop("/a/third.kestinpreset", 15, 15);
  EXPECT_EQ(target->paths,
            (std::vector<std::string>{"/a/second.kestinpreset", "/a/third.kestinpreset"}));
  EXPECT_TRUE(under->paths.empty());
  w.SetDropTarget(nullptr);
  w.Drop("/a/fourth.kestinpreset", 15, 15);
  EXPECT_EQ(target->paths.size(), 2u);
}

}  // namespace
}  // namespace kestin::framework
