// Tail length against the closed-form decay of the prototypes' slowest poles.
#include "dsp/tail_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/band_factory.h"

namespace kestin {
namespace {

using test::Band;

// 90 dB decay of a pole pair s^2 + (1/Q) s + 1 at f (complex for Q > 0.5): rate pi f / Q.
int32_t BellTail(double f, double q, double fs, int extra = 0) {
  const double t = std::log(std::pow(10.0, 4.5)) / (std::numbers::pi * f / q);
  return static_cast<int32_t>(std::ceil(std::min(t + extra / fs, 5.0) * fs));
}

struct TailCase {
  const char* name;
  BandParams band;
  int32_t phaseMode;
  double fs;
  int32_t expected;
};

TEST(TailLength, ClosedFormCases) {
  BandParams none;
  const TailCase cases[] = {
      {"no active band", none, kZeroLatency, 48000, 0},
      {"no active band, Natural Phase", none, kNaturalPhase, 48000, 0},
      {"bell 0 dB keeps its poles", Band(kTypeBell, 1000, 0, 1), kZeroLatency, 48000,
       BellTail(1000, 1, 48000)},
      {"low cut 20 Hz 96 dB/oct", Band(kTypeLowCut, 20, 0, 0.7, 96), kZeroLatency, 48000, 40380},
      {"bell Q 40 at 15 Hz: the 5 s limit", Band(kTypeBell, 15, 0, 40), kZeroLatency, 48000,
       240000},
      {"5 s limit in Natural Phase", Band(kTypeBell, 15, 0, 40), kNaturalPhase, 48000, 240000},
      {"Natural Phase at 96 kHz adds 129", Band(kTypeBell, 1000, 0, 1), kNaturalPhase, 96000,
       BellTail(1000, 1, 96000, 129)},
      {"Natural Phase at 44.1 kHz adds 65", Band(kTypeBell, 2000, 0, 2), kNaturalPhase, 44100,
       BellTail(2000, 2, 44100, 65)},
      {"a band above Nyquist counts at Nyquist", Band(kTypeBell, 30000, 0, 1), kZeroLatency, 48000,
       BellTail(24000, 1, 48000)},
  };
  for (const TailCase& c : cases) {
    Params p;
    p.phaseMode = c.phaseMode;
    p.bands[6] = c.band;
    EXPECT_EQ(ComputeTailSamples(p, c.fs), c.expected) << c.name;
  }
  EXPECT_DOUBLE_EQ(kTailDecayNepers, 10.361632918473205);
}

// The far end of a dynamic range counts as a static band there; Gain Scale scales both.
TEST(TailLength, DynamicRangeAndGainScale) {
  Params dynamic;
  dynamic.bands[0] = Band(kTypeBell, 200, 0, 1);
  dynamic.bands[0].dynamics = 1;
  dynamic.bands[0].rangeDb = -30.0;
  Params deepCut;
  deepCut.bands[0] = Band(kTypeBell, 200, -30, 1);
  Params flat;
  flat.bands[0] = Band(kTypeBell, 200, 0, 1);
  const int32_t cut = ComputeTailSamples(deepCut, 48000);
  EXPECT_EQ(ComputeTailSamples(dynamic, 48000), std::max(cut, ComputeTailSamples(flat, 48000)));
  Params scaled;
  scaled.gainScalePercent = 50.0;
  scaled.bands[0] = Band(kTypeBell, 200, -60, 1);
  EXPECT_EQ(ComputeTailSamples(scaled, 48000), cut);
  // A Notch has no dynamics: its range plays no part.
  Params notch;
  notch.bands[0] = Band(kTypeNotch, 200, 0, 4);
  const int32_t plain = ComputeTailSamples(notch, 48000);
  notch.bands[0].dynamics = 1;
  notch.bands[0].rangeDb = -30.0;
  EXPECT_EQ(ComputeTailSamples(notch, 48000), plain);
}

}  // namespace
}  // namespace kestin
