/*
 * Declares the binary interface through which a host asks how many audio ports a plug-in has and
 * reads each one's description into a record the host supplies. The size and offset checks stop
 * the build if the layout drifts.
 */
#pragma once
// The plug-in's audio ports (main thread, while deactivated for a rescan).
#include <cstddef>
#include <cstdint>

#include "sdk/clap/abi.h"

extern "C" {

struct clap_plugin;

inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
inline constexpr char CLAP_PORT_MONO[] = "mono";
inline constexpr char CLAP_PORT_STEREO[] = "stereo";

// Each flag is a separate bit, so they combine: a main port that supports 64-bit samples has 1 | 2
// = 3.
inline constexpr std::uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3;

typedef struct clap_audio_port_info {
  clap_id id;
  char name[CLAP_NAME_SIZE];
  std::uint32_t flags;
  std::uint32_t channel_count;
  const char* port_type;  // CLAP_PORT_MONO, CLAP_PORT_STEREO, another type or null
  clap_id in_place_pair;
} clap_audio_port_info_t;

// With 8-byte pointers, channel_count ends at 268 and 4 bytes of padding put port_type at 272; 4
// more after in_place_pair round 284 up to 288.
static_assert(sizeof(clap_audio_port_info_t) == 288);
static_assert(offsetof(clap_audio_port_info_t, name) == 4);
static_assert(offsetof(clap_audio_port_info_t, flags) == 260);
static_assert(offsetof(clap_audio_port_info_t, channel_count) == 264);
static_assert(offsetof(clap_audio_port_info_t, port_type) == 272);
static_assert(offsetof(clap_audio_port_info_t, in_place_pair) == 280);

typedef struct clap_plugin_audio_ports {
  std::uint32_t (*count)(const struct clap_plugin* plugin, bool is_input);
  bool (*get)(const struct clap_plugin* plugin, std::uint32_t index, bool is_input,
              clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

static_assert(sizeof(clap_plugin_audio_ports_t) == 16);

}  // extern "C"
