/*
 * Loads a CLAP module and creates a hosted plug-in from it without naming a plug-in id, passing
 * the module along.
 */
#include "tools/hosting/clap_hosted_plugin.h"

namespace kestin::host {

std::unique_ptr<HostedPlugin> OpenClap(const std::string& path, std::string& error,
                                       const HostOptions& options) {
  std::shared_ptr<ClapModule> module = ClapModule::Load(path, error);
  if (!module) return nullptr;
  return ClapHostedPlugin::Create(std::move(module), std::string(), error, options);
}

}  // namespace kestin::host
