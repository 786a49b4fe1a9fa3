#pragma once
// Two channels of samples at a whole-number rate: what the render tool reads, renders and
// writes. Plain value type (any thread, allocates when it grows).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestin::tools {

struct StereoAudio {
  std::vector<double> left, right;  // same length
  uint32_t sampleRate = 48000;      // Hz
  size_t Frames() const { return left.size(); }
};

}  // namespace kestin::tools
