#pragma once
// Making one plug-in instance for a CLAP host (main thread). Constructions are serialised by the
// module's creation lock; the instance allocates freely while it is built.
#include "sdk/clap/host.h"
#include "sdk/clap/plugin.h"

namespace kestin::clap {

struct ClapInstanceInfo {
  const clap_plugin_descriptor_t* descriptor = nullptr;
  const clap_host_t* host = nullptr;
};

// The new instance's plug-in record, or null when it could not be built. Takes the creation lock.
const clap_plugin_t* CreatePluginInstance(const ClapInstanceInfo& info);

}  // namespace kestin::clap
