#pragma once
// display.txt and analyzer.txt in the settings folder: the display flags and the analyzer
// settings that new instances start from. Read leniently field by field, written whole through a
// temporary file and a move, shared by every instance without locking.
// UI thread only (file I/O, allocates); never the audio thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "plugin/settings/analyzer_settings.h"

namespace kestin {

inline constexpr const char* kDisplaySettingsFile = "display.txt";
inline constexpr const char* kAnalyzerSettingsFile = "analyzer.txt";

// The four display flags in the display file's order (not the ViewState's); each 0 or 1.
struct DisplaySettings {
  uint8_t showAllRanges = 0;
  uint8_t notes = 0;
  uint8_t panelTop = 0;
  uint8_t panelMini = 0;
  bool operator==(const DisplaySettings&) const = default;
};
static_assert(sizeof(DisplaySettings) == 4, "four bytes, as the file's packed form");

enum class DisplayFlag : int32_t { kShowAllRanges = 0, kNotes = 1, kPanelTop = 2, kPanelMini = 3 };

// The settings folder for a preset folder (UTF-8): empty for an empty preset folder; the preset
// folder itself when the variable KESTIN_PRESET_DIR exists (even empty); otherwise its parent.
std::string SettingsFolderOf(std::string_view presetFolder);

// folder is UTF-8. A missing or unreadable file, or an empty folder, gives the defaults (all
// flags off; the analyzer defaults), field by field for malformed content.
DisplaySettings ReadDisplaySettings(std::string_view folder);
AnalyzerSettings ReadAnalyzerSettings(std::string_view folder);

// Nothing for an empty folder; otherwise creates the folder and replaces the file whole. Failure
// is not reported (the old file stays).
void WriteDisplaySettings(std::string_view folder, const DisplaySettings& settings);
void WriteAnalyzerSettings(std::string_view folder, const AnalyzerSettings& settings);

// The editor's change of one display flag: reads the file and, only when the file's value of
// that flag differs, writes it back with that flag changed and the other three as the file held
// them. Returns whether it wrote.
bool WriteDisplayFlag(std::string_view folder, DisplayFlag flag, bool value);

// The parsers and the exact texts behind the functions above (file content in, record out).
DisplaySettings ParseDisplaySettings(std::string_view content);
AnalyzerSettings ParseAnalyzerSettings(std::string_view content);
std::string DisplaySettingsText(const DisplaySettings& settings);
std::string AnalyzerSettingsText(const AnalyzerSettings& settings);

}  // namespace kestin
