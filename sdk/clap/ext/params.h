/*
 * Lays out the binary contract through which a host lists, reads, converts and updates a plug-in's
 * parameters. The host walks indices through one function table, receives a filled record for
 * each, and from then on addresses the parameter by the id in that record. Changes travel as event
 * lists, and a second table lets the plug-in tell the host that what it read earlier is stale.
 * Compile-time checks pin the layouts, since both sides may be built separately.
 */
#pragma once
// Parameters. The plug-in side's calls run on the main thread, except flush, which runs on the
// audio thread while processing is active (and on the main thread otherwise).
#include <cstddef>
#include <cstdint>

#include "sdk/clap/abi.h"
#include "sdk/clap/events.h"

extern "C" {

struct clap_plugin;
struct clap_host;

inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";

typedef std::uint32_t clap_param_info_flags;
// These bits cross the binary boundary, so positions must not be renumbered to close the gaps; a
// stepped, automatable parameter carries 1 + 32 = 33.
inline constexpr clap_param_info_flags CLAP_PARAM_IS_STEPPED = 1u << 0;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_PERIODIC = 1u << 1;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_HIDDEN = 1u << 2;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_READONLY = 1u << 3;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_BYPASS = 1u << 4;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_MODULATABLE = 1u << 10;
inline constexpr clap_param_info_flags CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_ENUM = 1u << 16;

typedef struct clap_param_info {
  clap_id id;
  clap_param_info_flags flags;
  // Plug-in's own pointer, which the host hands back in parameter events to spare a lookup by id;
  // it may be null.
  void* cookie;
  char name[CLAP_NAME_SIZE];
  char module[CLAP_PATH_SIZE];
  double min_value;
  double max_value;
  double default_value;
} clap_param_info_t;

// The arrays set the offsets: name starts at 16 and takes 256 bytes, module takes 1024 from 272,
// and three doubles from 1296 end at 1320.
static_assert(sizeof(clap_param_info_t) == 1320);
static_assert(offsetof(clap_param_info_t, flags) == 4);
static_assert(offsetof(clap_param_info_t, cookie) == 8);
static_assert(offsetof(clap_param_info_t, name) == 16);
static_assert(offsetof(clap_param_info_t, module) == 272);
static_assert(offsetof(clap_param_info_t, min_value) == 1296);
static_assert(offsetof(clap_param_info_t, max_value) == 1304);
static_assert(offsetof(clap_param_info_t, default_value) == 1312);

typedef struct clap_plugin_params {
  std::uint32_t (*count)(const struct clap_plugin* plugin);
  // Takes a position below count, whereas the calls after it take the id.
  bool (*get_info)(const struct clap_plugin* plugin, std::uint32_t param_index,
                   clap_param_info_t* param_info);
  bool (*get_value)(const struct clap_plugin* plugin, clap_id param_id, double* out_value);
  bool (*value_to_text)(const struct clap_plugin* plugin, clap_id param_id, double value,
                        char* out_buffer, std::uint32_t out_buffer_capacity);
  bool (*text_to_value)(const struct clap_plugin* plugin, clap_id param_id,
                        const char* param_value_text, double* out_value);
  void (*flush)(const struct clap_plugin* plugin, const clap_input_events_t* in,
                const clap_output_events_t* out);
} clap_plugin_params_t;

// Six 8-byte pointers, so a build with 4-byte pointers stops here; reordering members would break
// callers even at an unchanged size.
static_assert(sizeof(clap_plugin_params_t) == 48);
static_assert(offsetof(clap_plugin_params_t, flush) == 40);

typedef std::uint32_t clap_param_rescan_flags;
// Flags combine by OR: values and text together give 3.
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_VALUES = 1u << 0;
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_TEXT = 1u << 1;
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_INFO = 1u << 2;
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_ALL = 1u << 3;

typedef std::uint32_t clap_param_clear_flags;

typedef struct clap_host_params {
  void (*rescan)(const struct clap_host* host, clap_param_rescan_flags flags);  // main thread
  void (*clear)(const struct clap_host* host, clap_id param_id, clap_param_clear_flags flags);
  void (*request_flush)(const struct clap_host* host);  // any thread
} clap_host_params_t;

static_assert(sizeof(clap_host_params_t) == 24);

}  // extern "C"
