// kestin-presets: lists, saves, renames, imports and shows user presets in the folder that
// PresetRootFolder gives (KESTIN_PRESET_DIR selects it), and prints the settings files.
//   kestin-presets list
//   kestin-presets save NAME (--factory FACTORY-NAME | --from FILE.kestinpreset)
//   kestin-presets rename NAME TEXT        prints the new name
//   kestin-presets import FILE             prints the name it got
//   kestin-presets show NAME
//   kestin-presets settings
// Exit 0 on success, 1 when the store refuses (the reason is printed), 2 on usage errors.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/params/value_text.h"
#include "plugin/presets/factory_presets.h"
#include "plugin/presets/preset_folder.h"
#include "plugin/presets/user_preset_store.h"
#include "plugin/settings/settings_files.h"
#include "plugin/state/preset_chunk.h"

#ifdef _WIN32
#include <windows.h>
// The wide command line and its splitter.
#include <shellapi.h>
#endif

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;

// Hands back the exit code, so a command can print its reason and leave in a single return.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "kestin-presets: %s\n", why.c_str());
  return kRefused;
}

// The folder, or empty text after saying why there is none.
std::string Folder() {
  std::string folder = kestin::PresetRootFolder();
  if (folder.empty())
    std::fprintf(stderr,
                 "kestin-presets: no preset folder (set KESTIN_PRESET_DIR, or HOME/Documents)\n");
  return folder;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The text of the value the plug-in would apply: stepped values rounded, all clamped.
std::string ValueText(uint32_t index, double value) {
  // Tested before the table lookup, since a preset may carry an index outside the parameter table.
  // Such an entry is still shown, by its number.
  if (index >= static_cast<uint32_t>(kestin::kNumParams))
    return "(index " + std::to_string(index) + ": no such parameter, ignored)";
  const kestin::ParamDef& def = kestin::ParamDefs()[index];
  const bool stepped = def.kind != kestin::ParamKind::kContinuous;
  // Rounding comes before clamping, and the result is the position in def.texts. With a range of 0
  // to 3, a stored 3.6 rounds to 4, is clamped to 3 and shows texts[3].
  double applied = stepped ? std::round(value) : value;
  applied = applied < def.minimum ? def.minimum : (applied > def.maximum ? def.maximum : applied);
  std::string text = stepped ? def.texts[static_cast<int>(applied)]
                             : kestin::FormatValue(def.displayKind, applied);
  // Rounding counts as a change too: a stepped 1.2 shows the text of 1 and gets the mark.
  if (applied != value) text += " (constrained)";
  return std::string(def.name) + " = " + text;
}

int List() {
  const std::string folder = Folder();
  // Folder has already printed the reason, so only the exit code is left to give.
  if (folder.empty()) return kRefused;
  for (const std::string& name : kestin::ListUserPresets(folder)) {
    kestin::ParamValueList values;
    // The load is a test and its values are dropped. A preset that fails it stays in the list with
    // a mark, and the command still succeeds.
    const bool loadable = kestin::LoadUserPreset(folder, name, values);
    std::printf("%s%s\n", name.c_str(), loadable ? "" : "  (not loadable)");
  }
  return 0;
}

int Save(const std::string& name, const std::string& option, const std::string& source) {
  const std::string folder = Folder();
  if (folder.empty()) return kRefused;
  // Checked before the source is read and before the name becomes part of a file path.
  if (!kestin::IsValidPresetName(name)) return Refuse("invalid name " + Quoted(name));
  kestin::ParamValueList values;
  // main lets through just --factory and --from, so the other branch can take source as a file
  // path.
  if (option == "--factory") {
    const int index = kestin::FindFactoryPreset(source);
    // The negative "not found" result has to be caught before the cast to size_t, which would turn
    // -1 into a huge index.
    if (index < 0) return Refuse("no factory preset named " + Quoted(source));
    values = kestin::FactoryPresets()[static_cast<size_t>(index)].values;
  } else if (!kestin::LoadPresetFile(kestin::PathFromUtf8(source), values)) {
    return Refuse(source + " is not loadable (missing, over 1 MiB or not a valid preset chunk)");
  }
  const std::filesystem::path file = kestin::ListedPresetFile(folder, name);
  std::error_code ec;
  // Has to be asked before saving, because afterwards the file exists either way. It affects the
  // message, not whether the save goes ahead; with ec passed, a failed query reads as false
  // instead of throwing.
  const bool existed = std::filesystem::is_regular_file(file, ec);
  if (!kestin::SaveUserPreset(folder, name, values))
    return Refuse("could not write " + kestin::Utf8FromPath(file) +
                  (std::filesystem::is_directory(file, ec) ? " (a folder has that name)" : ""));
  std::printf("saved %s%s\n", name.c_str(), existed ? " (replaced the existing file)" : "");
  return 0;
}

int Rename(const std::string& old, const std::string& text) {
  const std::string folder = Folder();
  if (folder.empty()) return kRefused;
  // The cleaned text serves the checks and messages here; RenameUserPreset is given the text as
  // typed.
  const std::string clean = kestin::SanitizePresetName(text);
  if (clean.empty()) return Refuse("invalid name: nothing is left of " + Quoted(text));
  if (!kestin::IsValidPresetName(old)) return Refuse("invalid name " + Quoted(old));
  kestin::ParamValueList values;
  // The loaded values are not used further. Loading first lets a missing or damaged preset get its
  // own message, since RenameUserPreset signals failure just by an empty name.
  if (!kestin::LoadUserPreset(folder, old, values))
    return Refuse(Quoted(old) + " is not loadable (missing, over 1 MiB or damaged)");
  const std::string renamed = kestin::RenameUserPreset(folder, old, text);
  if (renamed.empty()) {
    // Works out the reason after the failure: the full name, old's folder prefix plus the cleaned
    // text, can be invalid although the cleaned text is not empty. Otherwise the move itself is
    // taken to have failed.
    if (!kestin::IsValidPresetName(kestin::FolderPrefix(old) + clean))
      return Refuse("invalid name " + Quoted(clean));
    return Refuse("could not move " + Quoted(old) + " (the file system refused)");
  }
  // Prints the name the store returned, not text, because cleaning may have changed it.
  std::printf("%s\n", renamed.c_str());
  return 0;
}

int Import(const std::string& file) {
  const std::string folder = Folder();
  if (folder.empty()) return kRefused;
  const std::filesystem::path path = kestin::PathFromUtf8(file);
  // The extension is lowercased before the comparison, so "A.KESTINPRESET" is accepted as well.
  if (kestin::AsciiLower(kestin::Utf8FromPath(path.extension())) != kestin::kPresetFileExtension)
    return Refuse(file + " does not end in .kestinpreset");
  kestin::ParamValueList values;
  // The file is decoded before anything is put in the folder, so a damaged one is refused here;
  // the decoded values then go to ImportPresetFile.
  if (!kestin::LoadPresetFile(path, values))
    return Refuse(file + " is not loadable (missing, over 1 MiB or not a valid preset chunk)");
  const std::string name = kestin::ImportPresetFile(folder, file, values);
  if (name.empty()) {
    // An empty name carries no reason, so the stem is cleaned again here to tell a file name that
    // yields no valid preset name from a copy that failed.
    const std::string stem = kestin::SanitizePresetName(kestin::Utf8FromPath(path.stem()));
    if (stem.empty() || !kestin::IsValidPresetName(stem))
      return Refuse("invalid name: the file name " + Quoted(kestin::Utf8FromPath(path.stem())) +
                    " makes no preset name");
    return Refuse("could not copy " + file + " into " + folder);
  }
  std::printf("%s\n", name.c_str());
  return 0;
}

int Show(const std::string& name) {
  const std::string folder = Folder();
  if (folder.empty()) return kRefused;
  if (!kestin::IsValidPresetName(name)) return Refuse("invalid name " + Quoted(name));
  kestin::ParamValueList values;
  if (!kestin::LoadUserPreset(folder, name, values))
    return Refuse(Quoted(name) + " is not loadable (missing, over 1 MiB or damaged)");
  // Counts the entries as loaded, including those ValueText reports as ignored.
  std::printf("%s: %zu values\n", name.c_str(), values.size());
  for (const kestin::ParamValue& v : values)
    std::printf("  %3u  %s\n", v.index, ValueText(v.index, v.value).c_str());
  return 0;
}

int Settings() {
  // Asks for the root directly instead of through Folder, so a missing folder prints one message,
  // not two.
  const std::string folder = kestin::SettingsFolderOf(kestin::PresetRootFolder());
  if (folder.empty()) return Refuse("no settings folder (no preset folder)");
  // The position in each table is the stored number, so a new choice needs its text at the
  // matching place: tilt 3 prints as 4.5 dB/oct, range 1 as 90 dB.
  static const char* const kSpeeds[] = {"Very slow", "Slow", "Medium", "Fast"};
  static const char* const kTilts[] = {"0", "1.5", "3", "4.5", "6"};
  static const char* const kRanges[] = {"60", "90", "120"};
  const kestin::DisplaySettings d = kestin::ReadDisplaySettings(folder);
  const kestin::AnalyzerSettings a = kestin::ReadAnalyzerSettings(folder);
  std::printf("settings folder %s\n", folder.c_str());
  std::printf("display: showAllRanges=%u notes=%u panelTop=%u panelMini=%u\n", d.showAllRanges,
              d.notes, d.panelTop, d.panelMini);
  std::printf(
      "analyzer: speed=%u (%s) tilt=%u (%s dB/oct) range=%u (%s dB) pre=%u post=%u "
      "sidechain=%u peakHold=%u\n",
      a.speed, kSpeeds[a.speed], a.tilt, kTilts[a.tilt], a.range, kRanges[a.range], a.pre, a.post,
      a.sidechain, a.peakHold);
  return 0;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: kestin-presets list\n"
      "       kestin-presets save NAME (--factory FACTORY-NAME | --from FILE.kestinpreset)\n"
      "       kestin-presets rename NAME TEXT\n"
      "       kestin-presets import FILE\n"
      "       kestin-presets show NAME\n"
      "       kestin-presets settings\n"
      "The preset folder is KESTIN_PRESET_DIR when set, else Documents/Kestin EQ/Presets.\n");
  return kUsage;
}

