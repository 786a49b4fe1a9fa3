#pragma once
// Shared pieces of the analyzer tests: a purely logarithmic frequency axis (15 Hz to 30 kHz,
// the graph's axis at warp 0), a producer that writes the ring as the audio thread's glue does,
// and a stepped clock driving analyzer runs.
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "plugin/analyzer_ring.h"
#include "ui/analyzer/analyzer.h"

namespace kestin::ui::test {

inline double LogAxis(float left, float width, float x, double /*warp*/) {
  const float p = std::clamp((x - left) / width, 0.0f, 1.0f);
  return 15.0 * std::pow(2000.0, static_cast<double>(p));
}
// The column whose frequency is nearest hz on that axis.
inline int ColumnOf(double hz, float width) {
  return static_cast<int>(std::lround(std::log(hz / 15.0) / std::log(2000.0) * width));
}

// Writes frames as the glue does: records first, then the write count with a release store;
// never more than the ring's free room.
inline uint64_t Produce(AnalyzerRing& ring, const std::function<AnalyzerFrame(uint64_t)>& frame,
                        uint64_t count) {
  const uint64_t written = ring.writeCount.load(std::memory_order_relaxed);
  const uint64_t pending = written - ring.readCount.load(std::memory_order_acquire);
  const uint64_t m = std::min<uint64_t>(count, kAnalyzerRingSize - pending);
  for (uint64_t i = 0; i < m; ++i)
    ring.frames[(written + i) & kAnalyzerRingMask] = frame(written + i);
  ring.writeCount.store(written + m, std::memory_order_release);
  return m;
}

inline double Sine(double hz, double rate, uint64_t n, double amplitude = 1.0) {
  return amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate);
}

// One analyzer over its own ring at a rate, on a 1000 x 300 graph at (10, 20), stepped 25 ms a
// run; the signal function gives each frame by its stream index.
struct AnalyzerRig {
  explicit AnalyzerRig(double sampleRate) : rate(sampleRate) {
    ring.Open();
    settings.tilt = 0;  // levels as measured; the tilt tests set their own
  }

  bool Run(int runs, const std::function<AnalyzerFrame(uint64_t)>* signal, int framesPerRun = -1) {
    bool changed = false;
    const int frames = framesPerRun >= 0 ? framesPerRun : static_cast<int>(rate * 0.025);
    for (int r = 0; r < runs; ++r) {
      if (signal != nullptr) Produce(ring, *signal, static_cast<uint64_t>(frames));
      nowNs += 25'000'000;
      changed =
          analyzer.UpdateAnalyzer(nowNs, rect, 0.0, rate, sidechainVisible, settings) || changed;
    }
    return changed;
  }
  // The level in dB at a column, as the analyzer computes it for drawing.
  float LevelAt(int channel, int column, bool peak = false) {
    std::vector<float> levels;
    SpectrumAnalyzer::ComputeLevels(analyzer.channels[channel], analyzer.binRanges, settings, peak,
                                    levels);
    return levels[static_cast<std::size_t>(column)];
  }

  double rate;
  AnalyzerRing ring;
  SpectrumAnalyzer analyzer{&ring, &LogAxis};
  AnalyzerRect rect{10.0f, 20.0f, 1000.0f, 300.0f};
  AnalyzerSettings settings{};
  bool sidechainVisible = true;
  int64_t nowNs = 1'000'000'000;
};

}  // namespace kestin::ui::test
