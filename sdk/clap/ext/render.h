/*
 * Tells the plug-in whether blocks are rendered against the clock or as fast as possible.
 */
#pragma once
// Realtime or offline rendering (main thread).
#include <cstdint>

extern "C" {

struct clap_plugin;

inline constexpr char CLAP_EXT_RENDER[] = "clap.render";

typedef std::int32_t clap_plugin_render_mode;
inline constexpr clap_plugin_render_mode CLAP_RENDER_REALTIME = 0;
inline constexpr clap_plugin_render_mode CLAP_RENDER_OFFLINE = 1;

typedef struct clap_plugin_render {
  // True means the plug-in cannot run faster than real time, so offline mode is not an option for
  // it.
  bool (*has_hard_realtime_requirement)(const struct clap_plugin* plugin);
  bool (*set)(const struct clap_plugin* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

static_assert(sizeof(clap_plugin_render_t) == 16);

}  // extern "C"
