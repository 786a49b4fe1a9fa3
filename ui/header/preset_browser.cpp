/*
 * Steps through, lists, saves, renames, deletes and imports presets from one header control. A
 * menu choice arrives as an id; loading and plain saving run at once, while naming and delete
 * confirmation wait in pendingAction_ until the next dirty check. That check also notices a text
 * entry that ended without completion and a preset name changed elsewhere. Preset values pass
 * through PresetSlots, which holds the current reference and the values it is compared with. File
 * operations that fail leave the current preset as it was.
 */
#include "ui/header/preset_browser.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "plugin/params/param_ids.h"
#include "plugin/presets/factory_presets.h"
#include "plugin/presets/preset_folder.h"
#include "plugin/presets/user_preset_store.h"
#include "plugin/presets/whole_file.h"
#include "ui/controls/text_entry_state.h"
#include "ui/editor_layout.h"
#include "ui/header/header_menus.h"
#include "ui/header/popup_list.h"
#include "ui/text/palette.h"
#include "ui/text/text_fit.h"
#include "ui/text/text_style.h"

namespace kestin::ui {

namespace {

using graphics::Color;
using graphics::Rect;

constexpr uint32_t kBoxColour = palette::kButton;
constexpr uint32_t kOutline = palette::kButtonOutline;
constexpr uint32_t kEntryOutline = palette::kAccent;
constexpr uint32_t kNameColour = palette::kLightText;
constexpr uint32_t kTriangleColour = palette::kIndicator;
constexpr uint32_t kEntryBackground = palette::kEntryGround;
constexpr uint32_t kFailColour = palette::kWarning;
constexpr const char* kSaveFailedText = "Save failed";
constexpr const char* kFont = palette::kRegularFont;
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …

// Menu ids.
enum : int32_t {
  // HandlePresetChoice takes the base off again to get an index: 102 is the third factory preset
  // and 1001 the second user preset. Fixed commands must stay below 100, and factory presets must
  // not reach 1000.
  kIdSave = 1,
  kIdSaveAs = 2,
  kIdRename = 3,
  kIdDelete = 4,
  kIdOpenFolder = 5,
  kIdDeleteConfirmed = 6,
  kIdCancel = 7,
  kIdFirstFactory = 100,
  kIdFirstUser = 1000,
};

// What the open text field is for; it also colours the outline of the name box.
enum : int32_t { kEntryNone = 0, kEntrySaveAs = 1, kEntryRename = 2 };
// A choice waiting for the next IsDirty.
enum : int32_t { kPendingNone = 0, kPendingSaveAs = 1, kPendingRename = 2, kPendingDelete = 3 };

PopupItem Item(std::string label, int32_t id, bool enabled = true, bool checked = false) {
  PopupItem item;
  item.label = std::move(label);
  item.id = id;
  item.enabled = enabled;
  item.checked = checked;
  return item;
}

class PresetBrowser final : public framework::Control {
 public:
  // The folder is looked up once and kept for the life of the control.
  PresetBrowser(const Rect& bounds, PresetSlots* slots)
      : Control(bounds), slots_(slots), folder_(PresetRootFolder()) {
    SetMouseDblAsSingleClick(true);
  }

  void OnMouseDown(float x, float y, const framework::MouseMod& mod) override {
    if (!mod.L) return;
    // A left click anywhere on the browser ends the notice, even if it hits none of the three
    // boxes.
    ClearSaveFailure();
    Rect prev, name, next;
    Boxes(prev, name, next);
    if (!prev.Empty() && prev.Contains(x, y)) {
      StepPreset(-1);
    } else if (!next.Empty() && next.Contains(x, y)) {
      StepPreset(+1);
    } else if (!name.Empty() && name.Contains(x, y)) {
      OpenPresetMenu();
    }
  }

