/*
 * Checks the order of begin ('b'), set ('s') and end ('e') calls that ui::ParamGestures sends, by
 * comparing them with the log of a recording access object. Values go in as plain units and come
 * out as normalized positions, so the expected sets are built with the access object's own
 * ToNormalized. The tests cover one-shot edits, the choice of changed values, and gestures held
 * open across calls. Destruction is covered too, because a begin without its end would leave the
 * host with an open gesture.
 */
#include "plugin/params/param_gestures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "plugin/params/param_ids.h"
#include "tests/plugin/recording_param_access.h"

namespace kestin {
namespace {

using Call = test::RecordingParamAccess::Call;

constexpr int kSlope0 = BandParamIndex(0, kBandSlope);
constexpr int kFrequency0 = BandParamIndex(0, kBandFrequency);
constexpr int kGain0 = BandParamIndex(0, kBandGain);

// Snapshot by parameter index. Laying a case's changes over it leaves the other entries equal to
// the live state, so they give no reason to send.
std::vector<double> LiveValues(const test::RecordingParamAccess& access) {
  std::vector<double> values(kNumParams);
  for (int i = 0; i < kNumParams; ++i) values[static_cast<size_t>(i)] = access.GetValue(i);
  return values;
}

TEST(ParamGestures, ApplyValuesOpensSetsThenCloses) {
  test::RecordingParamAccess access;
  ui::ParamGestures gestures{&access, {}};
  gestures.ApplyValues({{kFrequency0, 1000.0}, {kGain0, -6.0}});
  // Both begins come before the first set and both ends after the last one, so the two edits
  // overlap. Begin and end entries carry position 0.0.
  const std::vector<Call> expected = {
      {'b', kFrequency0, 0.0},
      {'b', kGain0, 0.0},
      {'s', kFrequency0, access.ToNormalized(kFrequency0, 1000.0)},
      {'s', kGain0, access.ToNormalized(kGain0, -6.0)},
      {'e', kFrequency0, 0.0},
      {'e', kGain0, 0.0},
  };
  EXPECT_EQ(access.Calls(), expected);
  // The set carried a normalized position, so reading back in plain units may show rounding; hence
  // a tolerance instead of equality.
  EXPECT_NEAR(access.GetValue(kFrequency0), 1000.0, 1e-9);
  EXPECT_NEAR(access.GetValue(kGain0), -6.0, 1e-12);

  access.ClearCalls();
  gestures.ApplyValues({});
  EXPECT_TRUE(access.Calls().empty());
}

TEST(ParamGestures, ApplyChangedValuesSelects) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<ParamValue> changes;  // on top of the live values
    std::vector<int32_t> sent;        // indices sent, in order
  };
  // A slope of 1.4 constrains to the choice already live, so nothing goes out; 2.4 lands on
  // another choice and does. The last case lists Gain Scale before Output Gain, yet expects Output
  // Gain first: the changes are written into a vector by index, which loses the list order.
  const Case cases[] = {
      {"live values", {}, {}},
      {"only Bypass", {{kParamBypass, 1.0}}, {}},
      {"slope that constrains to the live choice", {{kSlope0, 1.4}}, {}},
      {"slope that constrains to another choice", {{kSlope0, 2.4}}, {kSlope0}},
      {"NaN always differs", {{kGain0, nan}}, {kGain0}},
      {"index order, Bypass skipped",
       {{kParamGainScale, 50.0}, {kParamBypass, 1.0}, {kParamOutputGain, 3.0}},
       {kParamOutputGain, kParamGainScale}},
  };
  for (const Case& c : cases) {
    // New objects per case, since values sent by one case would become the live values of the
    // next.
    test::RecordingParamAccess access;
    ui::ParamGestures gestures{&access, {}};
    std::vector<double> values = LiveValues(access);
    for (const ParamValue& change : c.changes) values[change.index] = change.value;
    EXPECT_EQ(gestures.ApplyChangedValues(values), !c.sent.empty()) << c.what;
    std::vector<Call> expected;
    for (const int32_t index : c.sent) expected.push_back({'b', index, 0.0});
    // The unconstrained value is what goes to ApplyValues.
    for (const int32_t index : c.sent)
      expected.push_back({'s', index, access.ToNormalized(index, values[index])});
    for (const int32_t index : c.sent) expected.push_back({'e', index, 0.0});
    const std::vector<Call> calls = access.Calls();
    // Must stop here on a mismatch: the loop below indexes expected with the size of calls.
    ASSERT_EQ(calls.size(), expected.size()) << c.what;
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].what, expected[i].what) << c.what;
      EXPECT_EQ(calls[i].index, expected[i].index) << c.what;
      // Positions compared as bits would fail for a NaN; equal or both NaN.
      EXPECT_TRUE(
          calls[i].position == expected[i].position ||
          (calls[i].position != calls[i].position && expected[i].position != expected[i].position))
          << c.what;
    }
  }
}

TEST(ParamGestures, HeldGestures) {
  test::RecordingParamAccess access;
  ui::ParamGestures gestures{&access, {}};
  gestures.BeginEdits({kFrequency0, kGain0});
  EXPECT_EQ(gestures.openEdits, (std::vector<int32_t>{kFrequency0, kGain0}));
  // A new set first closes the old one: every begin the host saw gets its end.
  gestures.BeginEdits({kSlope0});
  gestures.EndEdits();
  EXPECT_TRUE(gestures.openEdits.empty());
  gestures.EndEdits();  // nothing open: nothing sent
  const std::vector<Call> expected = {{'b', kFrequency0, 0.0}, {'b', kGain0, 0.0},
                                      {'e', kFrequency0, 0.0}, {'e', kGain0, 0.0},
                                      {'b', kSlope0, 0.0},     {'e', kSlope0, 0.0}};
  EXPECT_EQ(access.Calls(), expected);
}

TEST(ParamGestures, DestroyedWithOpenGesturesEndsThem) {
  test::RecordingParamAccess access;
  {
    // The inner scope destroys gestures while access is still alive. The destructor sends its ends
    // through that pointer, so access has to outlive it.
    ui::ParamGestures gestures{&access, {}};
    gestures.BeginEdits({kGain0, kSlope0});
  }
  // Ends follow the order of opening, not the reverse.
  const std::vector<Call> expected = {
      {'b', kGain0, 0.0}, {'b', kSlope0, 0.0}, {'e', kGain0, 0.0}, {'e', kSlope0, 0.0}};
  EXPECT_EQ(access.Calls(), expected);
}

}  // namespace
}  // namespace kestin
