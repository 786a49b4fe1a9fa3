// ProcessEngineBlock allocates nothing while everything the band engine does is moving.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "tests/support/alloc_counter.h"

namespace kestin {
namespace {

// Each step derives fresh parameters from its number b, passes them to the engine and processes
// one block. The parameter motion depends on b alone and the noise on a fixed seed, so a failing
// run can be repeated.
TEST(BandRealtime, NoAllocationAcrossSweepsStructureChangesDynamicsAndSolo) {
  ScopedAudioFloatControl floatControl;
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, 48000);
  Params params;
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  const int block = 300;  // not a multiple of the chunk or the sub-block
  std::vector<double> inL(block), inR(block), scL(block), scR(block), outL(block), outR(block);
  const double* in[2] = {inL.data(), inR.data()};
  double* out[2] = {outL.data(), outR.data()};
  const double* sc[2] = {scL.data(), scR.data()};

  const auto step = [&](int b) {
    for (int i = 0; i < block; ++i) {
      inL[i] = u(rng);
      inR[i] = u(rng);
      scL[i] = scR[i] = (b / 40) % 2 ? u(rng) : 0.0;
    }
    for (int k = 0; k < kNumBands; ++k) {
      BandParams& band = params.bands[k];
      // One band in five is off, and the gap moves every 50 steps: band 0 rests for steps 0 to 49,
      // band 4 for 50 to 99.
      band.active = (k + b / 50) % 5 != 0;
      // Climbs 0.07 octave a step from 40 Hz and wraps just below 20480 Hz, so the sweep also
      // contains a nine-octave jump.
      band.frequencyHz = 40.0 * std::pow(2.0, std::fmod(0.07 * b + k * 0.6, 9.0));
      band.gainDb = 12.0 * std::sin(0.05 * b + k);
      band.q = 0.3 + std::fabs(std::cos(0.03 * b + k)) * 5.0;
      // The periods 60, 45 and 70 differ, so type, slope and placement changes meet in shifting
      // combinations.
      if (b % 60 == k) band.type = (band.type + 1) % kNumBandTypes;
      if (b % 45 == k) band.slopeDbPerOct = kSlopeDbPerOct[(b / 45 + k) % kNumSlopeChoices];
      if (b % 70 == k) band.placement = (band.placement + 1) % kNumPlacements;
      band.dynamics = (k + b / 30) % 3 == 0;
      band.thresholdDb = -40.0 + k;
      band.rangeDb = k % 2 ? 8.0 : -8.0;
      band.sidechain = (k + b / 25) % 2 ? kSourceExternal : kSourceBandInput;
    }
    params.gainScalePercent = 100.0 + 50.0 * std::sin(0.01 * b);
    SetEngineParams(*engine, params);
    // At b = 100 this stores 2 * 16 + 14 = 46; at b = 60 to 79 it stores 0.
    engine->soloRequest.store((b / 20) % 4 == 3 ? 0 : ((b / 20) % 3) * 16 + (b / 7) % 16);
    ProcessEngineBlock(*engine, in, out, block, (b / 100) % 2 ? nullptr : sc);
  };

  step(0);  // one-time set-up inside the design functions is not the engine's to count
  // Counting spans the whole lambda, so step must keep reusing the buffers made above.
  test::AllocationScope scope;
  for (int b = 1; b < 1200; ++b) step(b);
  EXPECT_EQ(scope.Take(), 0u);
  for (int i = 0; i < block; ++i) ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i]));
}

}  // namespace
}  // namespace kestin
