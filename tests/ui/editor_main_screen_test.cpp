// The main screen offscreen: layout figures, the first build and the relayout, the chrome, the
// plug-in's editor hooks, the size search and the display-scale override.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "framework/window/window_properties.h"
#include "tests/ui/editor_fixture.h"
#include "ui/editor_chrome.h"
#include "ui/window_scale.h"

namespace kestin::ui {
namespace {

using graphics::Rect;
using test::EditorFixture;

// The figures can be checked against each other: the graph (1186 wide) and the right column (94)
// fill the 1280, and a header of 32 plus 688 of graph fill the 720. The warp strip is centred over
// the graph: 497 + 192 / 2 = 593 = 1186 / 2.
TEST(EditorLayout, FiguresAtTheNamedSizes) {
  const EditorLayout l = ComputeEditorLayout(1280, 720);
  EXPECT_FALSE(l.compact);
  const float slotX[kHeaderSlots] = {680, 704, 856, 886, 932, 988, 1108, 1190, 1248};
  for (int n = 0; n < kHeaderSlots; ++n) {
    EXPECT_FLOAT_EQ(l.headerSlots[n].x, slotX[n]) << n;
    EXPECT_FLOAT_EQ(l.headerSlots[n].y, 3.5f);
    EXPECT_FLOAT_EQ(l.headerSlots[n].h, 24.0f);
  }
  EXPECT_EQ(l.graph, (LayoutRect{0, 32, 1186, 688}));
  EXPECT_EQ(l.warpStrip, (LayoutRect{497, 36, 192, 24}));
  EXPECT_EQ(l.rangeStrip, (LayoutRect{4, 264, 24, 112}));
  EXPECT_EQ(l.meter, (LayoutRect{1192, 198, 82, 380}));
  EXPECT_EQ(l.wetKnob, (LayoutRect{1192, 38, 82, 76}));
  EXPECT_EQ(l.outputKnob, (LayoutRect{1192, 582, 82, 76}));
  EXPECT_EQ(l.bypass, (LayoutRect{1192, 690, 82, 24}));
  EXPECT_EQ(l.rightColumn, (LayoutRect{1186, 32, 94, 688}));

  const EditorLayout small = ComputeEditorLayout(800, 450);
  EXPECT_TRUE(small.compact);
  // Merely following the right edge would put slot 0 at 680 - 480 = 200. The compact row starts at
  // 317, which leaves 127 free beside the logo.
  EXPECT_FLOAT_EQ(small.headerSlots[0].x, 317.0f);
  EXPECT_FLOAT_EQ(small.logo.x + small.logo.w, 190.0f);
  EXPECT_GT(small.headerSlots[0].x, small.logo.x + small.logo.w);
  // The meter gives up the whole lost height: 720 - 450 = 270, and 380 - 270 = 110.
  EXPECT_FLOAT_EQ(small.meter.h, 110.0f);
  // The meter ends 4 above the output knob at every height.
  EXPECT_FLOAT_EQ(small.meter.y + small.meter.h + 4, small.outputKnob.y);

  // The compact limit is exclusive: 989 is compact, 990 is not, and the warp strip changes width
  // at the same step.
  EXPECT_TRUE(ComputeEditorLayout(989, 600).compact);
  EXPECT_FALSE(ComputeEditorLayout(990, 600).compact);
  EXPECT_FLOAT_EQ(ComputeEditorLayout(989, 600).warpStrip.w, 156.0f);
  EXPECT_FLOAT_EQ(ComputeEditorLayout(990, 600).warpStrip.w, 192.0f);
}

TEST(EditorBuild, FirstBuildAttachesTheNineteenTagsInOrderOnTheirRectangles) {
  EditorFixture f;
  framework::EditorGraphics& g = f.G();
  ASSERT_EQ(g.NControls(), kNumControlTags + 3);
  const ControlRects rects = ComputeControlRects(g, ComputeEditorLayout(1280, 720));
  for (int i = 0; i < kNumControlTags; ++i) {
    EXPECT_EQ(g.GetControl(i)->GetTag(), i);
    EXPECT_EQ(g.GetControl(i)->GetRECT(), rects[static_cast<size_t>(i)]) << i;
  }
  // Then the band panel, its readout and its list: untagged and hidden.
  for (int i = kNumControlTags; i < g.NControls(); ++i) {
    EXPECT_EQ(g.GetControl(i)->GetTag(), -1);
    EXPECT_TRUE(g.GetControl(i)->IsHidden());
  }
  EXPECT_EQ(rects[kTagPresetBrowser], (Rect{680, 3.5f, 878, 27.5f}));  // slots 0 to 2
  ASSERT_NE(g.GetCornerResizer(), nullptr);
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), (Rect{1266, 706, 1280, 720}));
  // Hit testing is final: later controls lie on top; the background and node layer take no
  // mouse.
  EXPECT_EQ(g.GetControlAt(600, 400)->GetTag(), kTagGraph);
  // (500, 40) lies inside both the graph and the warp strip, so this also proves that the strip is
  // on top of the graph.
  EXPECT_EQ(g.GetControlAt(500, 40)->GetTag(), kTagWarpSlider);
  EXPECT_EQ(g.GetControlAt(1230, 80)->GetTag(), kTagWetKnob);
  EXPECT_EQ(g.GetControlAt(100, 16), nullptr);  // the logo ignores the mouse
  EXPECT_EQ(GetBackground(g)->layout.meter, (LayoutRect{1192, 198, 82, 380}));
}

