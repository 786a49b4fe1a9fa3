// The header's Phase, Analyzer and Options menus in a real Kestin EQ editor (offscreen window):
// what each list holds, that Phase Mode changes as one balanced gesture and is handed over to
// the engine with its latency (directly, and by restart for hosts that need one), and that the
// analyzer and display choices reach the ViewState and the settings files, which a second
// instance reads back.
#include "ui/header/header_menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/settings/settings_files.h"
#include "resources/embedded_resources.h"
#include "tests/ui/editor_fixture.h"
#include "tests/ui/golden_image.h"
#include "ui/editor_layout.h"
#include "ui/header/ab_controls.h"
#include "ui/header/popup_list.h"
#include "ui/header/preset_browser.h"
#include "ui/text/palette.h"
#include "ui/text/text_drawing.h"

#ifdef FindResource
#undef FindResource  // windows.h's macro, from the host helpers
#endif

namespace kestin::ui {
namespace {

using test::EditorFixture;
using test::RecordingHost;

// The list a header control opened: the last control attached.
PopupList* OpenedList(EditorFixture& f) {
  return dynamic_cast<PopupList*>(f.G().GetControl(f.G().NControls() - 1));
}

// Opens the list of the control with tag and returns it.
PopupList* OpenMenuOf(EditorFixture& f, int tag) {
  const graphics::Rect r = f.RectOf(tag);
  f.window->Click(r.MW(), r.MH());
  f.window->Frame();
  PopupList* list = OpenedList(f);
  EXPECT_NE(list, nullptr);
  EXPECT_FALSE(list == nullptr || list->IsHidden());
  return list;
}

// Centre of row i of a panel.
void RowCentre(const PopupPanel& p, int row, float& x, float& y) {
  x = p.left + 40;
  const bool separator = (*p.items)[static_cast<size_t>(row)].label.empty();
  y = PopupList::RowTop(p, row) + (separator ? 3 : 9);
}

void ChooseRow(EditorFixture& f, PopupList* list, int row) {
  float x, y;
  RowCentre(list->MainPanel(), row, x, y);
  f.window->MouseMove(x, y);
  f.window->Click(x, y);
  f.window->Frame();
}

// Opens sub-menu header row of the main panel by hovering it and chooses child row.
void ChooseChild(EditorFixture& f, PopupList* list, int header, int child) {
  float x, y;
  RowCentre(list->MainPanel(), header, x, y);
  f.window->MouseMove(x, y);
  ASSERT_EQ(list->OpenSubmenu(), header);
  RowCentre(list->SubPanel(), child, x, y);
  f.window->MouseMove(x, y);
  f.window->Click(x, y);
  f.window->Frame();
}

std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PhaseMenu, ListsBothModesWithTheCurrentOneChecked) {
  EditorFixture f;
  PopupList* list = OpenMenuOf(f, kTagPhaseMenu);
  ASSERT_EQ(list->Items().size(), 2u);
  EXPECT_EQ(list->Items()[0].label, "Zero Latency");
  EXPECT_TRUE(list->Items()[0].checked);
  EXPECT_EQ(list->Items()[1].label, "Natural Phase");
  EXPECT_FALSE(list->Items()[1].checked);
  // Under the button, centred on it.
  const graphics::Rect r = f.RectOf(kTagPhaseMenu);
  EXPECT_FLOAT_EQ(list->MainPanel().top, r.B + 2);
  EXPECT_FLOAT_EQ(list->MainPanel().left, r.MW() - 100);
}

// Hosts that take a latency change as it comes (VST3), and hosts that need a restart (CLAP).
TEST(PhaseMenu, ChoosingNaturalPhaseIsOneGestureAndHandsOverTheLatency) {
  for (const bool restart : {false, true}) {
    EditorFixture f;
    f.host->host.restartHost = restart;
    f.host->Reserve(256);
    f.host->ProcessBlocks(4, 256);
    f.host->TickIdle();
    f.Edits().clear();
    ChooseRow(f, OpenMenuOf(f, kTagPhaseMenu), 1);
    EXPECT_EQ(f.Value(kParamPhaseMode), 1.0);
    ASSERT_EQ(f.Edits().size(), 3u);
    EXPECT_EQ(f.Edits()[0].event, RecordingHost::Event::kBegin);
    EXPECT_EQ(f.Edits()[1].event, RecordingHost::Event::kPerform);
    EXPECT_EQ(f.Edits()[1].normalized, 1.0);
    EXPECT_EQ(f.Edits()[2].event, RecordingHost::Event::kEnd);
    for (const auto& e : f.Edits()) EXPECT_EQ(e.index, kParamPhaseMode);
    EXPECT_TRUE(test::Balanced(f.Edits()));
    // The button shows the new mode at once.
    EXPECT_GE(f.Tag(kTagPhaseMenu).GetValue(), 0.5);
    for (int i = 0; i < 4; ++i) {
      f.host->ProcessBlocks(2, 256);
      f.host->TickIdle();
    }
    if (restart) {
      EXPECT_EQ(f.host->host.restarts, 1);
      f.host->Reset();  // the host restarts the plug-in
    }
    EXPECT_EQ(f.Eq().GetLatency(), 32) << "restart " << restart;
    ASSERT_FALSE(f.host->host.latencies.empty());
    EXPECT_EQ(f.host->host.latencies.back(), 32);
  }
}

TEST(PhaseMenu, ChoosingTheModeInForceChangesNothing) {
  EditorFixture f;
  f.Edits().clear();
  ChooseRow(f, OpenMenuOf(f, kTagPhaseMenu), 0);
  EXPECT_TRUE(f.Edits().empty());
  EXPECT_EQ(f.Value(kParamPhaseMode), 0.0);
}

TEST(AnalyzerMenu, EntriesFollowTheSettingsWord) {
  EditorFixture f;
  PopupList* list = OpenMenuOf(f, kTagAnalyzerMenu);
  const auto& items = list->Items();
  ASSERT_EQ(items.size(), 10u);
  const char* labels[] = {"Speed",         "Tilt",      "Range", "",       "Input signal",
                          "Output signal", "Sidechain", "",      "Freeze", "Peak hold"};
  const int ids[] = {-1, -1, -1, -1, 30, 31, 32, -1, 33, 34};
  const bool checked[] = {false, false, false, false, true, true, true, false, false, false};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(items[i].label, labels[i]);
    EXPECT_EQ(items[i].id, ids[i]);
    EXPECT_EQ(items[i].checked, checked[i]) << labels[i];
  }
  ASSERT_EQ(items[0].children.size(), 4u);
  EXPECT_TRUE(items[0].children[2].checked);  // Medium
  EXPECT_EQ(items[1].children[4].id, 14);
  EXPECT_TRUE(items[2].children[1].checked);  // 90 dB
}

