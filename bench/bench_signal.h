#pragma once
// Program-like material for benchmarks: a few partials with a slow envelope, the same every run.
#include <cmath>
#include <numbers>
#include <vector>

namespace kestin::bench {

inline std::vector<double> ProgramSignal(int frames, double fs) {
  std::vector<double> x(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = i / fs;
    const double env = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 3.0 * t);
    x[static_cast<size_t>(i)] = 0.25 * env *
                                (std::sin(2.0 * std::numbers::pi * 110.0 * t) +
                                 0.5 * std::sin(2.0 * std::numbers::pi * 1250.0 * t) +
                                 0.25 * std::sin(2.0 * std::numbers::pi * 7300.0 * t));
  }
  return x;
}

}  // namespace kestin::bench
