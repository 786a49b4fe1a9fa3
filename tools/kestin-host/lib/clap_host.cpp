/*
 * Refuses each CLAP path: returns null and puts a message naming the path in error.
 */
#include "tools/kestin-host/lib/hosted_plugin.h"

namespace kestin::host {

std::unique_ptr<HostedPlugin> OpenClap(const std::string& path, std::string& error) {
  error = "CLAP modules are not supported by this build: " + path;
  return nullptr;
}

}  // namespace kestin::host
