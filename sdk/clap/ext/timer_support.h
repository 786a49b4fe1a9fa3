/*
 * A plug-in registers a timer with the host, then receives on_timer calls until it unregisters the
 * id.
 */
#pragma once
// Periodic timers run by the host on its main thread.
#include <cstdint>

#include "sdk/clap/abi.h"

extern "C" {

struct clap_plugin;
struct clap_host;

inline constexpr char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

typedef struct clap_plugin_timer_support {
  void (*on_timer)(const struct clap_plugin* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support {
  // On success the host writes the new id to timer_id; on_timer receives that id, which tells
  // several timers apart.
  bool (*register_timer)(const struct clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
  bool (*unregister_timer)(const struct clap_host* host, clap_id timer_id);
} clap_host_timer_support_t;

static_assert(sizeof(clap_plugin_timer_support_t) == 8);
static_assert(sizeof(clap_host_timer_support_t) == 16);

}  // extern "C"
