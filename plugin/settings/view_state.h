#pragma once
// The editor settings block the plug-in object owns and hands to the editor: the graph's warp and
// dB range, four display flags and the analyzer settings word. Every field but settingsFolder is
// an atomic that writers replace whole by exchange and readers load whole, so the editor and the
// state restore may meet on different threads; the processing never reads it.
// Any thread for the atomics, without allocating; settingsFolder is set once at construction.
#include <atomic>
#include <bit>
#include <cstdint>
#include <string>

#include "plugin/settings/analyzer_settings.h"

namespace kestin {

inline constexpr double kDefaultFrequencyWarp = 0.0;
inline constexpr double kDefaultDbRange = 12.0;

// The analyzer settings as the one 64-bit word they are stored and exchanged as.
inline uint64_t AnalyzerWord(const AnalyzerSettings& settings) {
  return std::bit_cast<uint64_t>(settings);
}
inline AnalyzerSettings AnalyzerFromWord(uint64_t word) {
  return std::bit_cast<AnalyzerSettings>(word);
}

struct ViewState {
  std::string settingsFolder;  // UTF-8; folder of display.txt and analyzer.txt; empty disables
  std::atomic<double> frequencyWarp{kDefaultFrequencyWarp};  // -1..1
  std::atomic<double> dbRange{kDefaultDbRange};              // 6..30 dB
  std::atomic<bool> notes{false};                            // node frequencies snap to notes
  std::atomic<bool> showAllRanges{false};  // the graph fills every band's dynamic range
  std::atomic<bool> panelTop{false};       // the band panel prefers the top
  std::atomic<bool> panelMini{false};      // the band panel's compact one-row layout
  std::atomic<uint64_t> analyzer{AnalyzerWord(AnalyzerSettings{})};

  AnalyzerSettings GetAnalyzer() const { return AnalyzerFromWord(analyzer.load()); }
  void SetAnalyzer(const AnalyzerSettings& settings) { analyzer.exchange(AnalyzerWord(settings)); }
};

}  // namespace kestin
