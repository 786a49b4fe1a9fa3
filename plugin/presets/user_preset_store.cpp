#include "plugin/presets/user_preset_store.h"

#include <algorithm>
#include <span>
#include <system_error>

#include "plugin/presets/preset_folder.h"
#include "plugin/presets/whole_file.h"
#include "plugin/state/preset_chunk.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestin {
namespace {

// Names other instances may take between our check and our move; after this many collisions in
// a row the operation gives up.
constexpr int kUniqueNameAttempts = 64;

// Path limits. The whole path, in path units: Windows without the long-path prefix 260 with the
// terminator, elsewhere POSIX's usual 4096. One file name: 255, counted in UTF-8 bytes (at least
// the UTF-16 units), because under Wine and on shares the name lands on disk as UTF-8.
#ifdef _WIN32
constexpr int kMaxPathUnits = 259;
#else
constexpr int kMaxPathUnits = 4095;
#endif
constexpr int kMaxFileNameBytes = 255;
// What a saved name carries beyond the typed leaf: the extension, the save's temporary suffix
// (".<12 hex digits>.part") and a numbered variant up to " (99999)".
constexpr int kTemporarySuffixUnits = 18;
constexpr int kNumberedVariantUnits = 8;

// Bytes of the UTF-8 character that starts with lead.
size_t CharacterBytes(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The platform's path units of one UTF-8 character of `bytes` bytes: on Windows one UTF-16 unit,
// two for a character beyond U+FFFF; elsewhere its bytes.
int CharacterUnits(size_t bytes) {
#ifdef _WIN32
  return bytes == 4 ? 2 : 1;
#else
  return static_cast<int>(bytes);
#endif
}

// The path units of UTF-8 text, counted without converting it (typed text may be malformed).
int PathUnits(std::string_view text) {
  int units = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t bytes =
        std::min(CharacterBytes(static_cast<unsigned char>(text[at])), text.size() - at);
    units += CharacterUnits(bytes);
    at += bytes;
  }
  return units;
}

// A folder entry counts only when it is a real folder: links to folders, and junctions on
// Windows, are not followed.
bool IsRealFolder(const std::filesystem::directory_entry& entry) {
  std::error_code ec;
  const std::filesystem::file_status status = entry.symlink_status(ec);
  if (ec || status.type() != std::filesystem::file_type::directory) return false;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(entry.path().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
#endif
  return true;
}

void SortNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return PresetNameLess(a, b); });
}

// A loadable preset file's bytes; empty when it is too large, unreadable or holds no valid chunk.
std::vector<uint8_t> ReadLoadablePreset(const std::filesystem::path& path, ParamValueList& values) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxWholeFileBytes) return {};
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  ParamValueList read;
  if (ReadPresetChunk(bytes.data(), bytes.size(), nullptr, &read) <= 0) return {};
  values = std::move(read);
  return bytes;
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  return !ec && std::filesystem::exists(status);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace

std::filesystem::path ListedPresetFile(std::string_view folder, std::string_view name) {
  const std::filesystem::path plain = PresetFilePath(folder, name);
  if (folder.empty() || Exists(plain)) return plain;
  // The listing takes the extension in any letter case ("A.KESTINPRESET" lists as "A"): find the
  // file under its real name, the first by bytes when several casings are there.
  const std::string leaf(name.substr(FolderPrefix(name).size()));
  std::error_code ec;
  std::filesystem::directory_iterator it(plain.parent_path(), ec);
  if (ec) return plain;
  std::filesystem::path found;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (IsRealFolder(*it)) continue;
    const std::filesystem::path& path = it->path();
    if (Utf8FromPath(path.stem()) != leaf ||
        AsciiLower(Utf8FromPath(path.extension())) != kPresetFileExtension)
      continue;
    if (found.empty() || path.filename() < found.filename()) found = path;
  }
  return found.empty() ? plain : found;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool PresetNameLess(std::string_view a, std::string_view b) {
  const std::string la = AsciiLower(a), lb = AsciiLower(b);
  // std::string compares through char_traits<char>, which orders as unsigned bytes.
  return la < lb;
}

std::string FolderPrefix(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

void ScanPresetFolder(const std::filesystem::path& path, const std::string& prefix,
                      std::vector<std::string>& list, int depth) {
  std::error_code ec;
  std::filesystem::directory_iterator it(path, ec);
  if (ec) return;
  std::vector<std::string> files, folders;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::filesystem::directory_entry& entry = *it;
    if (IsRealFolder(entry)) {
      folders.push_back(Utf8FromPath(entry.path().filename()));
      continue;
    }
    if (AsciiLower(Utf8FromPath(entry.path().extension())) == kPresetFileExtension)
      files.push_back(Utf8FromPath(entry.path().stem()));
  }
  SortNames(files);
  SortNames(folders);
  for (const std::string& name : files) list.push_back(prefix + name);
  if (depth >= kMaxPresetFolderDepth) return;
  for (const std::string& name : folders)
    ScanPresetFolder(path / PathFromUtf8(name), prefix + name + "/", list, depth + 1);
}

std::vector<std::string> ListUserPresets(std::string_view folder) {
  std::vector<std::string> list;
  if (folder.empty()) return list;
  ScanPresetFolder(PathFromUtf8(folder), std::string(), list, 0);
  return list;
}

bool LoadPresetFile(const std::filesystem::path& path, ParamValueList& values) {
  return !ReadLoadablePreset(path, values).empty();
}

bool LoadUserPreset(std::string_view folder, std::string_view name, ParamValueList& values) {
  if (folder.empty() || !IsValidPresetName(name)) return false;
  return LoadPresetFile(ListedPresetFile(folder, name), values);
}

