// A settled band that starts to move changes form (direct form to SVF); the output must carry
// on without a step, whatever the section orders. (Shelves and Tilt keep one design whether
// moving or settled; a Bell may change design with the move, so it is not compared here.)
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/engine.h"

namespace kestin {
namespace {

TEST(BandFormSwitch, MovingASettledBandIsContinuous) {
  const struct {
    int type, slope;
    double f, gain;
  } cases[] = {
      {kTypeLowShelf, 6, 100, 18},    {kTypeLowShelf, 6, 1000, -18}, {kTypeHighShelf, 6, 5000, 18},
      {kTypeTilt, 6, 1000, 12},       {kTypeTilt, 12, 1000, 12},     {kTypeLowShelf, 18, 300, 9},
      {kTypeHighShelf, 24, 3000, -9},
  };
  const double fs = 48000.0;
  const int frames = 256 * 188;
  std::vector<double> x(frames);
  for (int i = 0; i < frames; ++i) x[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 60.0 * i / fs);
  for (const auto& c : cases) {
    Params params;
    BandParams& band = params.bands[5];
    band.active = 1;
    band.type = c.type;
    band.slopeDbPerOct = c.slope;
    band.frequencyHz = c.f;
    band.gainDb = c.gain;
    std::unique_ptr<DspEngine> moved = std::make_unique<DspEngine>(),
                               still = std::make_unique<DspEngine>();
    for (DspEngine* e : {moved.get(), still.get()}) {
      PrepareEngine(*e, fs);
      SetEngineParams(*e, params);
    }
    std::vector<double> a(frames), b(frames), scratch(frames);
    double peak = 0.0, worst = 0.0;
    for (int p = 0; p < frames; p += 256) {
      if (p == 24064) {  // long settled by now: nudge the frequency just enough to move
        Params nudged = params;
        nudged.bands[5].frequencyHz *= 1.0 + 1e-9;
        SetEngineParams(*moved, nudged);
      }
      const double* in[2] = {x.data() + p, x.data() + p};
      double* outA[2] = {a.data() + p, scratch.data() + p};
      double* outB[2] = {b.data() + p, scratch.data() + p};
      ProcessEngineBlock(*moved, in, outA, 256, nullptr);
      ProcessEngineBlock(*still, in, outB, 256, nullptr);
    }
    for (int i = 24064; i < frames; ++i) {
      peak = std::max(peak, std::fabs(b[i]));
      worst = std::max(worst, std::fabs(a[i] - b[i]));
    }
    EXPECT_LT(worst, 1e-6 * peak) << "type " << c.type << " slope " << c.slope << " at " << c.f;
  }
}

}  // namespace
}  // namespace kestin
