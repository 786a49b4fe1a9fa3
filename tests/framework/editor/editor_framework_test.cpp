// The control framework through the offscreen window: dispatch order and capture, double
// clicks from press timing, size limits, dirty rectangles on the device grid, idle frames,
// the text entry and the corner resizer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/core/plugin_base.h"
#include "framework/editor/corner_resizer.h"
#include "framework/editor/editor_graphics.h"
#include "framework/window/offscreen_window.h"

namespace kestin::framework {
namespace {

using graphics::Rect;

PluginConfig EditorConfig() {
  PluginConfig c;
  c.numParams = 2;
  c.channelIO = "2-2";
  c.pluginName = "Probe";
  c.hasEditor = true;
  c.editorWidth = 1000;
  c.editorHeight = 600;
  return c;
}

// Records every hook call as a line of text.
struct Probe final : Control {
  Probe(const Rect& r, std::vector<std::string>* sink, const char* id, uint32_t rgb)
      : Control(r), log(sink), name(id), colour(rgb) {}
  void Draw(graphics::Graphics& g) override {
    g.FillRect(graphics::Color::FromRgb(colour), GetRECT());
    ++draws;
    if (clock != nullptr) {
      drawnAtMs.push_back(clock->NowMs());
      clock->Advance(drawCostMs);  // what drawing costs the thread
    }
  }
  void Note(const std::string& what) { log->push_back(name + ":" + what); }
  void OnMouseDown(float, float, const MouseMod&) override { Note("down"); }
  void OnMouseUp(float, float, const MouseMod& m) override { Note(m.L ? "up" : "up-lost"); }
  void OnMouseDrag(float, float, float, float dY, const MouseMod&) override {
    Note("drag" + std::to_string(static_cast<int>(dY)));
  }
  void OnMouseDblClick(float, float, const MouseMod&) override { Note("dbl"); }
  void OnMouseOver(float x, float y, const MouseMod& m) override {
    if (!GetMouseIsOver()) Note("over");
    Control::OnMouseOver(x, y, m);
  }
  void OnMouseOut() override {
    Note("out");
    Control::OnMouseOut();
  }
  void OnMouseWheel(float, float, const MouseMod&, float d) override {
    Note("wheel" + std::to_string(static_cast<int>(d)));
  }
  void OnTextEntryCompletion(const char* str, int) override { Note(std::string("text=") + str); }
  std::vector<std::string>* log;
  std::string name;
  uint32_t colour;
  int draws = 0;
  OffscreenWindow* clock = nullptr;
  double drawCostMs = 0;
  std::vector<double> drawnAtMs;
};

struct ProbePlugin final : PluginBase {
  ProbePlugin() : PluginBase(EditorConfig()) {
    GetParam(0).InitDouble("A", 0.0, 0.0, 1.0, 0.01, "", ParamShape::kLinear);
    GetParam(1).InitDouble("B", 0.0, 0.0, 1.0, 0.01, "", ParamShape::kLinear);
    SetMakeGraphicsFunc([this] { return new EditorGraphics(this, 1000, 600, 60, 1.0f); });
    SetLayoutFunc([this](EditorGraphics* g) {
      ++layouts;
      if (g->NControls() > 0) return;
      g->AttachControl(new Probe({0, 0, 1000, 600}, &log, "bg", 0x101010), 0);
      g->AttachControl(new Probe({100, 100, 300, 200}, &log, "a", 0x804020), 1);
      g->AttachControl(new Probe({200, 150, 400, 250}, &log, "b", 0x2040A0), 2);  // over a
      g->AttachControl(new Probe({10.3f, 5.2f, 20.7f, 9.9f}, &log, "small", 0xFFFFFF), 3);
      g->GetControlWithTag(0)->SetIgnoreMouse(true);
      g->EnableMouseOver(true);
    });
  }
  void ProcessAudioBlock(const double* const*, double* const*, int) override {}
  void EditorOpened() override { log.push_back("opened"); }
  void EditorClosed() override { log.push_back("closed"); }
  bool RequestEditorResize(int width, int height) override {
    requests.emplace_back(width, height);
    return true;
  }
  std::vector<std::string> log;
  std::vector<std::pair<int, int>> requests;
  int layouts = 0;
};

Probe& Tagged(OffscreenWindow& w, int tag) {
  return *static_cast<Probe*>(w.Graphics()->GetControlWithTag(tag));
}

TEST(EditorFramework, OpensInTheFrameworkOrderAndClosesBeforeTheControlsGo) {
  ProbePlugin p;
  {
    OffscreenWindow w(p);
    ASSERT_NE(w.Graphics(), nullptr);
    EXPECT_EQ(p.layouts, 1);
    EXPECT_EQ(w.Graphics()->NControls(), 4);
    EXPECT_EQ(p.log, std::vector<std::string>{"opened"});
    EXPECT_TRUE(p.EditorIsOpen());
  }
  EXPECT_EQ(p.log.back(), "closed");
  EXPECT_FALSE(p.EditorIsOpen());
}

TEST(EditorFramework, HitTestingIsReverseAttachmentOrderAndReleasesGoToThePressedControl) {
  ProbePlugin p;
  OffscreenWindow w(p);
  EditorGraphics& g = *w.Graphics();
  struct Case {
    float x, y;
    int tag;  // -1: none
  } cases[] = {{150, 120, 1}, {250, 170, 2},       {350, 240, 2},
               {50, 50, -1},  {399.9f, 249.9f, 2}, {400, 250, -1}};
  for (const Case& c : cases) {
    Control* hit = g.GetControlAt(c.x, c.y);
    EXPECT_EQ(hit ? hit->GetTag() : -1, c.tag) << c.x << "," << c.y;
  }
  Tagged(w, 2).Hide(true);
  EXPECT_EQ(g.GetControlAt(250, 170)->GetTag(), 1);
  Tagged(w, 2).Hide(false);

  w.MouseMove(150, 120);
  p.log.clear();
  w.MouseDown(150, 120);
  w.MouseMove(260, 170);  // drags a over b: a keeps the capture
  w.MouseUp(260, 170);
  EXPECT_EQ(p.log, (std::vector<std::string>{"a:down", "a:drag50", "a:up"}));

  w.Advance(1000);
  w.MouseMove(150, 120);
  p.log.clear();
  w.MouseDown(150, 120);
  w.LoseCapture();
  w.MouseUp(150, 120);  // no control holds the press any more
  EXPECT_EQ(p.log, (std::vector<std::string>{"a:down", "a:up-lost"}));
}

TEST(EditorFramework, HoverAndWheelFollowThePointer) {
  ProbePlugin p;
  OffscreenWindow w(p);
  p.log.clear();
  w.MouseMove(150, 120);
  w.MouseMove(160, 120);
  w.MouseMove(250, 170);
  w.Wheel(250, 170, 2);
  w.MouseLeave();
  EXPECT_EQ(p.log, (std::vector<std::string>{"a:over", "a:out", "b:over", "b:wheel2", "b:out"}));
}

TEST(EditorFramework, TwoQuickPressesAtOnePlaceMakeADoubleClick) {
  struct Case {
    double gapMs;
    float dx;
    const char* second;
  } cases[] = {{100, 0, "a:dbl"}, {500, 1, "a:dbl"}, {501, 0, "a:down"}, {100, 3, "a:down"}};
  for (const Case& c : cases) {
    ProbePlugin p;
    OffscreenWindow w(p);
    w.MouseMove(150, 120);
    p.log.clear();
    w.Click(150, 120);
    w.Advance(c.gapMs);
    w.Click(150 + c.dx, 120);
    ASSERT_EQ(p.log.size(), 4u);
    EXPECT_EQ(p.log[2], c.second) << c.gapMs << " ms, " << c.dx;
    EXPECT_EQ(p.log[3], "a:up");  // the double click's release reaches its control too
  }
}

TEST(EditorFramework, ResizeClampsToTheEditorLimits) {
  struct Case {
    int w, h, ew, eh;
  } cases[] = {{1280, 720, 1280, 720}, {500, 300, 800, 450},     {0, -5, 800, 450},
               {799, 449, 800, 450},   {20000, 500, 16384, 500}, {500, 16385, 800, 16384}};
  ProbePlugin p;
  OffscreenWindow w(p);
  for (const Case& c : cases) {
    w.Graphics()->Resize(c.w, c.h, 1.0f);
    EXPECT_EQ(w.Graphics()->Width(), c.ew) << c.w;
    EXPECT_EQ(w.Graphics()->Height(), c.eh) << c.h;
    EXPECT_EQ(w.Graphics()->Pixels().width, c.ew);
    EXPECT_EQ(p.GetEditorState().width, c.ew);
  }
}

TEST(EditorFramework, DirtyRectanglesSnapToTheDeviceGrid) {
  for (float s : {1.0f, 1.5f, 2.0f}) {
    ProbePlugin p;
    OffscreenWindow w(p, s);
    EditorGraphics& g = *w.Graphics();
    ASSERT_EQ(g.GetScreenScale(), s);
    w.Frame();
    const graphics::Bitmap before = g.Pixels();
    Probe& small = Tagged(w, 3);
    small.colour = 0x00FF00;
    small.SetDirty();
    w.Frame();
    ASSERT_EQ(g.LastDrawPass().Size(), 1);
    const Rect r = g.LastDrawPass().Get(0);
    const Rect expected{std::floor(10.3f * s) / s, std::floor(5.2f * s) / s,
                        std::ceil(20.7f * s) / s, std::ceil(9.9f * s) / s};
    EXPECT_FLOAT_EQ(r.L, expected.L) << s;
    EXPECT_FLOAT_EQ(r.T, expected.T);
    EXPECT_FLOAT_EQ(r.R, expected.R);
    EXPECT_FLOAT_EQ(r.B, expected.B);
    // Every device edge of the snapped rectangle is a whole pixel, and nothing outside it
    // changed.
    for (float v : {r.L * s, r.T * s, r.R * s, r.B * s}) EXPECT_FLOAT_EQ(v, std::round(v));
    const graphics::Bitmap& after = g.Pixels();
    int changedOutside = 0;
    for (int y = 0; y < after.height; ++y) {
      for (int x = 0; x < after.width; ++x) {
        const bool inside = x >= std::round(r.L * s) && x < std::round(r.R * s) &&
                            y >= std::round(r.T * s) && y < std::round(r.B * s);
        if (!inside && after.At(x, y) != before.At(x, y)) ++changedOutside;
      }
    }
    EXPECT_EQ(changedOutside, 0) << s;
    // The centre pixel of the small control took the new colour.
    EXPECT_EQ(after.At(static_cast<int>(15 * s), static_cast<int>(7.5f * s)), 0xFF00FF00u);
  }
}

TEST(EditorFramework, AnIdleFrameDrawsNothing) {
  ProbePlugin p;
  OffscreenWindow w(p);
  w.Frame();
  const uint64_t draws = w.Graphics()->ControlDrawCount();
  EXPECT_GT(draws, 0u);
  w.Run(100);
  EXPECT_EQ(w.Graphics()->ControlDrawCount(), draws);
  EXPECT_EQ(w.LastDirty().Size(), 0);
}

TEST(EditorFramework, RectListDropsContainedAndMergesNeighbours) {
  graphics::RectList l;
  l.Add({0, 0, 10, 10});
  l.Add({2, 2, 5, 5});     // inside the first
  l.Add({10, 0, 20, 10});  // shares the right edge
  l.Add({0, 10, 20, 15});  // then shares the bottom edge of the merged one
  l.Add({50, 50, 60, 60});
  l.Add({1, 1, 1, 9});  // no area
  l.Optimize();
  ASSERT_EQ(l.Size(), 2);
  EXPECT_EQ(l.Get(0), (Rect{0, 0, 20, 15}));
  EXPECT_EQ(l.Get(1), (Rect{50, 50, 60, 60}));
  EXPECT_EQ(l.Bounds(), (Rect{0, 0, 60, 60}));
  EXPECT_EQ((Rect{}.Union({1, 2, 3, 4})), (Rect{1, 2, 3, 4}));
}

TEST(EditorFramework, TextEntryTakesTheKeysAndCompletesOnReturnOnly) {
  ProbePlugin p;
  OffscreenWindow w(p);
  EditorGraphics& g = *w.Graphics();
  int handled = 0;
  g.SetKeyHandler([&](const KeyPress&, bool) {
    ++handled;
    return true;
  });
  graphics::Text style;
  g.CreateTextEntry(Tagged(w, 1), style, {100, 100, 166, 122}, "50");
  EXPECT_TRUE(g.IsTextEntryOpen());
  w.TypeText("7");  // replaces the shown text, as a selected text would be
  w.TypeText("5");
  w.PressKey(kKeyBackspace);
  w.TypeText("2");
  EXPECT_EQ(g.TextEntryText(), "72");
  p.log.clear();
  w.PressKey(kKeyReturn);
  EXPECT_FALSE(g.IsTextEntryOpen());
  EXPECT_EQ(p.log, std::vector<std::string>{"a:text=72"});
  EXPECT_EQ(handled, 0);

  g.CreateTextEntry(Tagged(w, 1), style, {100, 100, 166, 122}, "50");
  w.PressKey(kKeyEscape);
  EXPECT_FALSE(g.IsTextEntryOpen());
  g.CreateTextEntry(Tagged(w, 1), style, {100, 100, 166, 122}, "50");
  w.Click(600, 500);  // a click elsewhere dismisses it
  EXPECT_FALSE(g.IsTextEntryOpen());
  EXPECT_EQ(p.log.size(), 1u);
  w.PressKey(static_cast<KeyCode>('A'));
  EXPECT_EQ(handled, 2);  // down and up, once no entry is open
}

// A limited entry takes characters, not bytes, up to its limit and refuses the rest; the text it
// opens with may be longer and is kept, and backspace makes room again.
TEST(EditorFramework, TextEntryRefusesCharactersBeyondItsLimit) {
  ProbePlugin p;
  OffscreenWindow w(p);
  EditorGraphics& g = *w.Graphics();
  graphics::Text style;
  g.CreateTextEntry(Tagged(w, 1), style, {100, 100, 166, 122}, "a long name kept as given", -1, 4);
  EXPECT_EQ(g.TextEntryText(), "a long name kept as given");
  w.TypeText("\xC5\x81");  // replaces the shown text
  w.TypeText("\xC3\xB3");
  w.TypeText("d");
  w.TypeText("\xC5\xBA");
  EXPECT_EQ(g.TextEntryText(),
            "\xC5\x81\xC3\xB3"
            "d\xC5\xBA");
  w.TypeText("x");
  w.TypeText("\xF0\x9D\x84\x9E");
  EXPECT_EQ(g.TextEntryText(),
            "\xC5\x81\xC3\xB3"
            "d\xC5\xBA");
  w.PressKey(kKeyBackspace);
  w.TypeText("z");
  w.TypeText("q");
  EXPECT_EQ(g.TextEntryText(),
            "\xC5\x81\xC3\xB3"
            "dz");
  p.log.clear();
  w.PressKey(kKeyReturn);
  EXPECT_EQ(p.log, std::vector<std::string>{"a:text=\xC5\x81\xC3\xB3"
                                            "dz"});

  // Without a limit, any length.
  g.CreateTextEntry(Tagged(w, 1), style, {100, 100, 166, 122}, "");
  for (int i = 0; i < 300; ++i) w.TypeText("k");
  EXPECT_EQ(g.TextEntryText(), std::string(300, 'k'));
  w.PressKey(kKeyEscape);
}

TEST(EditorFramework, CornerResizerDragsTheLogicalSizeAndRunsTheLayout) {
  ProbePlugin p;
  OffscreenWindow w(p);
  EditorGraphics& g = *w.Graphics();
  g.AttachCornerResizer(new CornerResizer({0, 0, 1000, 600}, 14, {90, 107, 118, 134},
                                          {255, 107, 118, 134}, {255, 214, 170, 85}),
                        ResizerMode::kSize, true);
  EXPECT_EQ(g.GetControlAt(995, 595), g.GetCornerResizer());
  const int layouts = p.layouts;
  w.Drag(995, 595, 1095, 545);
  EXPECT_EQ(g.Width(), 1100);
  EXPECT_EQ(g.Height(), 550);
  EXPECT_GT(p.layouts, layouts);
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), (Rect{1086, 536, 1100, 550}));
  EXPECT_EQ(w.PixelWidth(), 1100);
  w.Drag(1095, 545, 0, 0);  // far below the minimum
  EXPECT_EQ(g.Width(), 800);
  EXPECT_EQ(g.Height(), 450);
}

