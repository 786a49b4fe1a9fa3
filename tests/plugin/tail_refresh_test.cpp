// The tail length is recomputed only when a field that decides it changes.
#include <cstring>
#include <limits>

#include "dsp/tail_length.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/plugin/kestin_eq_fixture.h"

namespace kestin::test {
namespace {

// Compares the tail length the plug-in reports with ComputeTailSamples and checks which parameter
// changes make it compute again. SetUp leaves band 1 active with a Q of 20 and then runs an idle
// tick. The field tests change a parameter, call RefreshTailLength and compare eq.tailParams with
// a copy taken beforehand. The last test calls SameTailParams directly, on parameters that hold a
// NaN.
class TailRefreshTest : public KestinEQTest {
 protected:
  void SetUp() override {
    host.Setup(48000.0, 256);
    host.SetParam(BandParamIndex(1, kBandActive), 1.0);
    host.SetParam(BandParamIndex(1, kBandQ), 20.0);
    host.TickIdle();
  }
};

TEST_F(TailRefreshTest, ReportsTheComputedTail) {
  KestinEQ& eq = Eq();
  const int32_t expected = ComputeTailSamples(eq.ReadParams(), 48000.0);
  EXPECT_GT(expected, 0);
  EXPECT_EQ(eq.GetTailSize(), expected);
  EXPECT_EQ(host.host.tails.back(), expected);
}

struct TailField {
  int offset;  // band parameter offset, or -1 for a global index in value
  int global;
  double value;
  bool recomputes;
};

TEST_F(TailRefreshTest, OnlyTheDecidingFieldsRecompute) {
  KestinEQ& eq = Eq();
  const TailField fields[] = {
      {kBandThreshold, -1, -40.0, false}, {kBandRatio, -1, 4.0, false},
      {kBandAttack, -1, 50.0, false},     {kBandRelease, -1, 900.0, false},
      {kBandPlacement, -1, 3.0, false},   {kBandSidechain, -1, 1.0, false},
      {-1, kParamWet, 50.0, false},       {-1, kParamOutputGain, 5.0, false},
      {-1, kParamBypass, 1.0, false},     {-1, kParamAutoGain, 1.0, false},
      {kBandFrequency, -1, 70.0, true},   {kBandGain, -1, 3.0, true},
      {kBandQ, -1, 10.0, true},           {kBandType, -1, 1.0, true},
      {kBandSlope, -1, 4.0, true},        {kBandDynamics, -1, 1.0, true},
      {kBandRange, -1, -12.0, true},      {-1, kParamGainScale, 150.0, true},
      {-1, kParamPhaseMode, 1.0, true},   {kBandActive, -1, 0.0, true},
  };
  // Changes add up from row to row on the same instance, so the row that switches band 1 off has
  // to stay last: after it, the band's other fields would no longer decide the tail.
  for (const TailField& f : fields) {
    const int index = f.offset >= 0 ? BandParamIndex(1, f.offset) : f.global;
    const Params before = eq.tailParams;
    host.SetParam(index, f.value);
    eq.RefreshTailLength();
    // SameTailParams alone would miss a refresh that stored new parameters although the changed
    // field is one it ignores; the byte comparison catches that case.
    const bool recomputed = !KestinEQ::SameTailParams(before, eq.tailParams) ||
                            std::memcmp(&before, &eq.tailParams, sizeof(Params)) != 0;
    EXPECT_EQ(recomputed, f.recomputes) << "index " << index;
  }
  // A field of an inactive band never decides the tail.
  const Params before = eq.tailParams;
  host.SetParam(BandParamIndex(9, kBandFrequency), 5000.0);
  eq.RefreshTailLength();
  EXPECT_EQ(std::memcmp(&before, &eq.tailParams, sizeof(Params)), 0);
}

TEST(SameTailParams, NaNNeverCompareEqual) {
  Params a;
  a.bands[0].active = 1;
  Params b = a;
  EXPECT_TRUE(KestinEQ::SameTailParams(a, b));
  a.bands[0].q = std::numeric_limits<double>::quiet_NaN();
  b.bands[0].q = a.bands[0].q;
  // Both sides hold the same NaN, but a NaN is unequal even to itself, so this fails if the
  // comparison goes by bytes instead of by value.
  EXPECT_FALSE(KestinEQ::SameTailParams(a, b));
  b = a;
  b.bands[0].active = 0;
  EXPECT_FALSE(KestinEQ::SameTailParams(a, b));
}

}  // namespace
}  // namespace kestin::test
