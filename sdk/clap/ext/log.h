#pragma once
// Messages to the host's log (any thread; the host must not block the audio thread).
#include <cstdint>

extern "C" {

struct clap_host;

inline constexpr char CLAP_EXT_LOG[] = "clap.log";

typedef std::int32_t clap_log_severity;
inline constexpr clap_log_severity CLAP_LOG_DEBUG = 0;
inline constexpr clap_log_severity CLAP_LOG_INFO = 1;
inline constexpr clap_log_severity CLAP_LOG_WARNING = 2;
inline constexpr clap_log_severity CLAP_LOG_ERROR = 3;
inline constexpr clap_log_severity CLAP_LOG_FATAL = 4;
inline constexpr clap_log_severity CLAP_LOG_HOST_MISBEHAVING = 5;
inline constexpr clap_log_severity CLAP_LOG_PLUGIN_MISBEHAVING = 6;

typedef struct clap_host_log {
  void (*log)(const struct clap_host* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;

static_assert(sizeof(clap_host_log_t) == 8);

}  // extern "C"
