// Feeds arbitrary bytes, as a file's content, to the display and analyzer settings readers:
// every field must come out in range, the readers over a real file must agree with the parsers,
// and what they read must write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "plugin/presets/preset_folder.h"
#include "plugin/presets/whole_file.h"
#include "plugin/settings/settings_files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// One settings folder per fuzzing process.
const std::string& Folder() {
  static const std::string folder = [] {
#ifdef _WIN32
    const std::string id = "0";
#else
    const std::string id = std::to_string(getpid());
#endif
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestin-fuzz-settings-" + id);
    std::filesystem::create_directories(path);
    return kestin::Utf8FromPath(path);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestin;
  const std::string_view content(reinterpret_cast<const char*>(data), size);

  const DisplaySettings display = ParseDisplaySettings(content);
  for (const uint8_t flag :
       {display.showAllRanges, display.notes, display.panelTop, display.panelMini})
    if (flag > 1) std::abort();
  if (!(ParseDisplaySettings(DisplaySettingsText(display)) == display)) std::abort();

  const AnalyzerSettings analyzer = ParseAnalyzerSettings(content);
  if (analyzer.speed > 3 || analyzer.tilt > 4 || analyzer.range > 2) std::abort();
  if (analyzer.pre > 1 || analyzer.post > 1 || analyzer.sidechain > 1 || analyzer.peakHold > 1 ||
      analyzer.freeze != 0)
    std::abort();
  if (!(ParseAnalyzerSettings(AnalyzerSettingsText(analyzer)) == analyzer)) std::abort();

  // The same bytes as the files themselves, for one input length in eight (file I/O is slow).
  if (size % 8 != 0) return 0;
  const std::filesystem::path folder = PathFromUtf8(Folder());
  const std::span<const uint8_t> bytes(data, size);
  if (!WriteWholeFile(folder / kDisplaySettingsFile, bytes) ||
      !WriteWholeFile(folder / kAnalyzerSettingsFile, bytes))
    return 0;
  if (!(ReadDisplaySettings(Folder()) == display)) std::abort();
  if (!(ReadAnalyzerSettings(Folder()) == analyzer)) std::abort();
  return 0;
}
