#pragma once
// Tail in samples; INT32_MAX or above means infinite. get may run on the main or audio thread,
// the host's changed only on the audio thread.
#include <cstdint>

extern "C" {

struct clap_plugin;
struct clap_host;

inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";
inline constexpr std::uint32_t kClapInfiniteTail = 0x7FFFFFFFu;

typedef struct clap_plugin_tail {
  std::uint32_t (*get)(const struct clap_plugin* plugin);
} clap_plugin_tail_t;

typedef struct clap_host_tail {
  void (*changed)(const struct clap_host* host);
} clap_host_tail_t;

static_assert(sizeof(clap_plugin_tail_t) == 8);
static_assert(sizeof(clap_host_tail_t) == 8);

}  // extern "C"
