/*
 * Turns the display flags and the analyzer settings into short key=value texts and back, and keeps
 * each text in a file of its own in the settings folder. Reading passes the file's bytes to a
 * parser that starts from the defaults and overwrites just what it recognises; writing builds the
 * full text and then replaces the file. An empty folder name turns a read into defaults and a
 * write into nothing. The display parser, the display writer and the single-flag update share one
 * key table, so they agree on names and order.
 */
#include "plugin/settings/settings_files.h"

#include <cstdlib>
#include <span>
#include <utility>

#include "plugin/presets/preset_folder.h"
#include "plugin/presets/whole_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestin {
namespace {

// In the file's order; "key=1" is the only line that sets a flag.
struct DisplayKey {
  const char* key;
  uint8_t DisplaySettings::*field;
};
// The order matters twice: a DisplayFlag value is used as an index into this table, and
// DisplaySettingsText writes its lines in this order.
constexpr DisplayKey kDisplayKeys[] = {
    {"showAllRanges", &DisplaySettings::showAllRanges},
    {"notes", &DisplaySettings::notes},
    {"panelTop", &DisplaySettings::panelTop},
    {"panelMini", &DisplaySettings::panelMini},
};

uint8_t DisplaySettings::*FieldOf(DisplayFlag flag) {
  return kDisplayKeys[static_cast<int>(flag)].field;
}

std::filesystem::path SettingsFile(std::string_view folder, const char* file) {
  return PathFromUtf8(folder) / PathFromUtf8(file);
}

// The folder has to exist first, because ReplaceWholeFile creates its temporary file beside the
// target.
void WriteSettingsText(std::string_view folder, const char* file, const std::string& text) {
  if (folder.empty()) return;
  EnsureFolder(folder);
  ReplaceWholeFile(SettingsFile(folder, file),
                   std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string ReadSettingsText(std::string_view folder, const char* file) {
  if (folder.empty()) return {};
  const std::vector<uint8_t> bytes = ReadWholeFile(SettingsFile(folder, file));
  return std::string(bytes.begin(), bytes.end());
}

bool PresetVariableExists() {
#ifdef _WIN32
  // The process environment, as the preset folder lookup reads it; an empty value still exists.
  wchar_t buffer[1];
  // A variable with an empty value and a missing one both give length 0, so the error code
  // decides. It is cleared beforehand because a successful call need not reset a code left by
  // earlier work.
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetEnvironmentVariableW(L"KESTIN_PRESET_DIR", buffer, 1);
  return length != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
#else
  return std::getenv("KESTIN_PRESET_DIR") != nullptr;
#endif
}

// Gives one decimal character, so v must be 0..9.
char Digit(uint8_t v) {
  return static_cast<char>('0' + v);
}
char Flag(uint8_t v) {
  return v != 0 ? '1' : '0';
}

void AppendLine(std::string& text, const char* key, char value) {
  text += key;
  text += '=';
  text += value;
  text += '\n';
}

}  // namespace

// Only the exact line sets a flag: "notes=1 " with a trailing space leaves it at 0, and a later
// "notes=0" does not clear what "notes=1" has set.
DisplaySettings ParseDisplaySettings(std::string_view content) {
  DisplaySettings settings;
  for (const std::string& line : SplitLines(content))
    for (const DisplayKey& key : kDisplayKeys)
      if (line == std::string(key.key) + "=1") settings.*key.field = 1;
  return settings;
}

// Only the first character after the first equals sign counts, so "speed=3x" gives 3. A choice out
// of range, such as "speed=7", keeps the value held so far, while for the traces and peakHold
// anything but '1' means 0.
AnalyzerSettings ParseAnalyzerSettings(std::string_view content) {
  AnalyzerSettings settings;
  for (const std::string& line : SplitLines(content)) {
    const size_t equals = line.find('=');
    // A key with nothing after the sign is skipped: "pre=" keeps the default 1, whereas "pre=0"
    // turns it off. The test also keeps line[equals + 1] within the line.
    if (equals == std::string::npos || equals + 1 >= line.size()) continue;
    const std::string_view key = std::string_view(line).substr(0, equals);
    const auto c = static_cast<unsigned char>(line[equals + 1]);
    const bool digit = c >= '0';
    const unsigned v = c - static_cast<unsigned>('0');
    const auto one = static_cast<uint8_t>(c == '1' ? 1 : 0);
    if (key == "speed") {
      if (digit && v <= 3) settings.speed = static_cast<uint8_t>(v);
    } else if (key == "tilt") {
      if (digit && v <= 4) settings.tilt = static_cast<uint8_t>(v);
    } else if (key == "range") {
      if (digit && v <= 2) settings.range = static_cast<uint8_t>(v);
    } else if (key == "pre") {
      settings.pre = one;
    } else if (key == "post") {
      settings.post = one;
    } else if (key == "sidechain") {
      settings.sidechain = one;
    } else if (key == "peakHold") {
      settings.peakHold = one;
    }
  }
  settings.freeze = 0;
  return settings;
}

std::string DisplaySettingsText(const DisplaySettings& s) {
  std::string text;
  for (const DisplayKey& key : kDisplayKeys) AppendLine(text, key.key, Flag(s.*key.field));
  return text;
}

std::string AnalyzerSettingsText(const AnalyzerSettings& s) {
  const std::pair<const char*, uint8_t> fields[] = {
      {"speed", s.speed}, {"tilt", s.tilt},           {"range", s.range},       {"pre", s.pre},
      {"post", s.post},   {"sidechain", s.sidechain}, {"peakHold", s.peakHold},
  };
  std::string text;
  for (const auto& [key, value] : fields) AppendLine(text, key, Digit(value));
  return text;
}

// Without the variable, "a/b/presets" gives "a/b", which puts the settings files beside the preset
// folder and not among the presets.
std::string SettingsFolderOf(std::string_view presetFolder) {
  if (presetFolder.empty()) return {};
  if (PresetVariableExists()) return std::string(presetFolder);
  return Utf8FromPath(PathFromUtf8(presetFolder).parent_path());
}

DisplaySettings ReadDisplaySettings(std::string_view folder) {
  return ParseDisplaySettings(ReadSettingsText(folder, kDisplaySettingsFile));
}

AnalyzerSettings ReadAnalyzerSettings(std::string_view folder) {
  return ParseAnalyzerSettings(ReadSettingsText(folder, kAnalyzerSettingsFile));
}

void WriteDisplaySettings(std::string_view folder, const DisplaySettings& settings) {
  WriteSettingsText(folder, kDisplaySettingsFile, DisplaySettingsText(settings));
}

void WriteAnalyzerSettings(std::string_view folder, const AnalyzerSettings& settings) {
  WriteSettingsText(folder, kAnalyzerSettingsFile, AnalyzerSettingsText(settings));
}

bool WriteDisplayFlag(std::string_view folder, DisplayFlag flag, bool value) {
  const auto which = static_cast<int>(flag);
  // FieldOf indexes the key table unchecked, so the range is tested here before the call.
  if (folder.empty() || which < 0 || which > 3) return false;
  DisplaySettings file = ReadDisplaySettings(folder);
  uint8_t& field = file.*FieldOf(flag);
  // With no file yet the flag reads as 0, so switching it off returns here and creates neither
  // folder nor file.
  if ((field != 0) == value) return false;
  field = value ? 1 : 0;
  WriteDisplaySettings(folder, file);
  return true;
}

}  // namespace kestin
