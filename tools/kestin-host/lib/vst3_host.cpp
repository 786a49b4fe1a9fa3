/*
 * Refuses each VST3 path: returns null and puts a message naming the path in error.
 */
#include "tools/kestin-host/lib/hosted_plugin.h"

namespace kestin::host {

std::unique_ptr<HostedPlugin> OpenVst3(const std::string& path, std::string& error) {
  error = "VST3 modules are not supported by this build: " + path;
  return nullptr;
}

}  // namespace kestin::host