  bool IsDirty() override {
    framework::EditorGraphics* ui = GetUI();
    // If another control owns the text entry, or none does, this one ended without a completion
    // call. Without the reset the name box would keep its entry outline.
    if (entry_.entryActive && (ui == nullptr || ui->TextEntryOwner() != this)) {
      entry_.entryActive = false;
      entryMode_ = kEntryNone;
      SetDirty();
    }
    const int32_t pending = pendingAction_;
    // Cleared before it is acted on, so one choice runs once. By now the list's click handler has
    // returned, so the delete question can reopen the same list.
    pendingAction_ = kPendingNone;
    if (pending == kPendingSaveAs) StartNameEntry(kEntrySaveAs);
    if (pending == kPendingRename) StartNameEntry(kEntryRename);
    if (pending == kPendingDelete) ConfirmDeletePreset();
    // A preset loaded from elsewhere ends the failure notice.
    if (saveFailed_ && PresetDisplayName() != failedOver_) ClearSaveFailure();
    // The name includes the modified mark, so the first edit after loading also triggers a
    // repaint.
    if (PresetDisplayName() != shownName_) SetDirty();
    return Control::IsDirty();
  }

  void OnTextEntryCompletion(const char* str, int) override {
    // Saved before the reset below, since it decides between saving and renaming.
    const int32_t mode = entryMode_;
    std::optional<std::string> text = TakeEntryText(entry_, str);
    entry_.entryActive = false;
    entryMode_ = kEntryNone;
    SetDirty();
    if (!text) return;
    const std::string name = SanitizePresetName(*text);
    if (name.empty()) return;
    if (mode == kEntrySaveAs) {
      // Fitted to the room the folder's path leaves, so that the save cannot fail on its length.
      const std::string fitted = FitPresetName(name, folder_, "");
      if (fitted.empty()) {
        ShowSaveFailure();
        return;
      }
      // The preset is stored under the name that comes back from here, which need not be the one
      // typed.
      SavePresetNamed(UniquePresetName(folder_, fitted));
      return;
    }
    const PresetRef cur = slots_->GetCurrentPreset();
    // The current preset may have changed while the field was open, and just a user preset has a
    // file to rename.
    if (cur.kind != kPresetUser) return;
    const std::string renamed = RenameUserPreset(folder_, cur.name, name);
    // An empty result means that the rename failed, and the references then stay on the old name.
    if (!renamed.empty()) AdoptRenamedPreset(*slots_, folder_, cur, renamed);
  }

  void OnDrop(const char* utf8Path) override {
    ParamValueList values;
    const std::string name = ImportPresetFile(folder_, utf8Path, values);
    // The name returned by the import becomes the current preset; an empty one leaves preset and
    // parameters alone.
    if (!name.empty()) ApplyPreset({kPresetUser, name}, values);
    SetDirty();
  }

  void Draw(graphics::Graphics& g) override {
    // Recorded for IsDirty, which compares it with the live name.
    shownName_ = PresetDisplayName();
    Rect prev, name, next;
    Boxes(prev, name, next);
    const graphics::Text style = MakeTextStyle(12, kNameColour, kFont);
    DrawHeaderBox(g, prev);
    g.DrawText(style, "\xE2\x80\xB9", prev);  // ‹
    DrawHeaderBox(g, next);
    g.DrawText(style, "\xE2\x80\xBA", next);  // ›
    g.FillRoundRect(Color::FromRgb(kBoxColour), name, 4.0f);
    // An open text entry takes precedence over the failure colour.
    const uint32_t outline =
        entryMode_ != kEntryNone ? kEntryOutline : (saveFailed_ ? kFailColour : kOutline);
    g.DrawRoundRect(Color::FromRgb(outline), name.GetPadded(-0.5f), 4.0f, nullptr, 1.0f);
    // The 14 units on the right hold the triangle, which runs from 11 to 5 units before the edge.
    const Rect textBox{name.L + 4, name.T, name.R - 14, name.B};
    if (saveFailed_) {
      // Until the next click on the browser or the next preset: the save did not happen.
      DrawFittedText(g, MakeTextStyle(12, kFailColour, kFont), kSaveFailedText, textBox);
    } else {
      const std::string shown = ElideText(g, style, shownName_, textBox.W());
      if (!shown.empty()) DrawFittedText(g, style, shown.c_str(), textBox);
    }
    const float x0 = name.R - 11;
    const float y0 = 0.5f * (name.T + name.B) - 1;
    g.FillTriangle(Color::FromRgb(kTriangleColour), x0, y0, x0 + 6, y0, x0 + 3, y0 + 3.5f);
  }