TEST(AnalyzerMenu, ChoicesChangeTheViewStateAndAnalyzerFileWhichANewInstanceReads) {
  EditorFixture f;
  const std::filesystem::path file = f.folder.Path() / kAnalyzerSettingsFile;
  ChooseChild(f, OpenMenuOf(f, kTagAnalyzerMenu), 0, 3);  // Speed: Fast
  EXPECT_EQ(f.Eq().viewState.GetAnalyzer().speed, 3);
  EXPECT_EQ(FileText(file), "speed=3\ntilt=2\nrange=1\npre=1\npost=1\nsidechain=1\npeakHold=0\n");
  ChooseRow(f, OpenMenuOf(f, kTagAnalyzerMenu), 9);  // Peak hold
  ChooseRow(f, OpenMenuOf(f, kTagAnalyzerMenu), 4);  // Input signal off
  EXPECT_EQ(FileText(file), "speed=3\ntilt=2\nrange=1\npre=0\npost=1\nsidechain=1\npeakHold=1\n");
  // Freeze lives in memory only.
  std::filesystem::remove(file);
  ChooseRow(f, OpenMenuOf(f, kTagAnalyzerMenu), 8);
  EXPECT_EQ(f.Eq().viewState.GetAnalyzer().freeze, 1);
  EXPECT_FALSE(std::filesystem::exists(file));
  ChooseChild(f, OpenMenuOf(f, kTagAnalyzerMenu), 1, 4);  // Tilt: 6 dB/oct
  EXPECT_EQ(f.Eq().viewState.GetAnalyzer().tilt, 4);
  EXPECT_EQ(f.Eq().viewState.GetAnalyzer().freeze, 1);
  EXPECT_EQ(FileText(file), "speed=3\ntilt=4\nrange=1\npre=0\npost=1\nsidechain=1\npeakHold=1\n");
  // A second instance in the same folder starts from the file.
  kestin::test::HeadlessHost second(MakeKestinEQ());
  const AnalyzerSettings read = second.As<KestinEQ>().viewState.GetAnalyzer();
  EXPECT_EQ(read.speed, 3);
  EXPECT_EQ(read.tilt, 4);
  EXPECT_EQ(read.pre, 0);
  EXPECT_EQ(read.peakHold, 1);
  EXPECT_EQ(read.freeze, 0);
}

