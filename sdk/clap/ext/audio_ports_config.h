/*
 * Declares the binary interface through which a host lists a plug-in's port configurations and
 * switches to one. The host walks the indexes below count, has get fill a record for each, and
 * hands the id of the chosen record to select.
 */
#pragma once
// Named audio-port configurations a host may offer the user (main thread).
#include <cstddef>
#include <cstdint>

#include "sdk/clap/abi.h"

extern "C" {

struct clap_plugin;

inline constexpr char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

typedef struct clap_audio_ports_config {
  clap_id id;
  char name[CLAP_NAME_SIZE];
  std::uint32_t input_port_count;
  std::uint32_t output_port_count;
  bool has_main_input;
  std::uint32_t main_input_channel_count;
  const char* main_input_port_type;
  bool has_main_output;
  std::uint32_t main_output_channel_count;
  const char* main_output_port_type;
} clap_audio_ports_config_t;

// Padding differs between the two halves: has_main_input at 268 is followed by 3 bytes, and its
// channel count, ending at 276, by 4 so that the pointer starts at 280. On the output side the
// count ends at 296, already a multiple of 8, so only the bool needs padding.
static_assert(sizeof(clap_audio_ports_config_t) == 304);
static_assert(offsetof(clap_audio_ports_config_t, name) == 4);
static_assert(offsetof(clap_audio_ports_config_t, input_port_count) == 260);
static_assert(offsetof(clap_audio_ports_config_t, output_port_count) == 264);
static_assert(offsetof(clap_audio_ports_config_t, has_main_input) == 268);
static_assert(offsetof(clap_audio_ports_config_t, main_input_channel_count) == 272);
static_assert(offsetof(clap_audio_ports_config_t, main_input_port_type) == 280);
static_assert(offsetof(clap_audio_ports_config_t, has_main_output) == 288);
static_assert(offsetof(clap_audio_ports_config_t, main_output_channel_count) == 292);
static_assert(offsetof(clap_audio_ports_config_t, main_output_port_type) == 296);

typedef struct clap_plugin_audio_ports_config {
  std::uint32_t (*count)(const struct clap_plugin* plugin);
  bool (*get)(const struct clap_plugin* plugin, std::uint32_t index,
              clap_audio_ports_config_t* config);
  // Takes the id from the record, not the index given to get.
  bool (*select)(const struct clap_plugin* plugin, clap_id config_id);  // only while deactivated
} clap_plugin_audio_ports_config_t;

static_assert(sizeof(clap_plugin_audio_ports_config_t) == 24);

}  // extern "C"
