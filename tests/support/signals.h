#pragma once
// Test signals shared by the suites and benchmarks: reproducible noise and levels.
// Any thread; allocates the returned vectors.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace kestin::test {

// Uniform noise in [-amplitude, amplitude) from a 32-bit linear congruential generator: the same
// samples on every platform and standard library.
inline std::vector<double> LcgNoise(std::size_t frames, std::uint32_t seed, double amplitude) {
  std::vector<double> x(frames);
  for (double& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * (2.0 * amplitude);
  }
  return x;
}

// Uniform noise in [-level, level) from std::mt19937.
inline std::vector<double> UniformNoise(std::size_t frames, unsigned seed, double level) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-level, level);
  std::vector<double> x(frames);
  for (double& v : x) v = u(rng);
  return x;
}

// Root mean square of x from index `from` on.
inline double Rms(const std::vector<double>& x, std::size_t from = 0) {
  double sum = 0.0;
  for (std::size_t i = from; i < x.size(); ++i) sum += x[i] * x[i];
  return x.size() > from ? std::sqrt(sum / static_cast<double>(x.size() - from)) : 0.0;
}

}  // namespace kestin::test