TEST(AnalyzerMenu, SubmenuHeadersAndSeparatorsChooseNothing) {
  EditorFixture f;
  EXPECT_FALSE(std::filesystem::exists(f.folder.Path() / kAnalyzerSettingsFile));
  PopupList* list = OpenMenuOf(f, kTagAnalyzerMenu);
  const uint64_t before = f.Eq().viewState.analyzer.load();
  for (int row : {0, 1, 2, 3, 7}) {
    float x, y;
    RowCentre(list->MainPanel(), row, x, y);
    f.window->Click(x, y);
    EXPECT_FALSE(list->IsHidden()) << row;
    EXPECT_FALSE(std::filesystem::exists(f.folder.Path() / kAnalyzerSettingsFile)) << row;
  }
  EXPECT_EQ(f.Eq().viewState.analyzer.load(), before);
  EXPECT_FALSE(std::filesystem::exists(f.folder.Path() / kAnalyzerSettingsFile));
}

TEST(OptionsMenu, NotesWritesOnlyItsFlagAndKeepsTheFilesOthers) {
  EditorFixture f;
  const std::string folder = f.Eq().viewState.settingsFolder;
  ASSERT_FALSE(folder.empty());
  // Another instance wrote these meanwhile; this instance's own flags are all off.
  WriteDisplaySettings(folder, DisplaySettings{1, 0, 1, 0});
  const std::filesystem::path file = f.folder.Path() / kDisplaySettingsFile;
  PopupList* list = OpenMenuOf(f, kTagOptionsMenu);
  ASSERT_EQ(list->Items().size(), 2u);
  EXPECT_EQ(list->Items()[0].label, "Show all Ranges");
  EXPECT_EQ(list->Items()[1].label, "Notes");
  EXPECT_FALSE(list->Items()[1].checked);
  ChooseRow(f, list, 1);
  EXPECT_TRUE(f.Eq().viewState.notes.load());
  EXPECT_FALSE(f.Eq().viewState.showAllRanges.load());
  EXPECT_EQ(FileText(file), "showAllRanges=1\nnotes=1\npanelTop=1\npanelMini=0\n");
  EXPECT_TRUE(OpenMenuOf(f, kTagOptionsMenu)->Items()[1].checked);
  f.window->MouseDown(5, 400);  // outside: closes
  f.window->MouseUp(5, 400);
  // Show all Ranges on while the file already says 1: nothing is written.
  std::filesystem::remove(file);
  WriteDisplaySettings(folder, DisplaySettings{1, 1, 1, 0});
  const auto stamp = std::filesystem::last_write_time(file);
  std::filesystem::last_write_time(file, stamp - std::chrono::hours(1));
  ChooseRow(f, OpenMenuOf(f, kTagOptionsMenu), 0);
  EXPECT_TRUE(f.Eq().viewState.showAllRanges.load());
  EXPECT_EQ(std::filesystem::last_write_time(file), stamp - std::chrono::hours(1));
  // A new instance reads the flags back.
  kestin::test::HeadlessHost second(MakeKestinEQ());
  EXPECT_TRUE(second.As<KestinEQ>().viewState.notes.load());
  EXPECT_TRUE(second.As<KestinEQ>().viewState.panelTop.load());
}

