// The preset browser in a real Kestin EQ editor (offscreen window) over a temporary preset
// folder: stepping across factory and user presets past unreadable files, the preset menu,
// save / save as / rename / delete keeping the current-preset and A/B references right, the
// modified mark, name shortening at UTF-8 boundaries, imports by drop and the drop target.
#include "ui/header/preset_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/window/window_properties.h"
#include "plugin/params/param_ids.h"
#include "plugin/presets/factory_presets.h"
#include "plugin/presets/preset_folder.h"
#include "plugin/presets/user_preset_store.h"
#include "tests/ui/editor_fixture.h"
#include "ui/header/popup_list.h"
#include "ui/text/text_fit.h"
#include "ui/text/text_style.h"

#ifdef FindResource
#undef FindResource  // windows.h's macro, from the host helpers
#endif
#include "tests/ui/ui_test_support.h"

namespace kestin::ui {
namespace {

using test::EditorFixture;

// A user preset whose Output Gain tells it apart.
ParamValueList Values(double outputGain) {
  // A single id/value pair is enough for a preset in these tests: Put saves it, and after a load
  // the gain alone tells which preset came in.
  return {{static_cast<uint32_t>(kParamOutputGain), outputGain}};
}

// Drives the browser through its window with clicks, keys and frames, then reads the outcome from
// the preset slots, the parameters and the folder. Each test builds its own, so no test sees
// another's presets, and a fresh one stands on the first factory preset.
struct Browser : EditorFixture {
  Browser() {
    // Clicks are aimed with this layout, so its size has to match the editor's window; otherwise
    // ClickSlot would hit other places than the header slots.
    layout = ComputeEditorLayout(1280, 720);
    folderText = folder.Utf8();
  }
  PresetSlots& Slots() { return Eq().presetSlots; }
  PresetRef Current() { return Slots().GetCurrentPreset(); }
  // Returns void because ASSERT_TRUE needs it. A failed save ends only this helper, and the test
  // that called it runs on.
  void Put(const std::string& name, double outputGain) {
    ASSERT_TRUE(SaveUserPreset(folderText, name, Values(outputGain))) << name;
  }
  // Writes to the path a preset of this name would have, so the name is listed but does not load.
  // The temporary stream closes at the end of the statement, which leaves the file complete on
  // return. A subfolder in the name would have to exist already, as an ofstream creates none.
  void PutBroken(const std::string& name) {
    std::ofstream(PresetFilePath(folderText, name), std::ios::binary) << "not a preset";
  }
  // Slot 0 steps back, slot 1 is the name box that opens the menu, and slot 2 steps forward.
  void ClickSlot(int slot) {
    const LayoutRect& r = layout.headerSlots[slot];
    window->Advance(600);  // never a double click
    window->Click(r.x + r.w / 2, r.y + r.h / 2);
    window->Frame();
  }
  void Next() { ClickSlot(2); }
  void Prev() { ClickSlot(0); }
  // The open menu is looked up as the last control, so the lookup has to come after the click.
  // EXPECT is used because ASSERT cannot return from a function with a result; after a failure the
  // caller may therefore get null.
  PopupList* Menu() {
    ClickSlot(1);
    auto* list = dynamic_cast<PopupList*>(G().GetControl(G().NControls() - 1));
    EXPECT_TRUE(list != nullptr && !list->IsHidden());
    return list;
  }
  // Chooses the entry with this label (top level, or one level down after hovering its header).
  void Choose(PopupList* list, const std::string& label) {
    // The first match from the top wins, and a row is compared before its children. A user preset
    // named "Save" would be chosen instead of the command, since the commands come after the
    // presets.
    const auto& items = list->Items();
    for (size_t i = 0; i < items.size(); ++i) {
      const PopupPanel& main = list->MainPanel();
      // RowTop gives the upper edge of the row; 9 further down, and 40 in from the panel's left
      // edge, the pointer is inside it.
      const float y = PopupList::RowTop(main, static_cast<int>(i)) + 9;
      if (items[i].label == label) {
        window->MouseMove(main.left + 40, y);
        window->Click(main.left + 40, y);
        window->Frame();
        return;
      }
      for (size_t c = 0; c < items[i].children.size(); ++c) {
        if (items[i].children[c].label != label) continue;
        // The hover opens the submenu, so SubPanel is read only after this move. For "Snare" in
        // the menu test, this is reached with i = 17 (Drums) and c = 1.
        window->MouseMove(main.left + 40, y);
        const PopupPanel& sub = list->SubPanel();
        const float cy = PopupList::RowTop(sub, static_cast<int>(c)) + 9;
        window->MouseMove(sub.left + 40, cy);
        window->Click(sub.left + 40, cy);
        window->Frame();
        return;
      }
    }
    // Not fatal: the test goes on, with the menu still open.
    ADD_FAILURE() << "no entry " << label;
  }
  // Types into the name entry that the next frame opened, and confirms it.
  void Enter(const char* text) {
    // The entry opens one frame after the menu choice. Tests that look at the entry first run a
    // frame themselves, and the extra one here leaves it open. The typed text takes the place of
    // the offered name, as "Mine" does for "Default".
    window->Frame();
    ASSERT_TRUE(G().IsTextEntryOpen());
    window->TypeText(text);
    window->PressKey(framework::kKeyReturn);
    window->Frame();
  }

