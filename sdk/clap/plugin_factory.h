#pragma once
// The factory a module's entry hands out for the id below (main thread).
#include <cstddef>
#include <cstdint>

#include "sdk/clap/host.h"
#include "sdk/clap/plugin.h"

extern "C" {

// Published id of the plug-in factory.
inline constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

typedef struct clap_plugin_factory {
  std::uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
  const clap_plugin_descriptor_t* (*get_plugin_descriptor)(
      const struct clap_plugin_factory* factory, std::uint32_t index);
  const clap_plugin_t* (*create_plugin)(const struct clap_plugin_factory* factory,
                                        const clap_host_t* host, const char* plugin_id);
} clap_plugin_factory_t;

static_assert(sizeof(clap_plugin_factory_t) == 24);
static_assert(offsetof(clap_plugin_factory_t, get_plugin_descriptor) == 8);
static_assert(offsetof(clap_plugin_factory_t, create_plugin) == 16);

}  // extern "C"
