#pragma once
// The record a host hands to every plug-in it creates. request_restart, request_process and
// request_callback may be called from any thread; get_extension from any thread after init.
#include <cstddef>

#include "sdk/clap/version.h"

extern "C" {

typedef struct clap_host {
  clap_version_t clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
  void (*request_restart)(const struct clap_host* host);  // deactivate, then activate again
  void (*request_process)(const struct clap_host* host);
  void (*request_callback)(const struct clap_host* host);  // later: on_main_thread
} clap_host_t;

static_assert(sizeof(clap_host_t) == 88);
static_assert(offsetof(clap_host_t, host_data) == 16);
static_assert(offsetof(clap_host_t, name) == 24);
static_assert(offsetof(clap_host_t, version) == 48);
static_assert(offsetof(clap_host_t, get_extension) == 56);
static_assert(offsetof(clap_host_t, request_restart) == 64);
static_assert(offsetof(clap_host_t, request_process) == 72);
static_assert(offsetof(clap_host_t, request_callback) == 80);

}  // extern "C"
