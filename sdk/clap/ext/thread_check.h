#pragma once
// The host tells which of its threads the caller is on (any thread).
extern "C" {

struct clap_host;

inline constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef struct clap_host_thread_check {
  bool (*is_main_thread)(const struct clap_host* host);
  bool (*is_audio_thread)(const struct clap_host* host);
} clap_host_thread_check_t;

static_assert(sizeof(clap_host_thread_check_t) == 16);

}  // extern "C"
