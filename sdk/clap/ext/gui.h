#pragma once
// The editor window. Every call runs on the main thread. The plug-in embeds its window in the
// host's (set_parent) or floats it; sizes are in pixels on Windows ("win32", the window's own
// DPI applies, set_scale is not used there). The host's side takes resize requests.
#include <cstdint>

extern "C" {

struct clap_plugin;
struct clap_host;

inline constexpr char CLAP_EXT_GUI[] = "clap.gui";
inline constexpr char CLAP_WINDOW_API_WIN32[] = "win32";
inline constexpr char CLAP_WINDOW_API_X11[] = "x11";

typedef struct clap_window {
  const char* api;
  union {
    void* cocoa;
    unsigned long x11;
    void* win32;
    void* ptr;
  };
} clap_window_t;

typedef struct clap_gui_resize_hints {
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio;
  std::uint32_t aspect_ratio_width;
  std::uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

// In this order: is_api_supported, get_preferred_api, create, destroy, set_scale, get_size,
// can_resize, get_resize_hints, adjust_size, set_size, set_parent, set_transient, suggest_title,
// show, hide.
typedef struct clap_plugin_gui {
  bool (*is_api_supported)(const struct clap_plugin* plugin, const char* api, bool is_floating);
  bool (*get_preferred_api)(const struct clap_plugin* plugin, const char** api, bool* is_floating);
  bool (*create)(const struct clap_plugin* plugin, const char* api, bool is_floating);
  void (*destroy)(const struct clap_plugin* plugin);
  bool (*set_scale)(const struct clap_plugin* plugin, double scale);
  bool (*get_size)(const struct clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool (*can_resize)(const struct clap_plugin* plugin);
  bool (*get_resize_hints)(const struct clap_plugin* plugin, clap_gui_resize_hints_t* hints);
  bool (*adjust_size)(const struct clap_plugin* plugin, std::uint32_t* width,
                      std::uint32_t* height);
  bool (*set_size)(const struct clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
  bool (*set_parent)(const struct clap_plugin* plugin, const clap_window_t* window);
  bool (*set_transient)(const struct clap_plugin* plugin, const clap_window_t* window);
  void (*suggest_title)(const struct clap_plugin* plugin, const char* title);
  bool (*show)(const struct clap_plugin* plugin);
  bool (*hide)(const struct clap_plugin* plugin);
} clap_plugin_gui_t;

// In this order: resize_hints_changed, request_resize, request_show, request_hide, closed.
typedef struct clap_host_gui {
  void (*resize_hints_changed)(const struct clap_host* host);
  bool (*request_resize)(const struct clap_host* host, std::uint32_t width, std::uint32_t height);
  bool (*request_show)(const struct clap_host* host);
  bool (*request_hide)(const struct clap_host* host);
  void (*closed)(const struct clap_host* host, bool was_destroyed);
} clap_host_gui_t;

static_assert(sizeof(clap_window_t) == 16);
static_assert(sizeof(clap_gui_resize_hints_t) == 12);
static_assert(sizeof(clap_plugin_gui_t) == 15 * 8);
static_assert(sizeof(clap_host_gui_t) == 5 * 8);

}  // extern "C"
