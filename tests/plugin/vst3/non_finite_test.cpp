// Values from the host that are not finite are never stored, through the controller or the
// audio queues; out-of-range ones are clamped; conversions and texts of them stay finite.
#include <limits>

#include "plugin/params/param_ids.h"
#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

// Two routes are covered: the loop over rows sends values through the controller and the next
// block's queue, and the second loop calls the controller's setter and conversions directly.
TEST(Vst3ModuleValues, NonFiniteIgnoredOutOfRangeClamped) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  std::string error;
  host::ProcessConfig config;
  config.maxBlockFrames = 64;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  IEditController* c = p->Controller();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const ParamID gain = kParamOutputGain;
  const ParamID preset = 65537;
  ASSERT_EQ(c->setParamNormalized(gain, 0.7), kResultOk);
  const struct {
    double sent;
    double expected;
  } rows[] = {{nan, 0.7}, {inf, 0.7}, {-inf, 0.7}, {1.5, 1.0}, {-0.5, 0.0}};
  test::Stereo in = test::Sine(440, 48000, 64);
  for (const auto& r : rows) {
    // Each row starts again from 0.7, because the row before may have left another value: after
    // 1.5 the gain rests at 1.0, and -0.5 must be seen to move it from 0.7 to 0.0.
    ASSERT_TRUE(p->SetParamValue(gain, 0.7, error));
    test::Render(*p, in, 64);
    ASSERT_TRUE(p->SetParamValue(gain, r.sent, error));  // controller, then the next block's queue
    ASSERT_TRUE(p->SetParamValue(preset, r.sent, error));
    test::Stereo out = test::Render(*p, in, 64);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(gain), r.expected) << r.sent;
    for (double x : out.l) ASSERT_TRUE(std::isfinite(x)) << r.sent;
    p->Idle();
  }
  for (double v : {nan, inf, -inf}) {
    EXPECT_NE(c->setParamNormalized(gain, v), kResultOk);
    for (ParamID id : {gain, preset, static_cast<ParamID>(kFirstBandParam + kBandRatio)}) {
      String128 text{};
      EXPECT_EQ(c->getParamStringByValue(id, v, text), kResultOk) << id;
      // The buffer starts zeroed, so a first character other than zero shows that some text was
      // written even for NaN or infinity.
      EXPECT_NE(text[0], 0) << id;
      EXPECT_TRUE(std::isfinite(c->normalizedParamToPlain(id, v))) << id;
      const double n = c->plainParamToNormalized(id, v);
      // NaN fails both comparisons, so this rejects a NaN result as well as one outside 0 to 1.
      EXPECT_TRUE(n >= 0.0 && n <= 1.0) << id << " " << v;
    }
  }
}

}  // namespace