 private:
  // Header slots 0 to 2 of the layout at the editor's current size.
  void Boxes(Rect& prev, Rect& name, Rect& next) const {
    const framework::EditorGraphics* ui = GetUI();
    // Without a graphics object all three boxes are empty, and the click handler skips empty
    // boxes.
    if (ui == nullptr) {
      prev = name = next = Rect{};
      return;
    }
    const EditorLayout layout =
        ComputeEditorLayout(static_cast<float>(ui->Width()), static_cast<float>(ui->Height()));
    prev = layout.headerSlots[0].ToRect();
    name = layout.headerSlots[1].ToRect();
    next = layout.headerSlots[2].ToRect();
  }

  // The ui:: is needed: inside the class the plain name finds this member, which takes no
  // argument.
  std::string PresetDisplayName() { return ui::PresetDisplayName(*slots_); }

  void ApplyPreset(const PresetRef& ref, const ParamValueList& values) {
    std::vector<double> v = slots_->ExpandValues(values);
    // The reference is set before the parameters move, so code that runs during the edit already
    // finds the new preset.
    slots_->SetCurrentPreset(ref, v);
    const bool changed = slots_->gestures.ApplyChangedValues(v);
    // The reference becomes exactly what the parameters hold now.
    for (int i = 0; i < kNumParams; ++i) {
      // A parameter may hold a slightly different value than it was given. Taking the stored
      // values as the reference would then let a freshly loaded preset count as modified.
      v[static_cast<std::size_t>(i)] = slots_->access->GetValue(i);
    }
    slots_->SetCurrentPreset(ref, std::move(v));
    // With no parameter changed, there was no edit to announce the new preset, so the change is
    // reported here.
    if (!changed && slots_->onDirty) slots_->onDirty();
    if (GetUI() != nullptr) GetUI()->SetAllControlsDirty();
  }

  // A factory name that is not found or a user file that cannot be read changes nothing.
  void LoadPresetRef(const PresetRef& ref) {
    if (ref.kind == kPresetFactory) {
      const int index = FindFactoryPreset(ref.name);
      if (index >= 0) ApplyPreset(ref, FactoryPresets()[static_cast<std::size_t>(index)].values);
      return;
    }
    ParamValueList values;
    if (LoadUserPreset(folder_, ref.name, values)) ApplyPreset(ref, values);
  }

  // Factory and user presets form one ring, factory first, and user files that cannot be loaded
  // are passed over.
  void StepPreset(int direction) {
    const std::vector<std::string> names = ListUserPresets(folder_);
    PresetRef cur = slots_->GetCurrentPreset();
    const int total = kNumFactoryPresets + static_cast<int>(names.size());
    // One round more than there are user presets: even if each of their files fails, the last
    // round reaches a factory preset.
    for (std::size_t round = 0; round <= names.size(); ++round) {
      int d = -1;
      if (cur.kind == kPresetFactory) {
        d = FindFactoryPreset(cur.name);
      } else if (cur.kind == kPresetUser) {
        for (std::size_t i = 0; i < names.size(); ++i) {
          if (names[i] == cur.name) d = kNumFactoryPresets + static_cast<int>(i);
        }
      }
      int index = 0;
      if (d >= 0) {
        // The remainder of a negative number is negative in C++, hence the added total: of 8
        // presets, one step back from 0 gives -1, then 7.
        index = ((d + direction) % total + total) % total;
      } else {
        // With no current preset, or one no longer listed, stepping forward starts at the first
        // and backward at the last.
        index = direction > 0 ? 0 : total - 1;
      }
      // Factory presets need no file, so they are accepted without a trial load.
      if (index < kNumFactoryPresets) {
        cur = {kPresetFactory, FactoryPresets()[static_cast<std::size_t>(index)].name};
        break;
      }
      cur = {kPresetUser, names[static_cast<std::size_t>(index - kNumFactoryPresets)]};
      ParamValueList probe;
      // The probe just tests the file; its values are dropped, and LoadPresetRef reads them again.
      if (LoadUserPreset(folder_, cur.name, probe)) break;
    }
    LoadPresetRef(cur);
    SetDirty();
  }

