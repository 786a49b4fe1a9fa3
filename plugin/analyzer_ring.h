#pragma once
// The analyzer capture ring between the audio thread (the only writer of records and of
// writeCount) and the editor's analyzer (the only writer of readCount): 65,536 records of
// {input, output, side-chain} per frame, each the mean of two channels. Counts are published
// with release stores after the records and loaded with acquire; no record is overwritten
// before it is consumed. Also the process-wide count of captured frames.
// Open allocates (UI thread, first opening only); Close and Drain are UI thread, allocation-free;
// the producer side lives in the per-block glue (audio thread).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestin {

inline constexpr uint32_t kAnalyzerRingSize = 65536;
inline constexpr uint32_t kAnalyzerRingMask = kAnalyzerRingSize - 1;

struct AnalyzerFrame {
  float pre = 0.0f;        // (main in left + right) / 2
  float post = 0.0f;       // (out left + right) / 2
  float sidechain = 0.0f;  // (side-chain left + right) / 2 while one is in use, else 0
};

struct AnalyzerRing {
  std::vector<AnalyzerFrame> frames;    // kAnalyzerRingSize once opened; never shrunk
  std::atomic<uint64_t> writeCount{0};  // audio thread: release store after the records
  std::atomic<uint64_t> readCount{0};   // editor: release store after consuming
  std::atomic<bool> active{false};      // capture on (editor open); set after frames exist

  // The editor opens: records on first use, readCount moved to writeCount, capture on.
  void Open();
  // The editor closes: capture off (the records stay for the next opening).
  void Close();
  // Copies up to maxFrames pending records into out and consumes them; returns the count.
  size_t Drain(AnalyzerFrame* out, size_t maxFrames);
};

// Frames captured into the rings of every instance in this module (atomic add by the glue;
// read by the module's frame-count export).
extern std::atomic<uint64_t> analyzerFramesTotal;

}  // namespace kestin
