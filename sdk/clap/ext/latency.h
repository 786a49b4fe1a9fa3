#pragma once
// Latency in samples. The plug-in's get runs on the main thread; it may change only while the
// plug-in is deactivated (or by asking for a restart), and the host's changed follows on the
// main thread.
#include <cstdint>

extern "C" {

struct clap_plugin;
struct clap_host;

inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";

typedef struct clap_plugin_latency {
  std::uint32_t (*get)(const struct clap_plugin* plugin);
} clap_plugin_latency_t;

typedef struct clap_host_latency {
  void (*changed)(const struct clap_host* host);
} clap_host_latency_t;

static_assert(sizeof(clap_plugin_latency_t) == 8);
static_assert(sizeof(clap_host_latency_t) == 8);

}  // extern "C"
