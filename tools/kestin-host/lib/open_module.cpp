/*
 * Picks the opener for a module from its extension alone, without looking at the disk; another
 * extension gives null and a message in error.
 */
#include "tools/kestin-host/lib/hosted_plugin.h"

#include <algorithm>
#include <cctype>

namespace kestin::host {

std::unique_ptr<HostedPlugin> OpenModule(const std::string& path, std::string& error) {
  // Only this copy is trimmed and lowercased: "Foo.VST3/" matches .vst3, while the opener still
  // gets the path as given.
  std::string lower = path;
  while (!lower.empty() && (lower.back() == '/' || lower.back() == '\\')) lower.pop_back();
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto endsWith = [&](const std::string& tail) {
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (endsWith(".clap")) return OpenClap(path, error);
  if (endsWith(".vst3") || endsWith(".so") || endsWith(".dll")) return OpenVst3(path, error);
  error = "unknown module type (expected a .vst3 bundle or file, or a .clap file): " + path;
  return nullptr;
}

}  // namespace kestin::host