  void OpenBrowserPopup(std::vector<PopupItem> entries) {
    if (GetUI() == nullptr) return;
    if (popup_ == nullptr) {
      popup_ = new PopupList();
      GetUI()->AttachControl(popup_);
    }
    Rect prev, name, next;
    Boxes(prev, name, next);
    // The preset menu and the delete question share this callback, so their ids must not overlap.
    popup_->OpenPopupList(name, std::move(entries), [this](int32_t id) { HandlePresetChoice(id); });
  }

  void OpenPresetMenu() {
    // Kept as a member because the ids of the menu index into it. Listing the folder again at the
    // time of the choice could pair an id with another preset.
    userNames_ = ListUserPresets(folder_);
    const PresetRef cur = slots_->GetCurrentPreset();
    const bool isUser = cur.kind == kPresetUser;
    std::vector<PopupItem> entries;
    // A disabled row serves as a heading; the list ignores clicks on it.
    entries.push_back(Item("Factory", -1, false));
    const std::vector<FactoryPreset>& factory = FactoryPresets();
    for (std::size_t i = 0; i < factory.size(); ++i) {
      entries.push_back(Item(factory[i].name, kIdFirstFactory + static_cast<int32_t>(i), true,
                             cur.kind == kPresetFactory && cur.name == factory[i].name));
    }
    entries.push_back(Item("", -1));
    entries.push_back(Item("User", -1, false));
    for (std::size_t i = 0; i < userNames_.size(); ++i) {
      const std::string& name = userNames_[i];
      PopupItem item = Item(PresetBaseName(name), kIdFirstUser + static_cast<int32_t>(i), true,
                            isUser && cur.name == name);
      const std::size_t slash = name.rfind('/');
      if (slash == std::string::npos) {
        entries.push_back(std::move(item));
        continue;
      }
      // The store lists each folder's presets together, so one header gathers one folder.
      const std::string group = name.substr(0, slash);
      // "Bass/Deep" opens a header "Bass" and "Bass/Wide" joins it. The test for children keeps a
      // plain preset that is itself called "Bass" from being taken for the header.
      if (entries.back().children.empty() || entries.back().label != group) {
        entries.push_back(Item(group, -1));
      }
      entries.back().children.push_back(std::move(item));
    }
    entries.push_back(Item("", -1));
    entries.push_back(Item("Save", kIdSave));
    entries.push_back(Item("Save As\xE2\x80\xA6", kIdSaveAs));
    // Renaming and deleting need a file, so they are disabled for factory presets and when there
    // is none.
    entries.push_back(Item("Rename\xE2\x80\xA6", kIdRename, isUser));
    entries.push_back(Item("Delete", kIdDelete, isUser));
    entries.push_back(Item("Open folder", kIdOpenFolder));
    OpenBrowserPopup(std::move(entries));
  }

  // OnPresetMenuSelect
  void HandlePresetChoice(int32_t id) {
    // The bound comes from the list the menu was built from. Cancel matches no branch and leads
    // just to a repaint.
    const int32_t users = static_cast<int32_t>(userNames_.size());
    if (id >= kIdFirstUser && id < kIdFirstUser + users) {
      LoadPresetRef({kPresetUser, userNames_[static_cast<std::size_t>(id - kIdFirstUser)]});
    } else if (id >= kIdFirstFactory && id < kIdFirstFactory + kNumFactoryPresets) {
      LoadPresetRef(
          {kPresetFactory, FactoryPresets()[static_cast<std::size_t>(id - kIdFirstFactory)].name});
    } else if (id == kIdSave) {
      const PresetRef cur = slots_->GetCurrentPreset();
      // Saving writes over the current user preset; without one, it becomes Save As.
      if (cur.kind == kPresetUser) {
        SavePresetNamed(cur.name);
      } else {
        pendingAction_ = kPendingSaveAs;
      }
    } else if (id == kIdSaveAs) {
      pendingAction_ = kPendingSaveAs;
    } else if (id == kIdRename) {
      pendingAction_ = kPendingRename;
    } else if (id == kIdDelete) {
      pendingAction_ = kPendingDelete;
    } else if (id == kIdOpenFolder) {
      // Called before opening, so that the folder can exist even if no preset was saved yet.
      EnsureFolder(folder_);
      if (!folder_.empty() && GetUI() != nullptr) GetUI()->OpenURL(folder_.c_str());
    } else if (id == kIdDeleteConfirmed) {
      DeleteCurrentPreset();
    }
    SetDirty();
  }

