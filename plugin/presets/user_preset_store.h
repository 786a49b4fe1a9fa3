#pragma once
// The user preset store: free functions over the preset folder (UTF-8 text, normally
// PresetRootFolder) and its subfolders of .kestinpreset files, each one preset chunk. Lists in a
// fixed order, loads, saves safely, renames, imports a dropped file and makes names from typed
// text. Several instances of both modules may use one folder at once: saves replace a file whole
// through a temporary file unique to the save, and renames and imports never replace a file.
// UI thread only (file I/O, allocates); never the audio thread. Every function does nothing, or
// fails, for an empty folder text.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/params/param_value.h"

namespace kestin {

inline constexpr int kMaxPresetFolderDepth = 4;  // deeper subfolders are not listed

// Relative names ('/'-separated, without extension): in each folder its presets first, then the
// contents of its subfolders, each group in PresetNameLess order, down to four levels below.
std::vector<std::string> ListUserPresets(std::string_view folder);

// One folder of the listing: appends prefix + name for its presets, then recurses into real
// subfolders (symbolic links and junctions are not followed) while depth is below the limit.
void ScanPresetFolder(const std::filesystem::path& path, const std::string& prefix,
                      std::vector<std::string>& list, int depth);

// The file of a listed preset under its real name (the extension in whatever letter case it
// has); PresetFilePath when there is no such file. Every operation on a listed name goes
// through this.
std::filesystem::path ListedPresetFile(std::string_view folder, std::string_view name);

// AsciiLower(a) < AsciiLower(b) by unsigned bytes; a proper prefix comes first.
bool PresetNameLess(std::string_view a, std::string_view b);

// The name up to and including its last '/', or empty text.
std::string FolderPrefix(std::string_view name);

// 'A'..'Z' to 'a'..'z'; every other byte unchanged.
std::string AsciiLower(std::string_view text);

// Loads one file of at most 1 MiB holding a valid preset chunk (bytes after it are ignored, its
// stored name is not used). values changes only on success.
bool LoadPresetFile(const std::filesystem::path& path, ParamValueList& values);

// False for an invalid relative name; otherwise LoadPresetFile of its file.
bool LoadUserPreset(std::string_view folder, std::string_view name, ParamValueList& values);

// Writes the preset (stored name: the leaf of name) into its file, creating missing subfolders;
// the file is replaced whole or not at all.
bool SaveUserPreset(std::string_view folder, std::string_view name, const ParamValueList& values);

// Renames the loadable preset old after the typed text (sanitised and fitted to the room of its
// subfolder), keeping its subfolder.
// Returns the new relative name (old itself when nothing changes), or empty text on failure.
// A change of letter case only keeps the name unless another file holds it; any other new name is
// made unique. Never replaces another file.
std::string RenameUserPreset(std::string_view folder, std::string_view old, std::string_view text);

// Takes in a dropped .kestinpreset file (path as UTF-8): a file already in the store returns its
// name; any other loadable file is copied into the folder itself under a unique name made from
// its sanitised stem. values receives the file's values on success; empty text on failure.
std::string ImportPresetFile(std::string_view folder, std::string_view path,
                             ParamValueList& values);

// Drops bytes below 32 and < > : " / \ | ? *, then leading and trailing spaces and dots.
std::string SanitizePresetName(std::string_view text);

// Typed names are kept short enough that saving them can never fail on the path's length: at
// most this many characters, and fewer where the folder's path leaves less room.
inline constexpr int kMaxPresetNameChars = 128;

// The most characters a typed leaf saved under folder + prefix (prefix: FolderPrefix of a
// relative name, or empty) may have: kMaxPresetNameChars, or fewer where the platform's path
// limit (260 UTF-16 units with the terminator on Windows) and file-name limit (255 units, taken
// as UTF-8 bytes everywhere, since Wine and network shares keep names as UTF-8 on disk) leave
// less room after the extension, a save's temporary suffix and a " (n)" that UniquePresetName
// may add. 0 when nothing fits (or folder is empty).
int PresetNameEntryLimit(std::string_view folder, std::string_view prefix);

// A sanitised leaf cut at a character boundary to what fits under folder + prefix by the rules
// above (at most PresetNameEntryLimit characters, fewer where its characters take more than one
// unit or byte), then freed of the spaces and dots it may end in after the cut.
std::string FitPresetName(std::string_view leaf, std::string_view folder, std::string_view prefix);

// name when its file does not exist, else the first free name + " (n)" for n = 2, 3, ...
// A path whose existence cannot be determined counts as free.
std::string UniquePresetName(std::string_view folder, std::string_view name);

}  // namespace kestin
