#include "plugin/presets/preset_folder.h"

#include <cstdlib>

#include "plugin/state/preset_chunk.h"

#ifdef _WIN32
// windows.h must come first.
#include <windows.h>
// The Documents known folder and the shell allocator that frees its path.
#include <objbase.h>
#include <shlobj.h>
#endif

namespace kestin {
namespace {

constexpr size_t kMaxEnvironmentValue = 260;  // characters, terminator included

#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows opens a device instead of a file for these base names, whatever the extension.
bool IsReservedDeviceName(std::string_view part) {
  std::string_view base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper;
  for (char c : base) upper += AsciiUpper(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$")
    return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

bool IsValidPart(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  if (kWindowsNames) {
    // Windows drops a trailing dot or blank, so the file would not be the one named.
    if (part.back() == '.' || part.back() == ' ') return false;
    if (IsReservedDeviceName(part)) return false;
  }
  return true;
}

#ifdef _WIN32
std::string Utf8FromWide(const wchar_t* text) {
  return Utf8FromPath(std::filesystem::path(text));
}

std::string EnvironmentFolder() {
  wchar_t buffer[kMaxEnvironmentValue];
  const DWORD length = GetEnvironmentVariableW(L"KESTIN_PRESET_DIR", buffer, kMaxEnvironmentValue);
  // 0: unset or empty; a length at or above the buffer size: too long (the size needed).
  if (length == 0 || length >= kMaxEnvironmentValue) return {};
  return Utf8FromWide(buffer);
}

std::filesystem::path DocumentsFolder() {
  PWSTR documents = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents)) && documents)
    folder = std::filesystem::path(documents);
  CoTaskMemFree(documents);
  return folder;
}
#else
std::string EnvironmentFolder() {
  const char* value = std::getenv("KESTIN_PRESET_DIR");
  if (value == nullptr) return {};
  const std::string_view text(value);
  if (text.empty() || text.size() >= kMaxEnvironmentValue) return {};
  return std::string(text);
}

// No known-folder service here: the user's documents directory is $HOME/Documents.
std::filesystem::path DocumentsFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return PathFromUtf8(home) / "Documents";
}
#endif

}  // namespace

std::string EnvironmentText(const char* name, std::size_t capacity) {
  if (name == nullptr || capacity < 2) return {};
#ifdef _WIN32
  std::wstring wideName;
  for (const char* p = name; *p != 0; ++p) wideName += static_cast<wchar_t>(*p);
  std::wstring value(capacity, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(capacity));
  // 0: unset or empty; a length at or above the buffer size: too long (the size needed).
  if (length == 0 || length >= capacity) return {};
  value.resize(length);
  return Utf8FromWide(value.c_str());
#else
  const char* value = std::getenv(name);
  if (value == nullptr) return {};
  std::size_t chars = 0;
  for (const char* p = value; *p != 0; ++p)
    chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
  if (chars < 1 || chars >= capacity) return {};
  return std::string(value);
#endif
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string PresetRootFolder() {
  std::string fromEnvironment = EnvironmentFolder();
  if (!fromEnvironment.empty()) return fromEnvironment;
  const std::filesystem::path documents = DocumentsFolder();
  if (documents.empty()) return {};
  return Utf8FromPath(documents / "Kestin EQ" / "Presets");
}

bool IsValidPresetName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) return false;
  }
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    const std::string_view part = name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!IsValidPart(part)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::filesystem::path PresetFilePath(std::string_view folder, std::string_view name) {
  std::string file(name);
  file += kPresetFileExtension;
  return PathFromUtf8(folder) / PathFromUtf8(file);
}

}  // namespace kestin
