// The plug-in's own ParamAccess: values and mappings of its parameter objects, and edits that
// reach the host as gestures and the change counter.
#include <vector>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/plugin/kestin_eq_fixture.h"

namespace kestin::test {
namespace {

using Event = RecordingHost::Event;

TEST_F(KestinEQTest, DelegateAccessMapsThroughTheParameterObjects) {
  ui::DelegateAccess& access = Eq().paramAccess;
  const int freq = BandParamIndex(0, kBandFrequency);
  const int gain = BandParamIndex(0, kBandGain);
  const int slope = BandParamIndex(0, kBandSlope);
  // Values beyond the range map to its end: 40000 lies above the maximum of 30000 and gives 1.
  EXPECT_EQ(access.ToNormalized(freq, 40000.0), 1.0);
  EXPECT_EQ(access.ToNormalized(gain, -30.0), 0.0);
  EXPECT_EQ(access.Constrain(slope, 2.4), 2.0);
  EXPECT_EQ(access.GetDefault(kParamWet), 100.0);
  EXPECT_NEAR(access.FromNormalized(freq, 0.5), 670.82, 0.01);
  host.SetParam(gain, 4.0);
  EXPECT_EQ(access.GetValue(gain), 4.0);
}

TEST_F(KestinEQTest, GesturesThroughTheDelegateReachTheHostInOrder) {
  KestinEQ& eq = Eq();
  const int a = BandParamIndex(2, kBandGain);
  const int b = BandParamIndex(2, kBandFrequency);
  const int before = eq.paramChangeCounter.load();
  // Two values applied as one group: both gestures begin before the first value is sent, and
  // neither ends until both values are in. Within each phase the parameters keep the order of the
  // list.
  eq.presetSlots.gestures.ApplyValues(
      {{static_cast<uint32_t>(a), 6.0}, {static_cast<uint32_t>(b), 1000.0}});
  // A reference to the host's own record, not a copy, so the size check at the end also catches
  // edits made after this point.
  const std::vector<RecordingHost::Edit>& edits = host.host.edits;
  ASSERT_EQ(edits.size(), 6u);
  const Event order[6] = {Event::kBegin,   Event::kBegin, Event::kPerform,
                          Event::kPerform, Event::kEnd,   Event::kEnd};
  const int indices[6] = {a, b, a, b, a, b};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(edits[i].event, order[i]) << i;
    EXPECT_EQ(edits[i].index, indices[i]) << i;
  }
  // Gain runs from -30 to 30, so 6 dB lies at (6 + 30) / 60 = 0.6.
  EXPECT_NEAR(edits[2].normalized, 0.6, 1e-12);
  EXPECT_NEAR(host.Value(a), 6.0, 1e-12);
  // The value travels to the host as a normalized position and back through the exponential
  // mapping, so it may differ in the last bits.
  EXPECT_NEAR(host.Value(b), 1000.0, 1e-9);
  EXPECT_EQ(eq.paramChangeCounter.load(), before + 2);
  // The live values themselves change nothing; Bypass never goes this way.
  std::vector<double> live(kNumParams);
  for (int i = 0; i < kNumParams; ++i) live[i] = host.Value(i);
  EXPECT_FALSE(eq.presetSlots.gestures.ApplyChangedValues(live));
  // Bypass is now the one difference from the live values, and it still produces no edit.
  live[kParamBypass] = 1.0;
  EXPECT_FALSE(eq.presetSlots.gestures.ApplyChangedValues(live));
  EXPECT_EQ(edits.size(), 6u);
}

}  // namespace
}  // namespace kestin::test
