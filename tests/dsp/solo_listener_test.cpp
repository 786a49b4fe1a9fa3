/*
 * Drives a whole DspEngine with seeded noise and checks what its solo listener puts out for a
 * given request number. Listening owns the engine, the parameters and the buffers: a test edits
 * the parameters, calls Run once and then reads the output. Run hands the parameters over, stores
 * the request and renders the input block by block, so parameter edits made after it have no
 * effect. Several checks skip the first 256 frames, one block, to leave the listener time to fade
 * in.
 */
#include "dsp/solo_listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "dsp/design/response.h"
#include "dsp/engine.h"
#include "dsp/filter_kernels.h"
#include "dsp/float_control.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

std::vector<double> Noise(size_t n, unsigned seed) {
  return kestin::test::UniformNoise(static_cast<std::size_t>(n), seed, 0.5);
}

struct Listening {
  std::unique_ptr<DspEngine> engine = std::make_unique<DspEngine>();
  Params params;
  std::vector<double> inL = Noise(9600, 1), inR = Noise(9600, 2);
  std::vector<double> outL = std::vector<double>(9600), outR = std::vector<double>(9600);
  std::vector<double> weights;  // chunk weight ring after each block

  Listening() {
    PrepareEngine(*engine, 48000);
    for (int b = 0; b < kNumBands; ++b) {
      params.bands[b].active = 1;
      params.bands[b].gainDb = b % 2 ? 4.0 : -3.0;
    }
  }
  // Runs the whole input; the request changes to `second` at frame `at`.
  void Run(int32_t first, int32_t second = -2, size_t at = 0) {
    ScopedAudioFloatControl floatControl;
    SetEngineParams(*engine, params);
    engine->soloRequest.store(first);
    for (size_t p = 0; p < inL.size(); p += 256) {
      // The change is looked for at block starts only, so `at` has to be a multiple of 256: 2048
      // is the start of the ninth block. A second of -2 means no change.
      if (second != -2 && p == at) engine->soloRequest.store(second);
      const double* in[2] = {inL.data() + p, inR.data() + p};
      double* out[2] = {outL.data() + p, outR.data() + p};
      // 9600 frames make 37 full blocks and a last one of 128.
      const int n = static_cast<int>(std::min<size_t>(256, inL.size() - p));
      ProcessEngineBlock(*engine, in, out, n, nullptr);
      for (int i = 0; i < n; ++i) weights.push_back(engine->soloListener.chunkRings[2][i]);
    }
  }
};

// Request(1, 8) is 24 and Request(2, 6) is 38. The band has to stay in 0..15, or it spills into
// the mode.
constexpr int32_t Request(int mode, int band) {
  return mode * 16 + band;
}

TEST(SoloListener, DeltaOfAZeroDecibelBandIsSilent) {
  Listening l;
  l.params.bands[6].gainDb = 0.0;
  l.Run(Request(2, 6));
  for (size_t i = 256; i < l.outL.size(); ++i) {
    ASSERT_EQ(l.outL[i], 0.0) << i;
    ASSERT_EQ(l.outR[i], 0.0) << i;
  }
}

TEST(SoloListener, DeltaOfAMidBandIsTheSameOnBothChannels) {
  Listening l;
  l.params.bands[3].placement = kPlaceMid;
  l.params.bands[3].gainDb = 9.0;
  l.Run(Request(2, 3));
  // Two silent channels would also match, so the energy shows that there is a difference signal at
  // all.
  double energy = 0.0;
  for (size_t i = 256; i < l.outL.size(); ++i) {
    ASSERT_NEAR(l.outL[i], l.outR[i], 1e-15) << i;
    energy += l.outL[i] * l.outL[i];
  }
  EXPECT_GT(energy, 1.0);
}

// Solo plays the band's input through its region filter: compare with that filter run on the
// signal as it reaches the band (the bands before it in the chain are static).
TEST(SoloListener, SoloIsTheBandRegionOfTheBandInput) {
  Listening l;
  // With band 8 alone active, its input is the engine's input, so the reference filter can run
  // straight on inL and inR.
  for (BandParams& b : l.params.bands) b.active = 0;
  l.params.bands[8].active = 1;
  l.params.bands[8].frequencyHz = 1000;
  l.params.bands[8].gainDb = 6;
  l.Run(Request(1, 8));
  const SvfDerived region = DeriveSvf(DesignBandRegionFilter(kTypeBell, 1000, 1.0, 48000));
  double state[2][2] = {};
  for (size_t i = 0; i < l.inL.size(); ++i) {
    // The reference filters run from frame 0, so their state builds up over the same samples as
    // the engine's.
    const double wantL = SvfSample(region, state[0], l.inL[i]);
    const double wantR = SvfSample(region, state[1], l.inR[i]);
    if (i < 2400) continue;  // the listener's crossfade and the filters' start-up
    ASSERT_NEAR(l.outL[i], wantL, 1e-9) << i;
    ASSERT_NEAR(l.outR[i], wantR, 1e-9) << i;
  }
}

TEST(SoloListener, SoloOfALeftBandLeavesTheRightChannelSilent) {
  Listening l;
  l.params.bands[2].placement = kPlaceLeft;
  l.Run(Request(1, 2));
  double left = 0.0;
  for (size_t i = 256; i < l.outL.size(); ++i) {
    ASSERT_EQ(l.outR[i], 0.0) << i;
    left += std::fabs(l.outL[i]);
  }
  EXPECT_GT(left, 1.0);
}

TEST(SoloListener, SwitchingBandsCrossfadesWithFullWeight) {
  Listening l;
  l.Run(Request(1, 2), Request(1, 5), 2048);
  // The range spans the switch at 2048, so the two slots' weights have to add up to 1 during the
  // crossfade too.
  for (size_t i = 256; i < l.weights.size(); ++i) ASSERT_NEAR(l.weights[i], 1.0, 1e-12) << i;
  EXPECT_EQ(l.engine->soloListener.listenSlots[l.engine->soloListener.currentSlot].band, 5);
}

TEST(SoloListener, SwitchingOffFadesBackToTheMix) {
  Listening l;
  l.Run(Request(2, 4), 0, 2048);
  EXPECT_TRUE(IsSoloListenerIdle(l.engine->soloListener));
  // Reference: the same engine input with no solo ever.
  Listening plain;
  plain.Run(0);
  for (size_t i = 2048 + 256 + 129; i < l.outL.size(); ++i) ASSERT_EQ(l.outL[i], plain.outL[i]);
  EXPECT_GE(l.engine->soloIdleFrames, kSoloDelayLength);
}

// Requests naming no mode 0..2 or band 0..15 are off, whatever the value.
TEST(SoloListener, MalformedRequestsAreOff) {
  Listening plain;
  plain.Run(0);
  // 48 and 63 are 3 * 16 and 3 * 16 + 15, the two ends of mode 3.
  for (int32_t request : {-1, -17, 48, 63, INT_MAX, INT_MIN}) {
    Listening l;
    l.Run(request);
    EXPECT_EQ(l.outL, plain.outL) << request;
    EXPECT_EQ(l.outR, plain.outR) << request;
  }
}

TEST(SoloListener, BypassFadesTheListenerOut) {
  Listening l;
  l.params.bypass = 1;
  l.Run(Request(1, 3));
  EXPECT_TRUE(IsSoloListenerIdle(l.engine->soloListener));
}

}  // namespace
}  // namespace kestin