// The arguments as UTF-8: on Windows from the wide command line, since the 8-bit one holds only
// what the ANSI code page can spell.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Starts at 1 to leave out the program name. If the split fails, wide is null, the list stays
  // empty and main prints the usage.
  for (int i = 1; wide != nullptr && i < count; ++i)
    args.push_back(kestin::Utf8FromPath(std::filesystem::path(wide[i])));
  // CommandLineToArgvW returns one block holding the pointers and the strings, so a single
  // LocalFree releases it all; a null pointer is allowed.
  LocalFree(wide);
  return args;
#else
  // Leaves out the program name as the Windows branch does, so args[0] is the command on both.
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = Arguments(argc, argv);
  // With no arguments the command is empty, matches none of the tests below and ends in Usage.
  const std::string command = args.empty() ? "" : args[0];
  // The count must match exactly: "show" without a name, or "list" with an extra word, falls
  // through to the usage text and exit code 2.
  if (command == "list" && args.size() == 1) return List();
  if (command == "save" && args.size() == 4 && (args[2] == "--factory" || args[2] == "--from"))
    return Save(args[1], args[2], args[3]);
  if (command == "rename" && args.size() == 3) return Rename(args[1], args[2]);
  if (command == "import" && args.size() == 2) return Import(args[1]);
  if (command == "show" && args.size() == 2) return Show(args[1]);
  if (command == "settings" && args.size() == 1) return Settings();
  return Usage();
}
