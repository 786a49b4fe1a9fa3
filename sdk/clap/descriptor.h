#pragma once
// What a factory says about one plug-in before it is created. Texts are UTF-8, owned by the module.
#include <cstddef>

#include "sdk/clap/version.h"

extern "C" {

typedef struct clap_plugin_descriptor {
  clap_version_t clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  const char* const* features;  // ends with a null entry
} clap_plugin_descriptor_t;

static_assert(sizeof(clap_plugin_descriptor_t) == 88);
static_assert(offsetof(clap_plugin_descriptor_t, id) == 16);
static_assert(offsetof(clap_plugin_descriptor_t, name) == 24);
static_assert(offsetof(clap_plugin_descriptor_t, vendor) == 32);
static_assert(offsetof(clap_plugin_descriptor_t, url) == 40);
static_assert(offsetof(clap_plugin_descriptor_t, manual_url) == 48);
static_assert(offsetof(clap_plugin_descriptor_t, support_url) == 56);
static_assert(offsetof(clap_plugin_descriptor_t, version) == 64);
static_assert(offsetof(clap_plugin_descriptor_t, description) == 72);
static_assert(offsetof(clap_plugin_descriptor_t, features) == 80);

}  // extern "C"
