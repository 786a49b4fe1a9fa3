#include "ui/url_log.h"

#include <fstream>
#include <string>

#include "plugin/presets/preset_folder.h"

namespace kestin::ui {
namespace {

constexpr std::size_t kUrlLogCapacity = 260;  // characters, the terminating zero included

}  // namespace

bool LogUrl(const char* url) {
  const std::string path = EnvironmentText("KESTIN_URL_LOG", kUrlLogCapacity);
  if (path.empty()) return false;
  // Text mode: a line ends in a carriage return and line feed on Windows.
  std::ofstream f(PathFromUtf8(path), std::ios::out | std::ios::app);
  if (f) f << url << '\n';
  return true;
}

}  // namespace kestin::ui
