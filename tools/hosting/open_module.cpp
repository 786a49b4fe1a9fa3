/*
 * Picks the loader for a plug-in by the path's suffix, and finds a parameter from text that holds
 * its id or name. OpenModule hands over to OpenClap or OpenVst3; FindParam relies just on
 * ParamCount and GetParamInfo, so it works the same for both formats.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "tools/hosting/hosted_plugin.h"

namespace kestin::host {

namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

// Tries the id, then the exact name, then the name without regard to case. The first match in a
// pass wins, and id is left alone when nothing matches.
bool HostedPlugin::FindParam(const std::string& nameOrId, std::uint32_t& id) {
  std::vector<HostParamInfo> infos;
  for (int i = 0, n = ParamCount(); i < n; ++i) {
    HostParamInfo info;
    if (GetParamInfo(i, info)) infos.push_back(info);
  }
  std::uint32_t wanted = 0;
  const char* end = nameOrId.data() + nameOrId.size();
  const auto [stop, ec] = std::from_chars(nameOrId.data(), end, wanted);
  // The whole text must be a number that fits 32 bits: 12 is tried as an id, while 12dB or
  // 4294967296 goes on to the names.
  if (!nameOrId.empty() && ec == std::errc() && stop == end) {
    for (const auto& info : infos) {
      if (info.id == wanted) return id = info.id, true;
    }
  }
  for (const auto& info : infos) {
    if (info.name == nameOrId) return id = info.id, true;
  }
  const std::string lower = Lower(nameOrId);
  for (const auto& info : infos) {
    if (Lower(info.name) == lower) return id = info.id, true;
  }
  return false;
}

std::unique_ptr<HostedPlugin> OpenModule(const std::string& path, std::string& error,
                                         const HostOptions& options) {
  // Lowercased and stripped for the suffix test; the loaders get the path as given.
  std::string lower = Lower(path);
  while (!lower.empty() && (lower.back() == '/' || lower.back() == '\\')) lower.pop_back();
  auto endsWith = [&](const std::string& tail) {
    return lower.size() >= tail.size() &&
           lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (endsWith(".clap")) return OpenClap(path, error, options);
  if (endsWith(".vst3") || endsWith(".so") || endsWith(".dll"))
    return OpenVst3(path, error, options);
  error = "unknown module type (expected a .vst3 bundle or file, or a .clap file): " + path;
  return nullptr;
}

}  // namespace kestin::host
