// The plug-in's own export beside the CLAP entry.
#include <cstdint>

#include "plugin/analyzer_ring.h"
#include "sdk/clap/abi.h"

extern "C" KESTIN_CLAP_EXPORT std::uint64_t KestinAnalyzerFrames() {
  // One load; audio threads add to the counter atomically.
  return kestin::analyzerFramesTotal.load(std::memory_order_relaxed);
}
