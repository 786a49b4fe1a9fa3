// The per-block glue: snapshot rebuilds, analyzer capture, side-chain pairs, transport edge.
#include <cmath>
#include <vector>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/plugin/kestin_eq_fixture.h"

namespace kestin::test {
namespace {

// Sets up 48 kHz with a block limit of 512 frames; longer Process calls reach the plug-in in
// pieces.
class ProcessingGlueTest : public KestinEQTest {
 protected:
  void SetUp() override { host.Setup(48000.0, 512); }
  // A failed ASSERT leaves just this helper, so the calling test is marked failed but runs on.
  void SetBand(int band, int offset, double value) {
    ASSERT_TRUE(host.SetParam(BandParamIndex(band, offset), value));
  }
};

TEST_F(ProcessingGlueTest, SnapshotIsRebuiltEverySixtyFourthQuietBlock) {
  KestinEQ& eq = Eq();
  host.Process(32);  // rebuilds (after the reset)
  std::vector<int> rebuilds;
  for (int block = 1; block <= 200; ++block) {
    host.Process(32);
    // A counter of zero after a block means that block rebuilt the snapshot. The warm-up block
    // rebuilt too, so 64 is the first one due, then 128 and 192; the last eight blocks stay quiet.
    if (eq.blocksSinceRebuild == 0) rebuilds.push_back(block);
  }
  EXPECT_EQ(rebuilds, (std::vector<int>{64, 128, 192}));
  // A change notification rebuilds at the next block, and the snapshot is gain-scaled.
  SetBand(2, kBandGain, 10.0);
  host.SetParam(kParamGainScale, 50.0);
  host.Process(32);
  EXPECT_EQ(eq.blocksSinceRebuild, 0);
  // 10 dB at a 50 percent scale reaches the engine as 5 dB, with the factor 0.5 stored beside it.
  EXPECT_EQ(eq.engine.params.bands[2].gainDb, 5.0);
  EXPECT_EQ(eq.engine.params.bands[2].gainScale, 0.5);
  EXPECT_EQ(eq.ReadParams().bands[2].gainDb, 10.0);  // the plug-in's own reading is unscaled
}

TEST_F(ProcessingGlueTest, EditorSnapshotIsUnscaledAndCarriesTheRate) {
  SetBand(5, kBandGain, 12.0);
  host.SetParam(kParamGainScale, 25.0);
  const auto snapshot = Eq().SnapshotParamsForEditor();
  double rate = 0.0;
  const Params p = snapshot(rate);
  EXPECT_EQ(rate, 48000.0);
  EXPECT_EQ(p.bands[5].gainDb, 12.0);
  // The band keeps a factor of 1 because its gain is unscaled; the 25 percent travels separately
  // in gainScalePercent.
  EXPECT_EQ(p.bands[5].gainScale, 1.0);
  EXPECT_EQ(p.gainScalePercent, 25.0);
}

TEST_F(ProcessingGlueTest, SidechainFlagsFollowTheBands) {
  KestinEQ& eq = Eq();
  // Dynamics on, Low Shelf, External, but inactive: assigned, not in use.
  SetBand(0, kBandDynamics, 1.0);
  SetBand(0, kBandType, kTypeLowShelf);
  SetBand(0, kBandSidechain, kSourceExternal);
  host.Process(16);
  EXPECT_EQ(eq.engine.sidechainAssigned, 1);
  EXPECT_EQ(eq.engine.sidechainInUse, 0);
  // Activating the band is the single change between the two checks, so the in-use flag depends on
  // it.
  SetBand(0, kBandActive, 1.0);
  host.Process(16);
  EXPECT_EQ(eq.engine.sidechainInUse, 1);
  // A Notch with the same settings sets neither.
  SetBand(0, kBandType, kTypeNotch);
  host.Process(16);
  EXPECT_EQ(eq.engine.sidechainAssigned, 0);
  EXPECT_EQ(eq.engine.sidechainInUse, 0);
}

// left and right say whether the host connects channels 2 and 3. Left alone decides if a
// side-chain exists; right just adds to the mean, (0.2 + 0.6) / 2 = 0.4.
struct SidechainCase {
  bool left, right;
  double expectedRecord;  // side-chain record with left 0.2 and right 0.6
  uint8_t connected;
};

TEST_F(ProcessingGlueTest, SidechainPairsAndTheirAnalyzerRecords) {
  KestinEQ& eq = Eq();
  // A band listening to the external side-chain, so the engine marks it present.
  SetBand(0, kBandActive, 1.0);
  SetBand(0, kBandDynamics, 1.0);
  SetBand(0, kBandSidechain, kSourceExternal);
  eq.analyzerRing.Open();
  const SidechainCase cases[] = {
      {true, true, (0.2 + 0.6) / 2, 1},  // both channels
      {true, false, 0.2, 1},             // channel 2 feeds both sides
      {false, true, 0.0, 0},             // channel 3 alone is no side-chain
      {false, false, 0.0, 0},
  };
  for (const SidechainCase& c : cases) {
    host.sidechainLeft = c.left;
    host.sidechainRight = c.right;
    host.Fill(2, 0.2, 64);
    host.Fill(3, 0.6);
    const uint64_t before = eq.analyzerRing.writeCount.load();
    host.Process(64);
    EXPECT_EQ(eq.sidechainConnected.load(), c.connected);
    ASSERT_EQ(eq.analyzerRing.writeCount.load(), before + 64);
    // writeCount runs on without wrapping, so the mask turns it into a slot. Frame 10 stands for
    // the block, whose input is constant.
    const AnalyzerFrame& f = eq.analyzerRing.frames[(before + 10) & kAnalyzerRingMask];
    EXPECT_FLOAT_EQ(f.sidechain, static_cast<float>(c.expectedRecord)) << c.left << c.right;
    AnalyzerFrame drained[64];
    eq.analyzerRing.Drain(drained, 64);
  }
}

TEST_F(ProcessingGlueTest, AnalyzerRecordsInputAndOutputMeans) {
  KestinEQ& eq = Eq();
  host.SetParam(kParamOutputGain, -6.0);
  host.Fill(0, 0.5, 128);
  host.Fill(1, 0.25);
  // 40 blocks of 128 are 5120 frames, about 107 ms at 48 kHz. The ring is opened afterwards so
  // that it holds settled frames alone.
  host.ProcessBlocks(40, 128);  // let the output gain settle
  eq.analyzerRing.Open();
  const uint64_t totalBefore = analyzerFramesTotal.load();
  host.Process(128);
  EXPECT_EQ(eq.analyzerRing.writeCount.load() - eq.analyzerRing.readCount.load(), 128u);
  EXPECT_EQ(analyzerFramesTotal.load() - totalBefore, 128u);
  AnalyzerFrame frames[128];
  ASSERT_EQ(eq.analyzerRing.Drain(frames, 128), 128u);
  // Decibels to a linear factor: -6 dB gives about 0.501, so post is near 0.188, while pre is the
  // plain mean (0.5 + 0.25) / 2 taken before the gain.
  const double gain = std::pow(10.0, -6.0 / 20.0);
  for (const AnalyzerFrame& f : frames) {
    EXPECT_FLOAT_EQ(f.pre, 0.375f);
    EXPECT_NEAR(f.post, 0.375 * gain, 1e-6);
    EXPECT_EQ(f.sidechain, 0.0f);
  }
}

TEST_F(ProcessingGlueTest, AnalyzerStopsWhenFullAndCountsOnlyCapturedFrames) {
  KestinEQ& eq = Eq();
  host.Process(100);  // editor closed: nothing captured
  EXPECT_EQ(eq.analyzerRing.writeCount.load(), 0u);
  eq.analyzerRing.Open();
  // The total is compared as a difference, so frames counted earlier don't matter.
  const uint64_t totalBefore = analyzerFramesTotal.load();
  const int32_t blocksBefore = eq.blockCounter.load();
  host.Process(0);  // an empty block captures nothing but counts
  EXPECT_EQ(eq.blockCounter.load(), blocksBefore + 1);
  EXPECT_EQ(eq.analyzerRing.writeCount.load(), 0u);
  for (int i = 0; i < 128; ++i) host.Process(500);  // 64,000 frames
  EXPECT_EQ(eq.analyzerRing.writeCount.load(), 64000u);
  // 65536 - 64000 leaves room for 1536 of the 2000 frames.
  host.Process(2000);  // only the free room is taken
  EXPECT_EQ(eq.analyzerRing.writeCount.load(), 65536u);
  host.Process(500);  // full: nothing more
  EXPECT_EQ(eq.analyzerRing.writeCount.load(), 65536u);
  EXPECT_EQ(analyzerFramesTotal.load() - totalBefore, 65536u);
  std::vector<AnalyzerFrame> sink(1000);
  eq.analyzerRing.Drain(sink.data(), 1000);
  // Draining 1000 records frees 1000 slots, so 1000 of these 1500 frames fit: 65536 + 1000 =
  // 66536.
  host.Process(1500);
  EXPECT_EQ(eq.analyzerRing.writeCount.load(), 66536u);
  EXPECT_EQ(analyzerFramesTotal.load() - totalBefore, 66536u);
  // Closing stops capture; reopening skips what was left.
  eq.analyzerRing.Close();
  host.Process(100);
  EXPECT_EQ(eq.analyzerRing.writeCount.load(), 66536u);
  eq.analyzerRing.Open();
  // Open moves the read position up to the write position, so the 65536 unread records are dropped
  // rather than delivered late.
  EXPECT_EQ(eq.analyzerRing.readCount.load(), 66536u);
}

TEST_F(ProcessingGlueTest, AnalyzerRecordsStayInOrderAcrossTheRingsEnd) {
  KestinEQ& eq = Eq();
  eq.analyzerRing.Open();
  host.Reserve(500);
  std::vector<AnalyzerFrame> drained(500);
  uint64_t frame = 0;
  for (int block = 0; block < 300; ++block) {  // 150,000 frames: the ring wraps twice
    for (int i = 0; i < 500; ++i) {
      // Multiples of 1/1024 below 1 are exact in a float, and the mean of two equal channels
      // changes nothing, so the check below can demand equality.
      const double v = static_cast<double>((frame + i) % 1000) / 1024.0;
      host.in[0][i] = v;
      host.in[1][i] = v;
    }
    host.Process(500);
    // Emptying the ring after each block keeps it from filling, which would drop frames and break
    // the sequence.
    ASSERT_EQ(eq.analyzerRing.Drain(drained.data(), 500), 500u);
    for (int i = 0; i < 500; ++i)
      ASSERT_EQ(drained[i].pre, static_cast<float>(((frame + i) % 1000) / 1024.0))
          << "frame " << frame + i;
    frame += 500;
  }
}

TEST_F(ProcessingGlueTest, TransportStartClearsTheBandPeakMetersOnce) {
  KestinEQ& eq = Eq();
  // A dynamic band keeps its peak meter between blocks.
  SetBand(4, kBandActive, 1.0);
  SetBand(4, kBandDynamics, 1.0);
  host.Fill(0, 0.5, 256);
  host.Fill(1, 0.5);
  host.ProcessBlocks(4, 256);
  auto& peak = eq.engine.bandGainPeakDb[4];
  // -99 is a marker: processing leaves it alone, while clearing gives a higher value.
  peak.store(-99.0f);
  host.Process(256);
  EXPECT_EQ(peak.load(), -99.0f);  // stopped: kept
  host.playing = true;
  host.Process(256);
  EXPECT_GT(peak.load(), -99.0f);  // the start of play cleared it
  peak.store(-99.0f);
  host.Process(256);
  EXPECT_EQ(peak.load(), -99.0f);  // still playing: not cleared again
  host.playing = false;
  host.Process(256);
  // The trigger is the change from stopped to playing, so a second start has to clear the meter
  // again.
  host.playing = true;
  host.Process(256);
  EXPECT_GT(peak.load(), -99.0f);
}

TEST_F(ProcessingGlueTest, InPlaceHostBuffersGiveTheSameOutputAndRecords) {
  KestinEQ& eq = Eq();
  SetBand(3, kBandActive, 1.0);
  SetBand(3, kBandGain, -8.0);
  std::vector<double> x(300);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.4 * std::cos(0.07 * static_cast<double>(i));
  eq.analyzerRing.Open();
  host.Reserve(300);
  host.in[0] = x;
  host.in[1] = x;
  host.Process(300);
  const std::vector<double> separate = host.out[0];
  std::vector<AnalyzerFrame> first(300), second(300);
  ASSERT_EQ(eq.analyzerRing.Drain(first.data(), 300), 300u);
  // Clears the filter state left by the first run; without it the two outputs would start from
  // different histories.
  host.Reset();
  std::vector<double> left = x, right = x;
  const double* in[4] = {left.data(), right.data(), host.in[2].data(), host.in[3].data()};
  // The output pointers equal the input pointers, so the analyzer has to take its input mean
  // before the block overwrites the samples.
  double* out[2] = {left.data(), right.data()};
  eq.ProcessBuffers(in, 4, out, 2, 300);
  ASSERT_EQ(eq.analyzerRing.Drain(second.data(), 300), 300u);
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(left[i], separate[i]) << i;
    EXPECT_EQ(second[i].pre, first[i].pre) << i;
    EXPECT_EQ(second[i].post, first[i].post) << i;
  }
}

TEST_F(ProcessingGlueTest, ThirtyTwoAndSixtyFourBitHostsAgree) {
  SetBand(7, kBandActive, 1.0);
  SetBand(7, kBandGain, 9.0);
  std::vector<double> x(700);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5 * std::sin(0.05 * static_cast<double>(i));
  host.Reserve(700);
  host.in[0] = x;
  host.in[1] = x;
  host.Process(700);
  const std::vector<double> out64 = host.out[0];
  host.Reset();
  host.Process32(700);  // split into 512 + 188 as well
  // The 32-bit path rounds samples to float, so the outputs agree closely but need not match bit
  // for bit.
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(host.out[0][i], out64[i], 1e-6) << i;
}

}  // namespace
}  // namespace kestin::test
