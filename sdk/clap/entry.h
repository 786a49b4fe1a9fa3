#pragma once
// The one symbol a module exports, "clap_entry". init and deinit run on the main thread; since
// 1.2.0 a host may call init more than once, each call balanced by a deinit.
#include <cstddef>

#include "sdk/clap/version.h"

extern "C" {

typedef struct clap_plugin_entry {
  clap_version_t clap_version;
  bool (*init)(const char* plugin_path);
  void (*deinit)(void);
  const void* (*get_factory)(const char* factory_id);
} clap_plugin_entry_t;

static_assert(sizeof(clap_plugin_entry_t) == 40);
static_assert(offsetof(clap_plugin_entry_t, init) == 16);
static_assert(offsetof(clap_plugin_entry_t, deinit) == 24);
static_assert(offsetof(clap_plugin_entry_t, get_factory) == 32);

}  // extern "C"

// Name of the exported entry record.
inline constexpr char kClapEntrySymbol[] = "clap_entry";
