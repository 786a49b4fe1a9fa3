/*
 * Checks a signal's name and computes its samples in double precision. ParseSignalKind stores the
 * kind as plain text and GenerateSignal picks its formula by comparing that text, so a new name
 * has to be added to both; a kind that matches no branch gives silence of the requested length.
 * The noise generator starts from the same seed on each call, which is what makes runs repeatable.
 */
#include "tools/render/signals.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace kestin::tools {

bool ParseSignalKind(const std::string& text, SignalDescription& signal, std::string& error) {
  if (text.rfind("sine:", 0) == 0) {
    try {
      size_t used = 0;
      signal.frequencyHz = std::stod(text.substr(5), &used);
      // stod stops at the first character it cannot use, so the length check turns away "1000x";
      // it also accepts "inf" and "nan", hence isfinite. The throw joins stod's own exceptions, so
      // all failures share one message.
      if (used != text.size() - 5 || !std::isfinite(signal.frequencyHz) ||
          !(signal.frequencyHz > 0))
        throw 0;
    } catch (...) {
      error = "sine needs a finite frequency above 0, as in sine:1000";
      return false;
    }
    signal.kind = "sine";
    return true;
  }
  if (text == "sweep" || text == "white" || text == "pink" || text == "impulse") {
    signal.kind = text;
    return true;
  }
  error = "unknown signal '" + text + "' (sine:HZ, sweep, white, pink, impulse)";
  return false;
}

namespace {
// xorshift64*: small, fast and the same everywhere.
struct Noise {
  // Must not start at zero: the shifts and XORs would keep it there and each output would be -1.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  double Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const uint64_t r = state * 0x2545F4914F6CDD1Dull;
    // The top 53 bits fit a double exactly; times 2 / 2^53, minus 1, they range from -1 to just
    // below 1.
    return static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
};
}  // namespace

std::vector<double> GenerateSignal(const SignalDescription& signal) {
  const auto n = static_cast<size_t>(std::llround(signal.seconds * signal.sampleRate));
  std::vector<double> x(n, 0.0);
  // Decibels to a linear factor: -20 dBFS gives 0.1.
  const double amp = std::pow(10.0, signal.levelDbfs / 20.0);
  const double fs = signal.sampleRate;
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  Noise noise;
  if (signal.kind == "sine") {
    for (size_t i = 0; i < n; ++i) x[i] = amp * std::sin(kTwoPi * signal.frequencyHz * i / fs);
  } else if (signal.kind == "sweep") {
    // Exponential sweep from 20 Hz to min(20 kHz, 0.45 fs).
    const double f0 = 20.0, f1 = std::min(20000.0, 0.45 * fs);
    const double t = std::max(signal.seconds, 1e-3), k = std::log(f1 / f0);
    for (size_t i = 0; i < n; ++i) {
      const double ti = i / fs;
      // The phase is the integral of a frequency that rises as f0 x exp(ti x k / t), so at ti = t
      // the frequency has reached f0 x exp(k) = f1.
      x[i] = amp * std::sin(kTwoPi * f0 * t / k * (std::exp(ti * k / t) - 1.0));
    }
  } else if (signal.kind == "white") {
    for (size_t i = 0; i < n; ++i) x[i] = amp * noise.Next();
  } else if (signal.kind == "pink") {
    // Paul Kellett's economy pink filter over white noise.
    double b0 = 0, b1 = 0, b2 = 0;
    for (size_t i = 0; i < n; ++i) {
      const double w = noise.Next();
      b0 = 0.99765 * b0 + w * 0.0990460;
      b1 = 0.96300 * b1 + w * 0.2965164;
      b2 = 0.57000 * b2 + w * 1.0526913;
      x[i] = amp * 0.25 * (b0 + b1 + b2 + w * 0.1848);
    }
  } else if (signal.kind == "impulse") {
    if (n > 0) x[0] = amp;
  }
  return x;
}

}  // namespace kestin::tools