  void SavePresetNamed(const std::string& name) {
    // Captured once, so the file and the reference hold the same values even if a parameter moves
    // during the write.
    const ParamValueList values = slots_->CaptureValues();
    if (SaveUserPreset(folder_, name, values)) {
      slots_->SetCurrentPreset({kPresetUser, name}, slots_->ExpandValues(values));
      ClearSaveFailure();
    } else {
      ShowSaveFailure();  // a full disk, a read-only folder: nothing was saved
    }
    SetDirty();
  }

  void ShowSaveFailure() {
    saveFailed_ = true;
    // Includes the modified mark, so an edit that adds or removes it ends the notice just as a new
    // preset does.
    failedOver_ = PresetDisplayName();
    SetDirty();
  }

  void ClearSaveFailure() {
    // Returns early so that ordinary clicks cause no repaint.
    if (!saveFailed_) return;
    saveFailed_ = false;
    SetDirty();
  }

  // Asks in the same list: a disabled question, then the two answers. The file is untouched until
  // the second choice.
  void ConfirmDeletePreset() {
    const PresetRef cur = slots_->GetCurrentPreset();
    std::vector<PopupItem> entries;
    entries.push_back(Item("Delete \"" + PresetBaseName(cur.name) + "\"?", -1, false));
    entries.push_back(Item("Delete", kIdDeleteConfirmed));
    entries.push_back(Item("Cancel", kIdCancel));
    OpenBrowserPopup(std::move(entries));
  }

  void DeleteCurrentPreset() {
    const PresetRef cur = slots_->GetCurrentPreset();
    // Checked again here, because the current preset may have changed while the question was open.
    if (cur.kind != kPresetUser || folder_.empty() || !IsValidPresetName(cur.name)) return;
    std::error_code ec;
    // With an error code, remove reports failure instead of throwing, and it returns false if the
    // file did not exist. In both cases the references are kept.
    if (!std::filesystem::remove(PresetFilePath(folder_, cur.name), ec) || ec) return;
    // An A/B slot that refers to the deleted preset must not keep its name. The parameters are not
    // touched, so the setting stays in place under no preset.
    slots_->RenameABSlotRef(cur, {kPresetNone, ""});
    slots_->SetCurrentPreset({kPresetNone, ""}, {});
  }

  void StartNameEntry(int32_t mode) {
    framework::EditorGraphics* ui = GetUI();
    if (ui == nullptr) return;
    entryMode_ = mode;
    const PresetRef cur = slots_->GetCurrentPreset();
    // The field starts with the name without its folder, or empty when there is no preset.
    entry_.entryText = cur.kind == kPresetNone ? std::string() : PresetBaseName(cur.name);
    entry_.entryActive = true;
    Rect prev, name, next;
    Boxes(prev, name, next);
    graphics::Text style = MakeTextStyle(12, palette::kWhite, kFont);
    style.textEntryBgColor = Color::FromRgb(kEntryBackground);
    style.textEntryFgColor = Color::FromRgb(palette::kWhite);
    // A typed name never gets longer than what the folder's path leaves room for (a rename
    // stays in its subfolder).
    const std::string prefix =
        mode == kEntryRename && cur.kind == kPresetUser ? FolderPrefix(cur.name) : std::string();
    // A long folder path may leave no room at all; the limit is still kept at one character or
    // more.
    const int limit = std::max(1, PresetNameEntryLimit(folder_, prefix));
    ui->CreateTextEntry(*this, style, name.GetPadded(-2), entry_.entryText.c_str(), -1, limit);
    SetDirty();
  }

