// The combined curve the graph draws for a set of bands against the response of the real VST3
// module: an impulse rendered through the hosting library after the parameters have settled,
// transformed with FFTW (zero-padded, magnitudes interpolated between bins). Zero Latency is
// compared with the digital curves, Natural Phase with the analog ones, at every grid column
// below 0.9 of Nyquist where the response is above -30 dB.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dsp/params.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tools/hosting/hosted_plugin.h"
#include "ui/graph/response_curves.h"

namespace kestin::ui {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kSettleFrames = 96000;     // 2 s: every smoothed parameter has snapped
constexpr int kImpulseFrames = 1 << 17;  // 2.7 s of response
constexpr int kFftSize = 1 << 19;        // zero-padded: bins 0.09 Hz apart
constexpr double kImpulse = 0.125;       // well below any ceiling with +6 dB of boost
constexpr double kToleranceDb = 0.1;
constexpr double kFloorDb = -30.0;

struct BandSetting {
  int32_t type;
  double hz, db, q;
  int32_t slopeChoice;
};

const BandSetting kBands[] = {
    {kTypeLowCut, 30.0, 0.0, 0.707, 1},    {kTypeLowShelf, 120.0, -4.0, 0.8, 1},
    {kTypeBell, 1000.0, 6.0, 1.0, 1},      {kTypeBell, 3500.0, -3.0, 3.0, 1},
    {kTypeHighShelf, 6000.0, 3.0, 0.7, 1}, {kTypeBandPass, 9000.0, 0.0, 0.5, 1},
    {kTypeHighCut, 15000.0, 0.0, 0.707, 3}};

void SetParam(host::HostedPlugin& plugin, int index, double value) {
  std::string error;
  const double normalized = NormalizedFromValue(ParamDefs()[index], value);
  ASSERT_TRUE(plugin.SetParamValue(static_cast<uint32_t>(index), normalized, error)) << error;
}

Params BandsAsParams(int32_t phaseMode) {
  Params p;
  p.phaseMode = phaseMode;
  int b = 0;
  for (const BandSetting& s : kBands) {
    BandParams& band = p.bands[b++];
    band.active = 1;
    band.type = s.type;
    band.frequencyHz = s.hz;
    band.gainDb = s.db;
    band.q = s.q;
    band.slopeDbPerOct = kSlopeDbPerOct[s.slopeChoice];
  }
  return p;
}

// The left output's impulse response of the module with the bands and the phase mode.
std::vector<double> MeasureImpulse(int32_t phaseMode) {
  const std::string tmp = std::string(KESTIN_TEST_TMP) + "/presets";
  setenv("KESTIN_PRESET_DIR", tmp.c_str(), 1);
  std::string error;
  std::unique_ptr<host::HostedPlugin> plugin = host::OpenVst3(KESTIN_TEST_VST3_BUNDLE, error);
  EXPECT_TRUE(plugin) << error;
  if (!plugin) return {};
  SetParam(*plugin, kParamPhaseMode, phaseMode);
  int b = 0;
  for (const BandSetting& s : kBands) {
    SetParam(*plugin, BandParamIndex(b, kBandActive), 1.0);
    SetParam(*plugin, BandParamIndex(b, kBandType), s.type);
    SetParam(*plugin, BandParamIndex(b, kBandFrequency), s.hz);
    SetParam(*plugin, BandParamIndex(b, kBandGain), s.db);
    SetParam(*plugin, BandParamIndex(b, kBandQ), s.q);
    SetParam(*plugin, BandParamIndex(b, kBandSlope), s.slopeChoice);
    ++b;
  }
  host::ProcessConfig config;
  config.sampleRate = kRate;
  config.maxBlockFrames = kBlock;
  EXPECT_TRUE(plugin->Activate(config, error)) << error;
  double* none[2] = {nullptr, nullptr};
  const double* noIn[2] = {nullptr, nullptr};
  EXPECT_TRUE(plugin->Process(noIn, nullptr, none, 0, error)) << error;  // flush the values
  // A new activation adopts the phase mode at once.
  plugin->Deactivate();
  EXPECT_TRUE(plugin->Activate(config, error)) << error;

  std::vector<double> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  std::vector<double> response;
  response.reserve(kImpulseFrames);
  const int total = kSettleFrames + kImpulseFrames;
  for (int pos = 0; pos < total; pos += kBlock) {
    std::fill(inL.begin(), inL.end(), 0.0);
    if (pos == kSettleFrames) inL[0] = kImpulse;
    inR = inL;
    const double* in[2] = {inL.data(), inR.data()};
    double* out[2] = {outL.data(), outR.data()};
    EXPECT_TRUE(plugin->Process(in, nullptr, out, kBlock, error)) << error;
    if (pos >= kSettleFrames)
      for (int i = 0; i < kBlock; ++i) response.push_back(outL[i] / kImpulse);
    if (pos % (kBlock * 75) == 0) plugin->Idle();
  }
  plugin->Deactivate();
  return response;
}

// |H| at each frequency from a zero-padded FFT of the impulse response.
std::vector<double> MagnitudesAt(const std::vector<double>& h, const std::vector<double>& hz) {
  std::vector<double> in(kFftSize, 0.0);
  std::copy(h.begin(), h.end(), in.begin());
  std::vector<fftw_complex> out(kFftSize / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(kFftSize, in.data(), out.data(), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> mags;
  for (const double f : hz) {
    const double bin = f * kFftSize / kRate;
    const int k = static_cast<int>(std::floor(bin));
    const double t = bin - k;
    const double m0 = std::hypot(out[k][0], out[k][1]);
    const double m1 = std::hypot(out[k + 1][0], out[k + 1][1]);
    mags.push_back(m0 + (m1 - m0) * t);
  }
  return mags;
}

class GraphAgainstModule : public ::testing::TestWithParam<int32_t> {};

TEST_P(GraphAgainstModule, CombinedCurveMatchesTheMeasuredResponse) {
  const int32_t mode = GetParam();
  CurveCache cache;
  CurveInputs inputs;
  inputs.params = ApplyGainScale(BandsAsParams(mode));
  inputs.sampleRate = kRate;
  inputs.left = 0.0f;
  inputs.width = 1186.0f;
  inputs.analog = mode == kNaturalPhase;
  UpdateCurveInputs(cache, inputs);
  RebuildCurves(cache);
  ASSERT_FALSE(cache.totalDb.empty());

  const std::vector<double> h = MeasureImpulse(mode);
  ASSERT_EQ(static_cast<int>(h.size()), kImpulseFrames);
  const std::vector<double> measured = MagnitudesAt(h, cache.frequencies);
  int compared = 0;
  double worst = 0.0, worstHz = 0.0;
  for (std::size_t i = 0; i < cache.frequencies.size(); ++i) {
    const double f = cache.frequencies[i];
    if (f >= 0.9 * 0.5 * kRate || cache.totalDb[i] < kFloorDb) continue;
    const double db = 20.0 * std::log10(measured[i]);
    const double err = std::fabs(db - cache.totalDb[i]);
    if (err > worst) {
      worst = err;
      worstHz = f;
    }
    ++compared;
  }
  EXPECT_GT(compared, 700);
  RecordProperty("worst_db", std::to_string(worst));
  std::printf("worst %.4f dB at %.1f Hz over %d columns\n", worst, worstHz, compared);
  EXPECT_LE(worst, kToleranceDb) << "worst at " << worstHz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(PhaseModes, GraphAgainstModule,
                         ::testing::Values(kZeroLatency, kNaturalPhase));

}  // namespace
}  // namespace kestin::ui