TEST(HeaderMenus, RightClicksOpenNothing) {
  EditorFixture f;
  const int before = f.G().NControls();
  for (int tag : {kTagPhaseMenu, kTagAnalyzerMenu, kTagOptionsMenu}) {
    const graphics::Rect r = f.RectOf(tag);
    framework::MouseMod right;
    right.R = true;
    f.window->Click(r.MW(), r.MH(), right);
  }
  EXPECT_EQ(f.G().NControls(), before);
}

TEST(HeaderMenus, EachMenuAttachesOneListOnce) {
  EditorFixture f;
  const int before = f.G().NControls();
  for (int i = 0; i < 3; ++i) {
    OpenMenuOf(f, kTagOptionsMenu);
    f.window->Click(5, 400);
    f.window->Frame();
  }
  EXPECT_EQ(f.G().NControls(), before + 1);
  EXPECT_EQ(f.G().GetControl(before)->GetTag(), -1);
}

}  // namespace
}  // namespace kestin::ui

namespace kestin::ui {
namespace {

class HeaderGround final : public framework::Control {
 public:
  explicit HeaderGround(const graphics::Rect& r) : Control(r) {}
  void Draw(graphics::Graphics& g) override { g.FillRect({255, 21, 23, 27}, GetRECT()); }
};

// The header strip from x 660 to 1260, rows 0 to 32, of the editor's pixels.
graphics::Bitmap HeaderStrip(const graphics::Bitmap& b) {
  graphics::Bitmap out(600, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 600; ++x)
      out.Row(y)[x] = b.pixels[static_cast<size_t>(y) * b.width + 660 + x];
  }
  return out;
}

// What the golden image shows, two header strips one above the other: first the preset
// browser's arrows and "Default" name box, "A" bright and "B" grey, "A > B", "Zero Latency" with
// its triangle, "Analyzer" with its triangle and "Options"; below, after an edit, a swap to B
// and a choice of Natural Phase: "Default *", "B" bright, "A < B" and "Natural Phase".
TEST(HeaderControls, GoldenImage) {
  EditorFixture f;
  framework::EditorGraphics g(&f.Eq(), 1280, 720, 60, 1.0f);
  for (const char* id : ui::palette::kFonts) {
    const resources::EmbeddedResource* r = resources::FindResource(id);
    if (r != nullptr) g.LoadFont(id, r->data, r->size);
  }
  g.SetTextHook(&DrawTextHook);
  const EditorLayout layout = ComputeEditorLayout(1280, 720);
  const ControlRects rects = ComputeControlRects(g, layout);
  ParamGestures gestures{&f.Eq().paramAccess, {}};
  g.AttachControl(new HeaderGround({0, 0, 1280, 720}));
  g.AttachControl(CreatePresetBrowser(rects[kTagPresetBrowser], &f.Eq().presetSlots));
  g.AttachControl(CreateABToggle(rects[kTagABToggle], &f.Eq().presetSlots));
  g.AttachControl(CreateABCopy(rects[kTagABCopy], &f.Eq().presetSlots));
  framework::Control* phase = g.AttachControl(CreatePhaseMenu(rects[kTagPhaseMenu], &gestures));
  g.AttachControl(CreateAnalyzerMenu(rects[kTagAnalyzerMenu], &f.Eq().viewState));
  g.AttachControl(CreateOptionsMenu(rects[kTagOptionsMenu], &f.Eq().viewState));
  graphics::RectList all;
  all.Add({0, 0, 1280, 720});
  g.Draw(all);
  const graphics::Bitmap first = HeaderStrip(g.Pixels());
  f.host->SetParam(kParamOutputGain, 1.5);
  ABSlot slot = f.Eq().presetSlots.GetABSlot();
  slot.bLive = true;
  f.Eq().presetSlots.SetABSlot(slot);
  phase->SetValue(1.0);
  g.Draw(all);
  const graphics::Bitmap second = HeaderStrip(g.Pixels());
  graphics::Bitmap both(600, 64);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 600; ++x) {
      both.Row(y)[x] = first.pixels[static_cast<size_t>(y) * 600 + x];
      both.Row(y + 32)[x] = second.pixels[static_cast<size_t>(y) * 600 + x];
    }
  }
  ui::test::ExpectGolden(both, "header_controls", {24, 0.002});
}

}  // namespace
}  // namespace kestin::ui
