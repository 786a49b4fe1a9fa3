#pragma once
// A CLAP output stream for tests that takes at most `perCall` bytes a call (0 or less: that value
// is returned, as a failing stream would), so partial and failing writes can be played.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "sdk/clap/clap.h"

namespace kestin::test {

struct ClapStreamSink {
  std::vector<std::uint8_t> bytes;
  std::int64_t perCall = 0;
  int calls = 0;
  clap_ostream_t stream{this, &Write};

  ClapStreamSink() = default;
  explicit ClapStreamSink(std::int64_t limit) : perCall(limit) {}
  ClapStreamSink(const ClapStreamSink&) = delete;
  ClapStreamSink& operator=(const ClapStreamSink&) = delete;

  static std::int64_t Write(const clap_ostream_t* s, const void* buffer, std::uint64_t size) {
    auto* sink = static_cast<ClapStreamSink*>(s->ctx);
    ++sink->calls;
    if (sink->perCall <= 0) return sink->perCall;
    const auto n = std::min<std::uint64_t>(size, static_cast<std::uint64_t>(sink->perCall));
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    sink->bytes.insert(sink->bytes.end(), p, p + n);
    return static_cast<std::int64_t>(n);
  }
};

}  // namespace kestin::test
