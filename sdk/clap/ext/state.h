/*
 * Moves the plug-in's state as a byte stream whose format only the plug-in needs to understand.
 */
#pragma once
// Saving and restoring the plug-in's state (main thread).
#include "sdk/clap/stream.h"

extern "C" {

struct clap_plugin;
struct clap_host;

inline constexpr char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_plugin_state {
  bool (*save)(const struct clap_plugin* plugin, const clap_ostream_t* stream);
  bool (*load)(const struct clap_plugin* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state {
  // Tells the host that the state has changed since it was last saved or loaded.
  void (*mark_dirty)(const struct clap_host* host);
} clap_host_state_t;

static_assert(sizeof(clap_plugin_state_t) == 16);
static_assert(sizeof(clap_host_state_t) == 8);

}  // extern "C"
