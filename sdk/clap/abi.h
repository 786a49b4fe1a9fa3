#pragma once
// Basic vocabulary of the CLAP C interface (1.2.x): ids, fixed string sizes and the export mark.
// Plain declarations, usable from any thread; nothing here allocates.
#include <cstdint>

#if defined(_WIN32)
#define KESTIN_CLAP_EXPORT __declspec(dllexport)
#else
#define KESTIN_CLAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

typedef std::uint32_t clap_id;
inline constexpr clap_id CLAP_INVALID_ID = 0xFFFFFFFFu;

// Sizes of the fixed character fields, terminator included.
inline constexpr std::uint32_t CLAP_NAME_SIZE = 256;
inline constexpr std::uint32_t CLAP_PATH_SIZE = 1024;

}  // extern "C"