  PresetSlots* slots_;
  std::string folder_;
  PopupList* popup_ = nullptr;  // owned by the graphics object once attached
  // The user presets as the open menu lists them, in id order.
  std::vector<std::string> userNames_;
  std::string shownName_;
  bool saveFailed_ = false;  // the last save failed; the name box says so
  std::string failedOver_;   // the preset shown when it failed
  int32_t entryMode_ = kEntryNone;
  TextEntryState entry_;
  int32_t pendingAction_ = kPendingNone;
};

}  // namespace

// A modified "Bass/Deep" is shown as "Deep *".
std::string PresetDisplayName(PresetSlots& slots) {
  const PresetRef cur = slots.GetCurrentPreset();
  if (cur.kind == kPresetNone) return "No Preset";
  std::string text = PresetBaseName(cur.name);
  if (slots.IsPresetModified()) text += " *";
  return text;
}

void AdoptRenamedPreset(PresetSlots& slots, std::string_view folder, const PresetRef& old,
                        const std::string& renamed) {
  // The file now has the new name: both references follow it even when it cannot be read
  // back, so that a later Save never writes a second file under the old name.
  const PresetRef next{kPresetUser, renamed};
  slots.RenameABSlotRef(old, next);
  ParamValueList loaded;
  std::vector<double> reference;
  if (LoadUserPreset(folder, renamed, loaded)) {
    reference = slots.ExpandValues(loaded);
  } else {
    // The lock covers just the copy and is released before SetCurrentPreset is called. Keeping the
    // old values means that the modified mark still has something to compare with.
    const std::lock_guard<std::mutex> lock(slots.currentMutex);
    reference = slots.referenceValues;
  }
  slots.SetCurrentPreset(next, std::move(reference));
}

framework::Control* CreatePresetBrowser(const Rect& bounds, PresetSlots* slots) {
  return new PresetBrowser(bounds, slots);
}

void RegisterDropTarget(framework::EditorGraphics& g, framework::Control* target) {
  // Without a window no target is registered.
  if (framework::WindowHost* window = g.GetWindow()) window->SetDropTarget(target);
}

// The part after the last slash: "Bass/Deep" gives "Deep", and a name without a slash is returned
// whole.
std::string PresetBaseName(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string ElideText(const graphics::Graphics& g, const graphics::Text& style,
                      std::string_view text, float width) {
  const auto measure = [&](const std::string& s) {
    // Far wider than any header text, so that the measurement is not bounded by the box.
    Rect box{0, 0, 1e6f, 100};
    return g.MeasureText(style, s.c_str(), box);
  };
  std::string remaining(text);
  if (measure(remaining) <= width) return remaining;
  std::string suffix;
  // The modified mark is set aside and put back after the ellipsis, so a shortened "Long Name *"
  // still ends in " *". At least three bytes are needed, so that something is left before the
  // mark.
  if (remaining.size() >= 3 && remaining.back() == '*') suffix = " *";
  remaining.resize(remaining.size() - suffix.size());
  // The ellipsis and the mark count towards the width. If even they do not fit, the loop ends on
  // empty text and they are returned anyway, wider than asked.
  while (!remaining.empty() && measure(remaining + kEllipsis + suffix) > width) {
    // One whole UTF-8 character: its continuation bytes, then the byte before them.
    while (!remaining.empty() && (static_cast<unsigned char>(remaining.back()) & 0xC0) == 0x80) {
      remaining.pop_back();
    }
    // The lead byte goes last: for a two-byte character the inner loop takes the second byte and
    // this line the first, so no broken character is left.
    if (!remaining.empty()) remaining.pop_back();
  }
  return remaining + kEllipsis + suffix;
}

}  // namespace kestin::ui
