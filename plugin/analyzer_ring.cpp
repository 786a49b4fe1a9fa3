/*
 * Switches capture on and off and hands pending records to the editor, using running counts that
 * are masked into ring positions.
 */
#include "plugin/analyzer_ring.h"

#include <algorithm>

namespace kestin {

std::atomic<uint64_t> analyzerFramesTotal{0};

void AnalyzerRing::Open() {
  if (frames.size() != kAnalyzerRingSize) frames.assign(kAnalyzerRingSize, AnalyzerFrame{});
  // Skips records left from an earlier opening.
  readCount.store(writeCount.load(std::memory_order_acquire), std::memory_order_release);
  active.store(true, std::memory_order_release);
}

void AnalyzerRing::Close() {
  active.store(false, std::memory_order_release);
}

size_t AnalyzerRing::Drain(AnalyzerFrame* out, size_t maxFrames) {
  if (frames.size() != kAnalyzerRingSize) return 0;
  const uint64_t written = writeCount.load(std::memory_order_acquire);
  const uint64_t read = readCount.load(std::memory_order_relaxed);
  // With written 65540 and read 65530, ten records are copied, from positions 65530 to 65535 and
  // then 0 to 3.
  const size_t count = static_cast<size_t>(std::min<uint64_t>(written - read, maxFrames));
  for (size_t i = 0; i < count; ++i) out[i] = frames[(read + i) & kAnalyzerRingMask];
  readCount.store(read + count, std::memory_order_release);
  return count;
}

}  // namespace kestin
