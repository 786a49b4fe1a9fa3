#pragma once
// One block of audio handed to a plug-in's process call (audio thread). Either data32 or data64 of
// a buffer is set, as the host chose; constant_mask bit n marks channel n as constant.
#include <cstddef>
#include <cstdint>

#include "sdk/clap/events.h"

extern "C" {

typedef struct clap_audio_buffer {
  float** data32;
  double** data64;
  std::uint32_t channel_count;
  std::uint32_t latency;
  std::uint64_t constant_mask;
} clap_audio_buffer_t;

static_assert(sizeof(clap_audio_buffer_t) == 32);
static_assert(offsetof(clap_audio_buffer_t, data64) == 8);
static_assert(offsetof(clap_audio_buffer_t, channel_count) == 16);
static_assert(offsetof(clap_audio_buffer_t, latency) == 20);
static_assert(offsetof(clap_audio_buffer_t, constant_mask) == 24);

typedef struct clap_process {
  std::int64_t steady_time;  // -1 when the host has none
  std::uint32_t frames_count;
  const clap_event_transport_t* transport;  // null when there is no transport
  const clap_audio_buffer_t* audio_inputs;
  clap_audio_buffer_t* audio_outputs;
  std::uint32_t audio_inputs_count;
  std::uint32_t audio_outputs_count;
  const clap_input_events_t* in_events;
  const clap_output_events_t* out_events;
} clap_process_t;

static_assert(sizeof(clap_process_t) == 64);
static_assert(offsetof(clap_process_t, frames_count) == 8);
static_assert(offsetof(clap_process_t, transport) == 16);
static_assert(offsetof(clap_process_t, audio_inputs) == 24);
static_assert(offsetof(clap_process_t, audio_outputs) == 32);
static_assert(offsetof(clap_process_t, audio_inputs_count) == 40);
static_assert(offsetof(clap_process_t, audio_outputs_count) == 44);
static_assert(offsetof(clap_process_t, in_events) == 48);
static_assert(offsetof(clap_process_t, out_events) == 56);

typedef std::int32_t clap_process_status;
inline constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
inline constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
inline constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

}  // extern "C"
