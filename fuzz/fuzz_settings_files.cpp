// Feeds arbitrary bytes, as a file's content, to the display and analyzer settings readers:
// every field must come out in range, and what they read must write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugin/settings_files.h"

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
  return 0;
}
