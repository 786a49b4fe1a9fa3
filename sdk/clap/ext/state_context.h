#pragma once
// Saving and restoring the plug-in's state for a stated purpose (main thread). A state saved
// for one purpose may be loaded for another, or through the plain state extension.
#include <cstdint>

#include "sdk/clap/stream.h"

extern "C" {

struct clap_plugin;

// The published id of the extension's second (final) form.
inline constexpr char CLAP_EXT_STATE_CONTEXT[] = "clap.state-context/2";

// The purposes the host names.
enum clap_plugin_state_context_type : std::uint32_t {
  CLAP_STATE_CONTEXT_FOR_PRESET = 1,     // stored or loaded as a preset
  CLAP_STATE_CONTEXT_FOR_DUPLICATE = 2,  // copying an instance
  CLAP_STATE_CONTEXT_FOR_PROJECT = 3,    // stored or loaded within a project
};

typedef struct clap_plugin_state_context {
  bool (*save)(const struct clap_plugin* plugin, const clap_ostream_t* stream,
               std::uint32_t context_type);
  bool (*load)(const struct clap_plugin* plugin, const clap_istream_t* stream,
               std::uint32_t context_type);
} clap_plugin_state_context_t;

static_assert(sizeof(clap_plugin_state_context_t) == 16);

}  // extern "C"
