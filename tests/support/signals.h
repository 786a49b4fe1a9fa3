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

// Pink noise: white noise in [-1, 1) from std::mt19937 through a sum of three one-pole
// low-passes; one sample per Next().
class PinkNoise {
 public:
  explicit PinkNoise(unsigned seed) : rng_(seed) {}
  double Next() {
    const double w = white_(rng_);
    b0_ = 0.99765 * b0_ + w * 0.0990460;
    b1_ = 0.96300 * b1_ + w * 0.2965164;
    b2_ = 0.57000 * b2_ + w * 1.0526913;
    return 0.05 * (b0_ + b1_ + b2_ + w * 0.1848);
  }

 private:
  std::mt19937 rng_;
  std::uniform_real_distribution<double> white_{-1.0, 1.0};
  double b0_ = 0, b1_ = 0, b2_ = 0;
};

}  // namespace kestin::test
