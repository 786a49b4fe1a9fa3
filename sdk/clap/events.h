#pragma once
// Timed events of a process call and of a parameter flush. Lists are read and filled on the thread
// that runs process (or flush); the events stay owned by the list.
#include <cstddef>
#include <cstdint>

#include "sdk/clap/abi.h"

extern "C" {

typedef struct clap_event_header {
  std::uint32_t size;  // whole event in bytes, header included
  std::uint32_t time;  // frame offset within the block
  std::uint16_t space_id;
  std::uint16_t type;
  std::uint32_t flags;
} clap_event_header_t;

static_assert(sizeof(clap_event_header_t) == 16);
static_assert(offsetof(clap_event_header_t, time) == 4);
static_assert(offsetof(clap_event_header_t, space_id) == 8);
static_assert(offsetof(clap_event_header_t, type) == 10);
static_assert(offsetof(clap_event_header_t, flags) == 12);

inline constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// Header flags.
inline constexpr std::uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
inline constexpr std::uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

// Core event types (only those this code reads or writes; the others are skipped by size).
inline constexpr std::uint16_t CLAP_EVENT_PARAM_VALUE = 5;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_MOD = 6;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
inline constexpr std::uint16_t CLAP_EVENT_TRANSPORT = 9;

typedef struct clap_event_param_value {
  clap_event_header_t header;
  clap_id param_id;
  void* cookie;
  std::int32_t note_id;  // -1: any
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  double value;
} clap_event_param_value_t;

static_assert(sizeof(clap_event_param_value_t) == 56);
static_assert(offsetof(clap_event_param_value_t, param_id) == 16);
static_assert(offsetof(clap_event_param_value_t, cookie) == 24);
static_assert(offsetof(clap_event_param_value_t, note_id) == 32);
static_assert(offsetof(clap_event_param_value_t, port_index) == 36);
static_assert(offsetof(clap_event_param_value_t, channel) == 38);
static_assert(offsetof(clap_event_param_value_t, key) == 40);
static_assert(offsetof(clap_event_param_value_t, value) == 48);

typedef struct clap_event_param_gesture {
  clap_event_header_t header;
  clap_id param_id;
} clap_event_param_gesture_t;

static_assert(sizeof(clap_event_param_gesture_t) == 20);
static_assert(offsetof(clap_event_param_gesture_t, param_id) == 16);

// Transport flags.
inline constexpr std::uint32_t CLAP_TRANSPORT_HAS_TEMPO = 1u << 0;
inline constexpr std::uint32_t CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1;
inline constexpr std::uint32_t CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2;
inline constexpr std::uint32_t CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3;
inline constexpr std::uint32_t CLAP_TRANSPORT_IS_PLAYING = 1u << 4;

typedef std::int64_t clap_beattime;  // fixed point, 2^31 per beat
typedef std::int64_t clap_sectime;   // fixed point, 2^31 per second

typedef struct clap_event_transport {
  clap_event_header_t header;
  std::uint32_t flags;
  clap_beattime song_pos_beats;
  clap_sectime song_pos_seconds;
  double tempo;
  double tempo_inc;
  clap_beattime loop_start_beats;
  clap_beattime loop_end_beats;
  clap_sectime loop_start_seconds;
  clap_sectime loop_end_seconds;
  clap_beattime bar_start;
  std::int32_t bar_number;
  std::uint16_t tsig_num;
  std::uint16_t tsig_denom;
} clap_event_transport_t;

static_assert(sizeof(clap_event_transport_t) == 104);
static_assert(offsetof(clap_event_transport_t, flags) == 16);
static_assert(offsetof(clap_event_transport_t, song_pos_beats) == 24);
static_assert(offsetof(clap_event_transport_t, tempo) == 40);
static_assert(offsetof(clap_event_transport_t, bar_start) == 88);
static_assert(offsetof(clap_event_transport_t, bar_number) == 96);
static_assert(offsetof(clap_event_transport_t, tsig_denom) == 102);

// Events in time order; the plug-in reads them.
typedef struct clap_input_events {
  void* ctx;
  std::uint32_t (*size)(const struct clap_input_events* list);
  const clap_event_header_t* (*get)(const struct clap_input_events* list, std::uint32_t index);
} clap_input_events_t;

// The plug-in pushes events in time order; the list copies them. False: the event was not taken.
typedef struct clap_output_events {
  void* ctx;
  bool (*try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

static_assert(sizeof(clap_input_events_t) == 24);
static_assert(offsetof(clap_input_events_t, get) == 16);
static_assert(sizeof(clap_output_events_t) == 16);
static_assert(offsetof(clap_output_events_t, try_push) == 8);

}  // extern "C"
