#pragma once
// The interface version a module or host was written against; both sides compare majors only.
#include <cstdint>

#include "sdk/clap/abi.h"

extern "C" {

typedef struct clap_version {
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t revision;
} clap_version_t;

static_assert(sizeof(clap_version_t) == 12);

}  // extern "C"

// The revision these declarations follow.
inline constexpr clap_version_t kClapVersion = {1, 2, 10};

// Major 0 was the draft series; every 1.x side can talk to every other.
constexpr bool ClapVersionIsCompatible(const clap_version_t& v) {
  return v.major >= 1;
}