  EditorLayout layout;
  std::string folderText;
};

// The index has to lie in 0 to kNumFactoryPresets - 1. Taking the name from the table keeps the
// tests independent of how the presets are called.
PresetRef Factory(int i) {
  return {kPresetFactory, FactoryPresets()[static_cast<size_t>(i)].name};
}
// The name is the one the folder listing uses: relative to the preset folder, with "/" before the
// last part when there is a subfolder, and without the extension.
PresetRef User(const std::string& name) {
  return {kPresetUser, name};
}

TEST(PresetBrowser, StepsAcrossFactoryAndUserPresetsSkippingUnreadableOnes) {
  Browser b;
  b.Put("Alpha", 1.0);
  b.PutBroken("Broken");
  b.Put("Gamma", 3.0);
  b.Put("Sub/Delta", 4.0);
  // The steps below depend on this order. The unreadable preset is listed too, so skipping it is
  // up to the stepping and not to the listing.
  ASSERT_EQ(ListUserPresets(b.folderText),
            (std::vector<std::string>{"Alpha", "Broken", "Gamma", "Sub/Delta"}));
  EXPECT_EQ(b.Current(), Factory(0));
  b.Prev();  // from the first factory preset to the last user preset
  EXPECT_EQ(b.Current(), User("Sub/Delta"));
  EXPECT_NEAR(b.Value(kParamOutputGain), 4.0, 1e-12);
  b.Next();  // wraps to the first factory preset
  EXPECT_EQ(b.Current(), Factory(0));
  // Starts at 1 because Factory(0) is already current, and ends on the last factory preset, so the
  // next step crosses over to the user presets.
  for (int i = 1; i < kNumFactoryPresets; ++i) {
    b.Next();
    EXPECT_EQ(b.Current(), Factory(i));
  }
  // Broken is left out: one click goes from Alpha straight to Gamma. After the last user preset
  // the round closes at Factory(0).
  const std::vector<PresetRef> forward = {User("Alpha"), User("Gamma"), User("Sub/Delta"),
                                          Factory(0)};
  for (const PresetRef& want : forward) {
    b.Next();
    EXPECT_EQ(b.Current(), want) << want.name;
  }
  b.Prev();
  b.Prev();
  EXPECT_EQ(b.Current(), User("Gamma"));
  b.Prev();  // over Broken
  EXPECT_EQ(b.Current(), User("Alpha"));
  EXPECT_NEAR(b.Value(kParamOutputGain), 1.0, 1e-12);
  b.Prev();
  EXPECT_EQ(b.Current(), Factory(kNumFactoryPresets - 1));
  // The edits are not cleared anywhere above, so this covers the loads of the whole walk, in both
  // directions.
  EXPECT_TRUE(test::Balanced(b.Edits()));
  EXPECT_FALSE(b.Slots().IsPresetModified());
}

TEST(PresetBrowser, EveryUserPresetUnreadableLandsOnTheFirstFactoryPreset) {
  Browser b;
  b.PutBroken("One");
  b.PutBroken("Two");
  // Sets the reference directly, without loading anything. From the last factory preset, Next
  // meets One and Two first, has to pass both and then wraps round.
  b.Slots().SetCurrentPreset(Factory(kNumFactoryPresets - 1), {});
  b.Next();
  EXPECT_EQ(b.Current(), Factory(0));
}

TEST(PresetBrowser, WithoutAPresetNextTakesTheFirstAndPreviousTheLast) {
  Browser b;
  b.Put("Last", 2.0);
  // An empty reference means that there is no current preset, so stepping has no position to start
  // from and begins at one end of the round.
  b.Slots().SetCurrentPreset({}, {});
  EXPECT_EQ(PresetDisplayName(b.Slots()), "No Preset");
  b.Next();
  EXPECT_EQ(b.Current(), Factory(0));
  b.Slots().SetCurrentPreset({}, {});
  b.Prev();
  EXPECT_EQ(b.Current(), User("Last"));
  // The file goes away while the editor is open, so the step has to work from the folder as it is
  // now. With no user preset left, the round ends at the last factory preset.
  std::filesystem::remove(PresetFilePath(b.folderText, "Last"));
  b.Slots().SetCurrentPreset({}, {});
  b.Prev();
  EXPECT_EQ(b.Current(), Factory(kNumFactoryPresets - 1));
}

TEST(PresetBrowser, PresetMenuEntries) {
  Browser b;
  b.Put("Alpha", 1.0);
  b.Put("Drums/Kick", 2.0);
  b.Put("Drums/Snare", 3.0);
  PopupList* list = b.Menu();
  const auto& items = list->Items();
  // 24 rows: the Factory header at 0, 13 presets at 1 to 13, a separator and the User header at 14
  // and 15, Alpha and Drums at 16 and 17, a separator at 18, and five commands at 19 to 23.
  // Another factory preset would shift the indices after them.
  ASSERT_EQ(items.size(), 1 + 13 + 2 + 2 + 1 + 5u);
  EXPECT_EQ(items[0].label, "Factory");
  EXPECT_FALSE(items[0].enabled);
  EXPECT_EQ(items[1].label, "Default");
  // Factory ids are 100 plus the preset's index, so the thirteenth has 112. User ids are 1000 plus
  // the position in the flat listing: Alpha 1000, Drums/Kick 1001, Drums/Snare 1002. A subfolder
  // row is no preset and has -1.
  EXPECT_EQ(items[1].id, 100);
  EXPECT_TRUE(items[1].checked);
  EXPECT_EQ(items[13].id, 112);
  EXPECT_TRUE(items[14].label.empty());
  EXPECT_EQ(items[15].label, "User");
  EXPECT_FALSE(items[15].enabled);
  EXPECT_EQ(items[16].label, "Alpha");
  EXPECT_EQ(items[16].id, 1000);
  EXPECT_EQ(items[17].label, "Drums");
  EXPECT_EQ(items[17].id, -1);
  ASSERT_EQ(items[17].children.size(), 2u);
  EXPECT_EQ(items[17].children[0].label, "Kick");
  EXPECT_EQ(items[17].children[1].id, 1002);
  const char* tail[] = {"Save", "Save As\xE2\x80\xA6", "Rename\xE2\x80\xA6", "Delete",
                        "Open folder"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items[19 + i].label, tail[i]);
  EXPECT_FALSE(items[21].enabled);  // Rename: not on a factory preset
  EXPECT_FALSE(items[22].enabled);  // Delete
  b.Choose(list, "Snare");
  EXPECT_EQ(b.Current(), User("Drums/Snare"));
  EXPECT_NEAR(b.Value(kParamOutputGain), 3.0, 1e-12);
  // The entries are read from the reopened list again, because the check marks and the enabled
  // state belong to the preset that was current when the menu opened.
  list = b.Menu();
  EXPECT_TRUE(list->Items()[17].children[1].checked);
  EXPECT_TRUE(list->Items()[21].enabled);
  EXPECT_TRUE(list->Items()[22].enabled);
  b.Choose(list, "Open folder");
  ASSERT_EQ(b.window->OpenedUrls().size(), 1u);
  EXPECT_EQ(b.window->OpenedUrls()[0], b.folderText);
}

TEST(PresetBrowser, ChoosingAnUnreadablePresetChangesNothing) {
  Browser b;
  b.PutBroken("Broken");
  b.host->SetParam(kParamOutputGain, 5.0);
  // Cleared after the parameter is set, so an empty record at the end speaks for the menu choice
  // alone.
  b.Edits().clear();
  b.Choose(b.Menu(), "Broken");
  EXPECT_EQ(b.Current(), Factory(0));
  EXPECT_EQ(b.Value(kParamOutputGain), 5.0);
  EXPECT_TRUE(b.Edits().empty());
}

TEST(PresetBrowser, SaveOnAFactoryPresetAsksForANameAndSavesIt) {
  Browser b;
  b.host->SetParam(kParamOutputGain, 6.0);
  EXPECT_EQ(PresetDisplayName(b.Slots()), "Default *");
  b.Choose(b.Menu(), "Save");
  b.window->Frame();
  ASSERT_TRUE(b.G().IsTextEntryOpen());
  EXPECT_EQ(b.G().TextEntryText(), "Default");  // a factory preset's name is offered
  b.Enter("Mine  ");                            // trailing spaces go
  EXPECT_EQ(b.Current(), User("Mine"));
  EXPECT_EQ(PresetDisplayName(b.Slots()), "Mine");
  ParamValueList stored;
  ASSERT_TRUE(LoadUserPreset(b.folderText, "Mine", stored));
  // A save from the editor stores far more than Values() does: one entry fewer than there are
  // parameters.
  EXPECT_EQ(stored.size(), static_cast<size_t>(kNumParams - 1));
  // Save As under an existing name never overwrites.
  b.Choose(b.Menu(), "Save As\xE2\x80\xA6");
  b.Enter("Mine");
  EXPECT_EQ(b.Current(), User("Mine (2)"));
  // Save on a user preset overwrites it.
  b.host->SetParam(kParamOutputGain, -7.0);
  EXPECT_EQ(PresetDisplayName(b.Slots()), "Mine (2) *");
  b.Choose(b.Menu(), "Save");
  EXPECT_FALSE(b.G().IsTextEntryOpen());
  ASSERT_TRUE(LoadUserPreset(b.folderText, "Mine (2)", stored));
  // ExpandValues turns the stored id/value list into values that can be indexed by parameter id.
  EXPECT_EQ(b.Slots().ExpandValues(stored)[kParamOutputGain], -7.0);
  // Still two names: the second save wrote over "Mine (2)" and did not add a "Mine (3)".
  EXPECT_EQ(ListUserPresets(b.folderText), (std::vector<std::string>{"Mine", "Mine (2)"}));
}

TEST(PresetBrowser, ANameThatSanitisesToNothingOrADismissedEntryDoesNothing) {
  Browser b;
  b.Choose(b.Menu(), "Save As\xE2\x80\xA6");
  b.Enter("?*:");
  EXPECT_TRUE(ListUserPresets(b.folderText).empty());
  EXPECT_EQ(b.Current(), Factory(0));
  b.Choose(b.Menu(), "Save As\xE2\x80\xA6");
  b.window->Frame();
  ASSERT_TRUE(b.G().IsTextEntryOpen());
  b.window->PressKey(framework::kKeyEscape);  // escape
  b.window->Frame();
  EXPECT_FALSE(b.G().IsTextEntryOpen());
  b.Next();  // the browser works on
  EXPECT_EQ(b.Current(), Factory(1));
}

// The name entry takes no more characters than always fit (here the cap), so a long typed name
// saves; a rename is fitted to its subfolder's room too.
TEST(PresetBrowser, ALongTypedNameStillSaves) {
  Browser b;
  b.Choose(b.Menu(), "Save As\xE2\x80\xA6");
  b.window->Frame();
  ASSERT_TRUE(b.G().IsTextEntryOpen());
  // One-byte and two-byte characters alternate, which shows that the cap counts characters and not
  // bytes: 128 of them are 64 + 2 * 64 = 192 bytes, and the other 172 typed characters are not
  // taken.
  for (int i = 0; i < 300; ++i) b.window->TypeText(i % 2 == 0 ? "k" : "\xC3\xA9");
  EXPECT_EQ(b.G().TextEntryText().size(), 64u + 2u * 64u);  // 128 characters
  b.window->PressKey(framework::kKeyReturn);
  b.window->Frame();
  // The name is read back from the folder, so the test holds even if saving shortened it further.
  const std::vector<std::string> saved = ListUserPresets(b.folderText);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(b.Current(), User(saved[0]));
  ParamValueList stored;
  EXPECT_TRUE(LoadUserPreset(b.folderText, saved[0], stored));

  b.Choose(b.Menu(), "Rename\xE2\x80\xA6");
  b.window->Frame();
  ASSERT_TRUE(b.G().IsTextEntryOpen());
  // Two bytes for each character: 128 of these would need 256 bytes, against 192 for the name
  // before, so the rename has to cope with a longer name in bytes.
  for (int i = 0; i < 300; ++i) b.window->TypeText("\xC5\x81");
  b.window->PressKey(framework::kKeyReturn);
  b.window->Frame();
  ASSERT_EQ(b.Current().kind, kPresetUser);
  EXPECT_NE(b.Current().name, saved[0]);
  EXPECT_TRUE(LoadUserPreset(b.folderText, b.Current().name, stored));
}

// A save that fails all the same (here the preset folder's name is taken by a file) says so in
// the name box instead of acting as if it had saved, until the next click on the browser.
TEST(PresetBrowser, AFailedSaveSaysSo) {
  Browser b;
  std::filesystem::remove_all(PathFromUtf8(b.folderText));
  std::ofstream(PathFromUtf8(b.folderText), std::ios::binary) << "a file, not a folder";
  // Collects the texts whose middle lies inside the name box. A full frame is drawn so that the
  // box shows up even when nothing changed. The probe holds references to locals of this lambda
  // and has to be removed before it returns.
  auto nameBoxTexts = [&] {
    const graphics::Rect box = b.layout.headerSlots[1].ToRect();
    std::vector<std::string> texts;
    SetDrawnTextProbe([&](const DrawnText& d) {
      if (box.Contains(d.bounds.MW(), d.bounds.MH())) texts.push_back(d.text);
      return true;
    });
    b.window->FullFrame();
    SetDrawnTextProbe({});
    return texts;
  };
  EXPECT_EQ(nameBoxTexts(), std::vector<std::string>{"Default"});
  b.Choose(b.Menu(), "Save As\xE2\x80\xA6");
  b.Enter("Mix");
  EXPECT_EQ(b.Current(), Factory(0));  // nothing was saved
  EXPECT_EQ(nameBoxTexts(), std::vector<std::string>{"Save failed"});
  b.Next();  // the next click ends the notice
  EXPECT_EQ(b.Current(), Factory(1));
  EXPECT_EQ(nameBoxTexts(), std::vector<std::string>{"Low Cut 80 Hz"});
  std::filesystem::remove(PathFromUtf8(b.folderText));
}

TEST(PresetBrowser, RenameMovesTheFileAndBothReferences) {
  Browser b;
  b.Put("Alpha", 1.0);
  b.Choose(b.Menu(), "Alpha");
  // The A/B slot refers to the same preset as the current one, so the rename has two references to
  // move while the stored values stay as they are.
  b.Slots().SetABSlot({false, {kPresetUser, "Alpha", Values(1.0)}});
  b.Edits().clear();
  b.Choose(b.Menu(), "Rename\xE2\x80\xA6");
  b.Enter("Zeta");
  EXPECT_EQ(b.Current(), User("Zeta"));
  EXPECT_EQ(b.Slots().GetABSlot().stored.name, "Zeta");
  EXPECT_EQ(b.Slots().GetABSlot().stored.values, Values(1.0));
  EXPECT_EQ(ListUserPresets(b.folderText), std::vector<std::string>{"Zeta"});
  EXPECT_TRUE(b.Edits().empty());  // the parameters are not touched
  EXPECT_FALSE(b.Slots().IsPresetModified());
}

// The rename succeeded but the file cannot be read back: the references still follow it, so
// that Save writes the renamed file and no second one under the old name.
TEST(PresetBrowser, AReferenceFollowsARenameEvenWhenTheFileCannotBeReadBack) {
  Browser b;
  b.Put("Alpha", 1.0);
  b.Choose(b.Menu(), "Alpha");
  b.Slots().SetABSlot({false, {kPresetUser, "Alpha", Values(1.0)}});
  // Leaves the folder as it would be after a rename whose result cannot be read.
  // AdoptRenamedPreset is then called directly, since a rename through the menu offers no point at
  // which to take the file away.
  std::filesystem::rename(PresetFilePath(b.folderText, "Alpha"),
                          PresetFilePath(b.folderText, "Gone"));
  std::filesystem::remove(PresetFilePath(b.folderText, "Gone"));  // read-back will fail
  AdoptRenamedPreset(b.Slots(), b.folderText, User("Alpha"), "Gone");
  EXPECT_EQ(b.Current(), User("Gone"));
  EXPECT_EQ(b.Slots().GetABSlot().stored.name, "Gone");
  EXPECT_FALSE(b.Slots().IsPresetModified());  // the reference values were kept
  b.Choose(b.Menu(), "Save");
  EXPECT_EQ(ListUserPresets(b.folderText), std::vector<std::string>{"Gone"});
}

TEST(PresetBrowser, DeleteAsksAndThenForgetsThePresetKeepingTheValues) {
  Browser b;
  b.Put("Alpha", 1.0);
  b.Choose(b.Menu(), "Alpha");
  // 9.0 differs from the live gain of 1.0, so the checks at the end can tell the slot's values
  // from the parameters.
  b.Slots().SetABSlot({true, {kPresetUser, "Alpha", Values(9.0)}});
  b.Choose(b.Menu(), "Delete");
  b.window->Frame();  // the confirmation opens on the next frame
  PopupList* confirm = dynamic_cast<PopupList*>(b.G().GetControl(b.G().NControls() - 1));
  ASSERT_EQ(confirm->Items().size(), 3u);
  // The question is a disabled row of its own. Choose compares whole labels, so "Delete" finds the
  // button and not this row.
  EXPECT_EQ(confirm->Items()[0].label, "Delete \"Alpha\"?");
  EXPECT_FALSE(confirm->Items()[0].enabled);
  b.Choose(confirm, "Cancel");
  EXPECT_EQ(ListUserPresets(b.folderText), std::vector<std::string>{"Alpha"});
  b.Choose(b.Menu(), "Delete");
  b.window->Frame();
  // Uses the pointer from the first confirmation, so the test relies on the popup staying the same
  // control each time it opens.
  b.Choose(confirm, "Delete");
  EXPECT_TRUE(ListUserPresets(b.folderText).empty());
  EXPECT_EQ(b.Current(), PresetRef{});
  const ABSlot slot = b.Slots().GetABSlot();
  EXPECT_EQ(slot.stored.kind, static_cast<uint32_t>(kPresetNone));
  EXPECT_EQ(slot.stored.values, Values(9.0));  // its values stay
  EXPECT_NEAR(b.Value(kParamOutputGain), 1.0, 1e-12);
  EXPECT_EQ(PresetDisplayName(b.Slots()), "No Preset");
}

TEST(PresetBrowser, ModifiedMarkFollowsEditsAndTheirUndoButNeverBypass) {
  Browser b;
  b.window->Frame();
  EXPECT_EQ(PresetDisplayName(b.Slots()), "Default");
  b.host->SetParam(kParamBypass, 1.0);
  EXPECT_EQ(PresetDisplayName(b.Slots()), "Default");
  const double gain = b.Value(kParamOutputGain);
  b.host->SetParam(kParamOutputGain, gain + 1.0);
  b.window->Frame();
  bool redrawn = false;
  // A frame has to run between the edit and this check, as LastDirty holds the areas of the latest
  // frame. One of them has to equal the browser's rectangle exactly.
  const graphics::Rect r = b.RectOf(kTagPresetBrowser);
  for (const graphics::Rect& d : b.window->LastDirty()) redrawn |= d == r;
  EXPECT_TRUE(redrawn) << "the name box follows the mark";
  EXPECT_EQ(PresetDisplayName(b.Slots()), "Default *");
  // Putting the old value back clears the mark, so it comes from comparing values and does not
  // stick after an edit.
  b.host->SetParam(kParamOutputGain, gain);
  EXPECT_EQ(PresetDisplayName(b.Slots()), "Default");
}

TEST(PresetBrowser, LoadingAPresetEqualToTheLiveValuesStillMarksTheStateDirty) {
  Browser b;
  // Default is already current and its values are live, so the load changes no parameter and
  // records no edit. The host hears of it only through the dirty count, which has to rise by
  // exactly one.
  const int dirty = b.host->host.dirty;
  b.Edits().clear();
  b.Choose(b.Menu(), "Default");
  EXPECT_TRUE(b.Edits().empty());
  EXPECT_EQ(b.host->host.dirty, dirty + 1);
}

TEST(PresetBrowser, ElideTextCutsAtCharacterBoundariesAndKeepsTheMark) {
  auto g = test::MakeGraphics(100, 40);
  const graphics::Text style = MakeTextStyle(12, 0xC9D1DC, "Kestin-Inter-Regular");
  EXPECT_EQ(ElideText(*g, style, "Short", 100), "Short");
  const std::string ellipsis = "\xE2\x80\xA6";
  // The names cover characters of one, two, three and four bytes, and one name ends in the
  // modified mark, which has to survive the cut.
  const std::vector<std::string> longNames = {
      "A very long preset name indeed",
      "\xC3\x9C\xC3\xB1\xC3\xAF\xC3\xA7\xC3\xB8\xC3\xB0\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC "
      "\xF0\x9F\x8E\xB8\xF0\x9F\x8E\xB8 long",
      "Modified and much too long *",
  };
  for (const std::string& name : longNames) {
    for (float width : {20.0f, 45.0f, 70.0f}) {
      const std::string out = ElideText(*g, style, name, width);
      const bool marked = name.back() == '*';
      const std::string end = ellipsis + (marked ? " *" : "");
      ASSERT_GE(out.size(), end.size());
      EXPECT_EQ(out.substr(out.size() - end.size()), end) << out;
      const std::string kept = out.substr(0, out.size() - end.size());
      EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << out;
      // Cut before a lead byte, never inside a character.
      if (kept.size() < name.size()) {
        // Continuation bytes have the form 10xxxxxx. A cut between 0xC3 and 0x9C would leave 0x9C
        // next, and 0x9C & 0xC0 is 0x80, which fails. A cut before 0xC3 gives 0xC0 and passes, as
        // does ASCII.
        EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << out;
      }
      graphics::Rect box{0, 0, 1000, 40};
      // With nothing kept, the ellipsis alone may be wider than the space, so the width is checked
      // only when some of the name is left. The last check of this test has that case, with a
      // width of 1.
      if (!kept.empty()) {
        EXPECT_LE(g->MeasureText(style, out.c_str(), box), width) << out;
      }
    }
  }
  EXPECT_EQ(ElideText(*g, style, "WWWWWWWW", 1), ellipsis);
}

TEST(PresetBrowser, ADroppedPresetFileIsImportedAndLoaded) {
  Browser b;
  // A second folder, so that finding the name in the editor's own preset folder proves that the
  // drop brought it in.
  kestin::test::TempFolder elsewhere("drop");
  const std::string source = elsewhere.Utf8() + "/Dropped Kick.kestinpreset";
  ASSERT_TRUE(SaveUserPreset(elsewhere.Utf8(), "Dropped Kick", Values(-2.5)));
  intptr_t target = 0;
  ASSERT_TRUE(b.window->GetProperty(framework::kDropTargetProperty, target));
  // The window property holds the control's address as a plain integer.
  EXPECT_EQ(target, reinterpret_cast<intptr_t>(&b.Tag(kTagPresetBrowser)));
  b.Edits().clear();
  b.window->Drop(source.c_str(), 640, 360);  // anywhere: the drop target takes it
  EXPECT_EQ(b.Current(), User("Dropped Kick"));
  EXPECT_NEAR(b.Value(kParamOutputGain), -2.5, 1e-12);
  EXPECT_EQ(ListUserPresets(b.folderText), std::vector<std::string>{"Dropped Kick"});
  EXPECT_TRUE(test::Balanced(b.Edits()));
  // The load moves the gain to -2.5, so edits have to be on record.
  EXPECT_FALSE(b.Edits().empty());
}

TEST(PresetBrowser, ADroppedFileThatIsNoPresetChangesNothing) {
  Browser b;
  kestin::test::TempFolder elsewhere("drop");
  const std::string text = elsewhere.Utf8() + "/notes.txt";
  std::ofstream(text) << "hello";
  const std::string fake = elsewhere.Utf8() + "/fake.kestinpreset";
  std::ofstream(fake) << "not a preset chunk";
  b.host->SetParam(kParamOutputGain, 3.0);
  b.Edits().clear();
  // Two ways to be refused: another extension, and the right extension with contents that are no
  // preset.
  for (const std::string& path : {text, fake}) b.window->Drop(path.c_str(), 640, 360);
  EXPECT_EQ(b.Current(), Factory(0));
  EXPECT_EQ(b.Value(kParamOutputGain), 3.0);
  EXPECT_TRUE(ListUserPresets(b.folderText).empty());
  EXPECT_TRUE(b.Edits().empty());
}

TEST(PresetBrowser, ClosingTheEditorRemovesTheDropTarget) {
  Browser b;
  intptr_t target = 0;
  ASSERT_TRUE(b.window->GetProperty(framework::kDropTargetProperty, target));
  // The property is a bare address, so one left behind would lead a later drop to a control of the
  // closed editor.
  b.window->Close();
  EXPECT_FALSE(b.window->GetProperty(framework::kDropTargetProperty, target));
  b.window->Drop("/nowhere/x.kestinpreset", 640, 360);  // reaches nothing
}

// A second editor in a window that already has a drop target: the target is always the new
// browser (the Win32 window puts its drop procedure in place only once; tests/window).
TEST(PresetBrowser, TheDropTargetIsAlwaysTheNewBrowser) {
  Browser b;
  // The editor's own browser is registered already, so even this first one has to replace a
  // target. The empty rectangle is enough, as only the control's identity is compared.
  framework::Control* first = CreatePresetBrowser({}, &b.Slots());
  b.G().AttachControl(first);
  RegisterDropTarget(b.G(), first);
  intptr_t target = 0;
  ASSERT_TRUE(b.window->GetProperty(framework::kDropTargetProperty, target));
  EXPECT_EQ(target, reinterpret_cast<intptr_t>(first));
  // The first browser stays attached, so the property has to change because of the new
  // registration and not because the old control went away.
  framework::Control* second = CreatePresetBrowser({}, &b.Slots());
  b.G().AttachControl(second);
  RegisterDropTarget(b.G(), second);
  ASSERT_TRUE(b.window->GetProperty(framework::kDropTargetProperty, target));
  EXPECT_EQ(target, reinterpret_cast<intptr_t>(second));
}

}  // namespace
}  // namespace kestin::ui
