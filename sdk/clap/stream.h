#pragma once
// Byte streams for state. Both return the bytes moved (1..size), 0 at the end of an input stream,
// or a negative value on error; a host may move fewer bytes than asked.
#include <cstdint>

extern "C" {

typedef struct clap_istream {
  void* ctx;
  std::int64_t (*read)(const struct clap_istream* stream, void* buffer, std::uint64_t size);
} clap_istream_t;

typedef struct clap_ostream {
  void* ctx;
  std::int64_t (*write)(const struct clap_ostream* stream, const void* buffer, std::uint64_t size);
} clap_ostream_t;

static_assert(sizeof(clap_istream_t) == 16);
static_assert(sizeof(clap_ostream_t) == 16);

}  // extern "C"