TEST(EditorFramework, ParameterValuesReachTheBoundControls) {
  ProbePlugin p;
  OffscreenWindow w(p);
  Tagged(w, 2).SetParamIdx(1);
  p.GetParam(1).Set(0.25);
  p.SendParamValuesToEditor();
  EXPECT_DOUBLE_EQ(Tagged(w, 2).GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(Tagged(w, 1).GetValue(), 0.0);
}

}  // namespace
}  // namespace kestin::framework

namespace kestin::framework {
namespace {

// A display-scale change of an open editor asks the host for the window's new pixel size (the
// host's frame holds the window); the scale the window opens at asks nothing.
TEST(EditorFramework, AScaleChangeAsksTheHostForTheNewPixelSize) {
  ProbePlugin p;
  OffscreenWindow w(p, 2.0f);
  w.Frame();
  EXPECT_TRUE(p.requests.empty());
  EXPECT_EQ(w.PixelWidth(), 2000);
  const struct {
    float scale;
    int pw, ph;
  } cases[] = {{1.5f, 1500, 900}, {1.25f, 1250, 750}, {1.0f, 1000, 600}, {2.0f, 2000, 1200}};
  for (const auto& c : cases) {
    p.requests.clear();
    w.SetSystemScale(c.scale);
    w.Frame();
    ASSERT_EQ(p.requests.size(), 1u) << c.scale;
    EXPECT_EQ(p.requests[0], std::make_pair(c.pw, c.ph)) << c.scale;
    EXPECT_EQ(w.PixelWidth(), c.pw);
    EXPECT_EQ(w.PixelHeight(), c.ph);
    EXPECT_EQ(w.Graphics()->Width(), 1000) << "the logical size stays";
    w.Frame();
    EXPECT_EQ(p.requests.size(), 1u) << "an unchanged scale asks nothing";
  }
  // A drag keeps the scale it began with; the request follows at the release.
  p.requests.clear();
  w.MouseDown(150, 120);
  w.SetSystemScale(1.0f);
  w.Frame();
  EXPECT_TRUE(p.requests.empty());
  w.MouseUp(150, 120);
  w.Frame();
  ASSERT_EQ(p.requests.size(), 1u);
  EXPECT_EQ(p.requests[0], std::make_pair(1000, 600));
}

// Frames costlier than half their interval come less often: after a frame that kept the thread
// busy for C, the next waits until C has passed idle too, and then comes at the first display
// frame after that, drawing what changed meanwhile. Cheaper frames, and editors without
// pacing, draw at every display frame.
TEST(EditorFramework, CostlyFramesComeLessOftenAndCatchUp) {
  const double interval = 1000.0 / 60.0;
  const struct {
    double costMs;
    bool pacing;
    bool paced;  // whether frames are expected to wait
  } cases[] = {{4.0, true, false}, {8.0, true, false},  {20.0, true, true},
               {40.0, true, true}, {250.0, true, true}, {40.0, false, false}};
  for (const auto& c : cases) {
    ProbePlugin p;
    OffscreenWindow w(p);
    EditorGraphics& g = *w.Graphics();
    g.SetFramePacing(c.pacing);
    Probe& bg = Tagged(w, 0);
    // Something changes at every display tick that runs, as the analyzer does.
    g.SetDisplayTickFunc([&bg] { bg.SetDirty(); });
    bg.clock = &w;
    bg.drawCostMs = c.costMs;
    w.Run(3000);
    ASSERT_GE(bg.drawnAtMs.size(), 3u) << c.costMs;
    for (std::size_t i = 1; i < bg.drawnAtMs.size(); ++i) {
      const double gap = bg.drawnAtMs[i] - bg.drawnAtMs[i - 1];
      if (c.paced) {
        EXPECT_GE(gap, 2.0 * c.costMs - 1e-6) << c.costMs << ": busy at most half the time";
        EXPECT_LT(gap, 2.0 * c.costMs + interval + 1e-6) << c.costMs << ": no frame skipped";
      } else {
        EXPECT_LT(gap, c.costMs + interval + 1e-6) << c.costMs << ": every display frame";
      }
    }
    EXPECT_EQ(g.DeferredTicks() > 0, c.paced) << c.costMs;
    if (c.pacing) {
      EXPECT_NEAR(static_cast<double>(g.LastFrameCostNs()) * 1e-6, c.costMs, 1e-6);
    }
  }

  // A change made while frames wait is drawn by the next frame that is due.
  ProbePlugin p;
  OffscreenWindow w(p);
  EditorGraphics& g = *w.Graphics();
  g.SetFramePacing(true);
  Probe& bg = Tagged(w, 0);
  bg.clock = &w;
  bg.drawCostMs = 100.0;
  w.FullFrame();  // 100 ms: the next frame is due 200 ms after this one began
  Probe& a = Tagged(w, 1);
  a.colour = 0x00FF00;
  a.SetDirty();
  w.Advance(interval);
  w.Frame();
  EXPECT_NE(g.Pixels().At(150, 120), 0xFF00FF00u) << "not due yet";
  EXPECT_TRUE(a.IsDirty());
  w.Advance(200.0);
  w.Frame();
  EXPECT_EQ(g.Pixels().At(150, 120), 0xFF00FF00u);
}

// A control bound to a parameter changes nothing on a double click of its own: the plug-in's
// controls edit through the plug-in's gestures, and a bare binding only shows the value.
TEST(EditorFramework, ABoundControlsDoubleClickEditsNothing) {
  ProbePlugin p;
  OffscreenWindow w(p);
  EditorGraphics& g = *w.Graphics();
  struct Bound final : Control {
    Bound() : Control({500, 300, 600, 400}, 1) {}
    void Draw(graphics::Graphics&) override {}
  };
  g.AttachControl(new Bound);
  p.GetParam(1).SetNormalized(0.7);
  for (int click = 0; click < 2; ++click) {
    w.MouseDown(550, 350);
    w.MouseUp(550, 350);
  }
  EXPECT_EQ(p.GetParam(1).Normalized(), 0.7);
}

}  // namespace
}  // namespace kestin::framework