bool SaveUserPreset(std::string_view folder, std::string_view name, const ParamValueList& values) {
  if (folder.empty() || !IsValidPresetName(name)) return false;
  const std::filesystem::path target = ListedPresetFile(folder, name);
  std::error_code ignored;
  std::filesystem::create_directories(target.parent_path(), ignored);
  const std::string leaf(name.substr(FolderPrefix(name).size()));
  const std::vector<uint8_t> chunk = WritePresetChunk(leaf, values);
  if (chunk.empty()) return false;
  return ReplaceWholeFile(target, chunk);
}

std::string RenameUserPreset(std::string_view folder, std::string_view old, std::string_view text) {
  const std::string clean = FitPresetName(SanitizePresetName(text), folder, FolderPrefix(old));
  if (clean.empty()) return {};
  ParamValueList values;
  if (!LoadUserPreset(folder, old, values)) return {};
  const std::string wanted = FolderPrefix(old) + clean;
  if (wanted == old) return std::string(old);
  // A typed leaf that is still no valid name here (a Windows device name) never names a file.
  if (!IsValidPresetName(wanted)) return {};
  const std::filesystem::path from = ListedPresetFile(folder, old);
  std::string target;
  if (AsciiLower(wanted) == AsciiLower(old)) {
    // Letter case only: keep the name, unless it belongs to another file (on file systems that
    // tell case apart); then a unique name is given as for any other rename.
    const std::filesystem::path to = PresetFilePath(folder, wanted);
    if (!Exists(to) || SameFile(from, to)) {
      if (!MoveFileChangingCase(from, to)) return {};
      target = wanted;
    }
  }
  for (int attempt = 0; target.empty() && attempt < kUniqueNameAttempts; ++attempt) {
    const std::string candidate = UniquePresetName(folder, wanted);
    bool exists = false;
    if (MoveFileNoReplace(from, PresetFilePath(folder, candidate), &exists)) {
      target = candidate;
    } else if (!exists) {
      return {};
    }
  }
  if (target.empty()) return {};
  SaveUserPreset(folder, target, values);  // the stored name follows the new leaf
  return target;
}

std::string ImportPresetFile(std::string_view folder, std::string_view path,
                             ParamValueList& values) {
  if (folder.empty()) return {};
  const std::filesystem::path source = PathFromUtf8(path);
  if (AsciiLower(Utf8FromPath(source.extension())) != kPresetFileExtension) return {};
  ParamValueList loaded;
  const std::vector<uint8_t> bytes = ReadLoadablePreset(source, loaded);
  if (bytes.empty()) return {};
  for (const std::string& name : ListUserPresets(folder)) {
    if (SameFile(ListedPresetFile(folder, name), source)) {
      values = std::move(loaded);
      return name;
    }
  }
  // The stem becomes a file name in our folder: only what a typed name may hold.
  const std::string stem = SanitizePresetName(Utf8FromPath(source.stem()));
  if (stem.empty() || !IsValidPresetName(stem)) return {};
  EnsureFolder(folder);
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    const std::string candidate = UniquePresetName(folder, stem);
    bool exists = false;
    // The bytes read above go in whole under a name that must still be free.
    if (PublishNewFile(PresetFilePath(folder, candidate), bytes, &exists)) {
      values = std::move(loaded);
      return candidate;
    }
    if (!exists) return {};
  }
  return {};
}

std::string SanitizePresetName(std::string_view text) {
  std::string kept;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) continue;
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) continue;
    kept += c;
  }
  const size_t first = kept.find_first_not_of(" .");
  if (first == std::string::npos) return {};
  const size_t last = kept.find_last_not_of(" .");
  return kept.substr(first, last - first + 1);
}

namespace {

// What a typed leaf may take: path units of the whole path, and bytes of its file name.
struct NameRoom {
  int pathUnits = 0;
  int fileNameBytes = 0;
};

NameRoom RoomFor(std::string_view folder, std::string_view prefix) {
  if (folder.empty()) return {};
  const int extension = static_cast<int>(std::string_view(kPresetFileExtension).size());
  const int carried = extension + kTemporarySuffixUnits + kNumberedVariantUnits;
  // The leaf's folder: the preset folder, a separator, the prefix (its '/' become separators).
  const int folderUnits = PathUnits(folder) + 1 + PathUnits(prefix);
  return {std::max(0, kMaxPathUnits - folderUnits - carried),
          std::max(0, kMaxFileNameBytes - carried)};
}

}  // namespace

int PresetNameEntryLimit(std::string_view folder, std::string_view prefix) {
  const NameRoom room = RoomFor(folder, prefix);
  return std::min({kMaxPresetNameChars, room.pathUnits, room.fileNameBytes});
}

std::string FitPresetName(std::string_view leaf, std::string_view folder, std::string_view prefix) {
  const NameRoom room = RoomFor(folder, prefix);
  size_t end = 0;
  int characters = 0, units = 0;
  while (end < leaf.size() && characters < kMaxPresetNameChars) {
    const size_t bytes =
        std::min(CharacterBytes(static_cast<unsigned char>(leaf[end])), leaf.size() - end);
    if (units + CharacterUnits(bytes) > room.pathUnits ||
        static_cast<int>(end + bytes) > room.fileNameBytes)
      break;
    units += CharacterUnits(bytes);
    ++characters;
    end += bytes;
  }
  std::string fitted(leaf.substr(0, end));
  while (!fitted.empty() && (fitted.back() == ' ' || fitted.back() == '.')) fitted.pop_back();
  return fitted;
}

std::string UniquePresetName(std::string_view folder, std::string_view name) {
  if (folder.empty()) return {};
  std::string candidate(name);
  for (unsigned n = 2; Exists(ListedPresetFile(folder, candidate)); ++n)
    candidate = std::string(name) + " (" + std::to_string(n) + ")";
  return candidate;
}

}  // namespace kestin
