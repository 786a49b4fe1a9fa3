// Band design cost in ns per call. BM_DesignBaselineBiquad32 (one biquad over 32 samples) is
// the yardstick the design figures are read against; a moving band is redesigned once per 32
// samples, a budget of 666.7 us at 48 kHz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "dsp/design/band_design.h"
#include "dsp/design/cut_filters.h"
#include "dsp/design/design_selection.h"
#include "dsp/design/filter_design.h"
#include "tests/support/band_factory.h"

namespace {

using kestin::BandParams;
using kestin::FilterDesign;

constexpr double kFs = 48000.0;

using kestin::test::Band;

void BM_DesignBaselineBiquad32(benchmark::State& state) {
  const kestin::BiquadCoefficients c{1.02, -1.9, 0.91, -1.89, 0.92};
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, in = 1.0;
  for (auto _ : state) {
    for (int i = 0; i < 32; ++i) {
      const double y = c.b0 * in + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
      x2 = x1, x1 = in, y2 = y1, y1 = y;
      in = -in;
    }
    benchmark::DoNotOptimize(y1);
  }
}
BENCHMARK(BM_DesignBaselineBiquad32);

// DesignBandFilter per type (Bell, shelves and Tilt at their steepest, cuts at 48 dB/oct).
void BM_DesignBandFilter(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  BandParams band = Band(type, 1000.0, 6.0, 1.0,
                         type == kestin::kTypeLowCut || type == kestin::kTypeHighCut ? 48 : 24);
  FilterDesign d;
  int i = 0;
  for (auto _ : state) {
    band.frequencyHz = 1000.0 + (i++ & 63);  // a moving band: never the same design twice
    kestin::DesignBandFilter(d, band, kFs);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DesignBandFilter)->DenseRange(0, 7);

// ChooseBandDesign for a settled band (per-section check and comparison with the fitted one).
void BM_ChooseSettled(benchmark::State& state) {
  const BandParams band = Band(static_cast<int>(state.range(0)), 1000.0, 6.0, 1.0, 12);
  FilterDesign d;
  for (auto _ : state) {
    kestin::ChooseBandDesign(d, band, kFs, nullptr, true);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_ChooseSettled)->Arg(kestin::kTypeBell)->Arg(kestin::kTypeLowShelf);

// A band whose frequency glides: a fresh design every call.
void BM_ChooseMoving(benchmark::State& state) {
  BandParams band = Band(static_cast<int>(state.range(0)), 1000.0, 6.0, 1.0, 12);
  FilterDesign d;
  int i = 0;
  for (auto _ : state) {
    band.frequencyHz = 1000.0 * std::exp2((i++ & 255) / 256.0);
    kestin::ChooseBandDesign(d, band, kFs, nullptr, false);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_ChooseMoving)->Arg(kestin::kTypeBell)->Arg(kestin::kTypeLowShelf);

// A dynamic band through its gain-step cache: gains within cached steps (hit) and gains that
// land on steps not held (miss: two step fits and a pair check).
void BM_ChooseDynamic(benchmark::State& state) {
  const bool miss = state.range(1) != 0;
  BandParams band = Band(static_cast<int>(state.range(0)), 1000.0, 6.0, 1.0, 12);
  auto cache = std::make_unique<kestin::GainStepDesignCache>();
  FilterDesign d;
  kestin::ChooseBandDesign(d, band, kFs, cache.get(), false);
  int i = 0;
  for (auto _ : state) {
    ++i;
    // Hit: wander within 4 dB. Miss: jump 17.25 dB each call, beyond the 16 dB the cache holds.
    band.gainDb = miss ? -30.0 + std::fmod(i * 17.25, 60.0) : 6.0 + 2.0 * std::sin(i * 0.37);
    kestin::ChooseBandDesign(d, band, kFs, cache.get(), false);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_ChooseDynamic)
    ->Args({kestin::kTypeBell, 0})
    ->Args({kestin::kTypeBell, 1})
    ->Args({kestin::kTypeLowShelf, 0})
    ->Args({kestin::kTypeLowShelf, 1});

// What the engine asks for a dynamic band: the gain-step cache with the settled flag (per-section
// design, accuracy check, cached fitted design and the settled comparison), gains within cached
// steps, at a low and a high centre frequency.
void BM_ChooseDynamicSettled(benchmark::State& state) {
  BandParams band = Band(kestin::kTypeBell, static_cast<double>(state.range(0)), 6.0, 1.0, 12);
  auto cache = std::make_unique<kestin::GainStepDesignCache>();
  FilterDesign d;
  kestin::ChooseBandDesign(d, band, kFs, cache.get(), true);
  int i = 0;
  for (auto _ : state) {
    ++i;
    band.gainDb = 6.0 + 2.0 * std::sin(i * 0.37);
    kestin::ChooseBandDesign(d, band, kFs, cache.get(), true);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_ChooseDynamicSettled)->Arg(200)->Arg(5000);

// The matched Bell section while only its gain moves (a dynamic band), centre f (Hz), with the
// band's grid memo (memo 1) or without (memo 0).
void BM_MatchBellGainMoving(benchmark::State& state) {
  const double f = static_cast<double>(state.range(0));
  const bool useMemo = state.range(1) != 0;
  kestin::BellGridMemo memo;
  double gain = -6.0;
  for (auto _ : state) {
    gain = gain > 6.0 ? -6.0 : gain + 0.37;
    benchmark::DoNotOptimize(
        kestin::MatchBellSection(f, gain, 1.0, kFs, useMemo ? &memo : nullptr));
  }
}
BENCHMARK(BM_MatchBellGainMoving)->ArgsProduct({{200, 5000}, {0, 1}})->ArgNames({"f", "memo"});

// The matched Bell section while its centre glides (a sweeping band: the grid is rebuilt every
// call, gain and Q stay) from f to 2 f (Hz), with the band's memo.
void BM_MatchBellCentreMoving(benchmark::State& state) {
  const double f = static_cast<double>(state.range(0));
  kestin::BellGridMemo memo;
  int i = 0;
  for (auto _ : state) {
    const double centre = f * std::exp2((i++ & 255) / 256.0);
    benchmark::DoNotOptimize(kestin::MatchBellSection(centre, 6.0, 1.0, kFs, &memo));
  }
}
BENCHMARK(BM_MatchBellCentreMoving)->Arg(200)->Arg(5000);

}  // namespace