TEST(EditorBuild, RelayoutMovesEveryTaggedControlAndCreatesNone) {
  EditorFixture f;
  framework::EditorGraphics& g = f.G();
  // Keeps the pointers, because equal counts and tags would not show that a control had been
  // deleted and created again.
  std::vector<framework::Control*> before;
  for (int i = 0; i < g.NControls(); ++i) before.push_back(g.GetControl(i));
  f.window->HostResize(1000, 600);
  ASSERT_EQ(g.Width(), 1000);
  // The band panel, its readout and its list follow the tagged controls, untagged.
  ASSERT_EQ(g.NControls(), kNumControlTags + 3);
  const ControlRects rects = ComputeControlRects(g, ComputeEditorLayout(1000, 600));
  for (int i = 0; i < kNumControlTags; ++i) {
    EXPECT_EQ(g.GetControl(i), before[static_cast<size_t>(i)]);
    EXPECT_EQ(g.GetControl(i)->GetRECT(), rects[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(g.GetControl(i)->GetTargetRECT(), rects[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(GetBackground(g)->layout.rightColumn.x, 906.0f);
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), (Rect{986, 586, 1000, 600}));
}

TEST(EditorHooks, OpeningCapturesAndClosingClearsSoloFreezeAndProperties) {
  // The false leaves the editor closed, so the ring can be seen inactive before Open().
  EditorFixture f(1.0f, false);
  KestinEQ& eq = f.Eq();
  EXPECT_FALSE(eq.analyzerRing.active.load());
  f.Open();
  EXPECT_TRUE(eq.analyzerRing.active.load());
  EXPECT_EQ(eq.analyzerRing.frames.size(), kAnalyzerRingSize);
  EXPECT_EQ(eq.OpenEditor(), f.window->Graphics());
  f.window->Frame();
  intptr_t frames = 0;
  ASSERT_TRUE(f.window->GetProperty(framework::kFramesProperty, frames));
  EXPECT_EQ(frames, 1);
  f.window->FullFrame();
  ASSERT_TRUE(f.window->GetProperty(framework::kFramesProperty, frames));
  EXPECT_EQ(frames, 2);

  // Sets a solo request and a frozen analyzer on purpose: both must be non-zero before Close(), or
  // the zeros checked afterwards would prove nothing.
  eq.engine.soloRequest.store(16 + 3);
  AnalyzerSettings a = eq.viewState.GetAnalyzer();
  a.freeze = 1;
  eq.viewState.SetAnalyzer(a);
  framework::OffscreenWindow& w = *f.window;
  w.Close();
  EXPECT_FALSE(eq.analyzerRing.active.load());
  EXPECT_EQ(eq.engine.soloRequest.load(), 0);
  EXPECT_EQ(eq.viewState.GetAnalyzer().freeze, 0);
  EXPECT_FALSE(w.GetProperty(framework::kFramesProperty, frames));
  EXPECT_EQ(eq.OpenEditor(), nullptr);
}

TEST(EditorChrome, HelpButtonAppendsOneLinePerLeftClickToTheUrlLog) {
  EditorFixture f;
  const std::string log = (f.folder.Path() / "urls.txt").string();
  // Set after the fixture is built, so the lines reach this log only if the variable is looked up
  // later than that.
  kestin::test::ScopedEnv env("KESTIN_URL_LOG", log.c_str());
  const Rect r = f.RectOf(kTagHelpButton);
  for (int i = 0; i < 3; ++i) {
    f.window->Advance(1000);  // no double clicks
    f.window->Click(r.MW(), r.MH());
  }
  framework::MouseMod right;
  right.R = true;
  f.window->Advance(1000);
  f.window->Click(r.MW(), r.MH(), right);
  std::ifstream in(log);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    // getline removes only the newline, so a log written with CRLF would keep a carriage return
    // that breaks the comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(line, ManualUrl());
    ++lines;
  }
  EXPECT_EQ(lines, 3);
  EXPECT_TRUE(f.window->OpenedUrls().empty());
  // rfind with position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(std::string(ManualUrl()).rfind("https://", 0), 0u);
  EXPECT_NE(std::string(ManualUrl()).find("/kestin-eq/manual/1.0.0/"), std::string::npos);
}

TEST(EditorChrome, HelpButtonOpensTheBrowserWithoutAUsableLogName) {
  const std::string tooLong(260, 'x');
  for (const char* value : {"", tooLong.c_str()}) {
    EditorFixture f;
    kestin::test::ScopedEnv env("KESTIN_URL_LOG", value);
    const Rect r = f.RectOf(kTagHelpButton);
    f.window->Click(r.MW(), r.MH());
    ASSERT_EQ(f.window->OpenedUrls().size(), 1u) << std::string(value).size();
    EXPECT_EQ(f.window->OpenedUrls()[0], ManualUrl());
  }
}

TEST(EditorChrome, SizeGripDoubleClickRestoresTheDefaultSize) {
  EditorFixture f;
  f.window->HostResize(900, 500);
  f.G().Resize(900, 500, 1.5f, false);
  const Rect grip = f.G().GetCornerResizer()->GetRECT();
  // With no Advance() between them, the two clicks count as a double click.
  f.window->Click(grip.MW(), grip.MH());
  f.window->Click(grip.MW(), grip.MH());
  EXPECT_EQ(f.G().Width(), 1280);
  EXPECT_EQ(f.G().Height(), 720);
  EXPECT_EQ(f.G().GetDrawScale(), 1.0f);
  EXPECT_EQ(f.Eq().GetEditorState().width, 1280);
}

TEST(EditorHooks, HostSizesBecomeTheLargestLogicalSizeThatFits) {
  // The scaled length is cut to whole pixels before it is compared: 667 * 1.5 = 1000.5 becomes
  // 1000 and fits in 1000, while 1002 * 1.5 = 1503 does not fit in 1502, which leaves 1001. Zero
  // and negative lengths give 0.
  struct Case {
    int pixels;
    double scale;
    int logical;
  } cases[] = {{1502, 1.5, 1001}, {1000, 1.5, 667}, {700, 1.0, 700}, {1280, 1.0, 1280},
               {1281, 2.0, 640},  {0, 1.0, 0},      {-5, 1.5, 0},    {1, 2.0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(KestinEQ::LogicalLength(c.pixels, c.scale), c.logical) << c.pixels << " " << c.scale;

  EditorFixture f(1.5f);
  ASSERT_EQ(f.G().GetScreenScale(), 1.5f);
  f.window->HostResize(1502, 901);
  EXPECT_EQ(f.G().Width(), 1001);
  EXPECT_EQ(f.G().Height(), 601);
  // 1001 * 1.5 = 1501.5 is cut to 1501, so the window ends one pixel narrower than the host
  // offered.
  EXPECT_EQ(f.window->PixelWidth(), 1501);
  EXPECT_EQ(f.window->PixelHeight(), 901);
  // Minimising hosts send 0 or less: the minimum size, never a negative layout.
  f.window->HostResize(0, -20);
  EXPECT_EQ(f.G().Width(), 800);
  EXPECT_EQ(f.G().Height(), 450);
  EXPECT_GT(GetBackground(f.G())->layout.graph.w, 0.0f);
  EXPECT_EQ(f.window->PixelWidth(), 1200);
}

TEST(WindowScale, TheOverrideTakesOnlySaneValues) {
  const float inf = std::numeric_limits<float>::infinity();
  // The rows depend on their order: a refused value leaves the one before it, so NaN, both
  // infinities, 0.1 and 9 still read 2. The values 0.25 and 8 are accepted, as are the special
  // values 0 and -1. The last row leaves -1 for the check after the loop.
  struct Case {
    float set;
    float expected;  // the override afterwards
  } cases[] = {{2.0f, 2.0f}, {std::nanf(""), 2.0f}, {inf, 2.0f},    {-inf, 2.0f},
               {0.1f, 2.0f}, {9.0f, 2.0f},          {0.25f, 0.25f}, {8.0f, 8.0f},
               {1.5f, 1.5f}, {0.0f, 0.0f},          {3.0f, 3.0f},   {-1.0f, -1.0f}};
  for (const Case& c : cases) {
    SetTestScale(c.set);
    EXPECT_EQ(TestScale(), c.expected) << c.set;
  }
  EXPECT_EQ(EditorDisplayScale(1.25f), 1.25f);  // -1: the system's scale
  SetTestScale(2.0f);
  EXPECT_EQ(EditorDisplayScale(1.25f), 2.0f);
  // 0 also means the system's scale, and ending on it leaves no override for later tests in the
  // same process.
  SetTestScale(0.0f);
  EXPECT_EQ(EditorDisplayScale(1.25f), 1.25f);
  // A system scale of 0 or NaN cannot be drawn with and falls back to 1.
  EXPECT_EQ(EditorDisplayScale(0.0f), 1.0f);
  EXPECT_EQ(EditorDisplayScale(std::nanf("")), 1.0f);
  // 96 dpi is scale 1, so 120 / 96 = 1.25; a dpi of 0 also gives 1.
  struct Dpi {
    unsigned dpi;
    float scale;
  } dpis[] = {{0, 1.0f}, {96, 1.0f}, {120, 1.25f}, {144, 1.5f}, {192, 2.0f}};
  for (const Dpi& d : dpis) EXPECT_EQ(ScaleFromDpi(d.dpi), d.scale) << d.dpi;
}

TEST(WindowScale, AnOpenEditorTakesTheOverrideAtItsNextFrameWithoutCapture) {
  EditorFixture f;
  const Rect wet = f.RectOf(kTagWetKnob);
  f.window->MouseDown(wet.MW(), wet.T + 10);  // the knob holds the mouse
  SetTestScale(2.0f);
  // This frame must pass over the override, because the mouse is captured. The change waits for
  // the first frame after the release, which then has 1280 * 2 = 2560 pixels across.
  f.window->Frame();
  EXPECT_EQ(f.G().GetScreenScale(), 1.0f);
  f.window->MouseUp(wet.MW(), wet.T + 10);
  f.window->Frame();
  EXPECT_EQ(f.G().GetScreenScale(), 2.0f);
  EXPECT_EQ(f.G().Pixels().width, 2560);
  EXPECT_EQ(f.window->PixelWidth(), 2560);
  SetTestScale(0.0f);
  f.window->Frame();
  EXPECT_EQ(f.G().GetScreenScale(), 1.0f);
}

TEST(EditorFrames, AnIdleOpenEditorRedrawsNothing) {
  EditorFixture f;
  // Uses up the drawing left over from opening, so the count taken next is a steady baseline.
  f.window->Frame();
  const uint64_t draws = f.G().ControlDrawCount();
  f.window->Run(500);
  EXPECT_EQ(f.G().ControlDrawCount(), draws);
  // Host automation of Bypass redraws the switch on the next frame, and only it.
  f.host->SetParam(kParamBypass, 1.0);
  f.window->Frame();
  // One dirty rectangle, equal to the switch's own, shows that neither a neighbour nor the whole
  // window was marked for drawing.
  ASSERT_EQ(f.window->LastDirty().Size(), 1);
  EXPECT_EQ(f.window->LastDirty().Get(0), f.RectOf(kTagBypass));
}

}  // namespace
}  // namespace kestin::ui
