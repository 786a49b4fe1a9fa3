// The UI thread changes parameters, saves and loads state, drains the analyzer and ticks the
// idle timer while the audio thread processes and now and then resets, as a host that restarts
// for latency changes does (run under ThreadSanitizer in its preset).
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "plugin/listen_message.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/plugin/kestin_eq_fixture.h"
#include "tests/support/bounded_wait.h"

namespace kestin::test {
namespace {

TEST_F(KestinEQTest, UiThreadAndAudioThreadTogether) {
  KestinEQ& eq = Eq();
  host.Setup(48000.0, 256);
  host.Reserve(256);
  for (int c = 0; c < 4; ++c)
    for (size_t i = 0; i < 256; ++i)
      host.in[c][i] = 0.25 * std::sin(0.02 * static_cast<double>(i) * (c + 1));
  host.sidechainLeft = true;
  host.sidechainRight = true;
  for (int b = 0; b < 4; ++b) {
    host.SetParam(BandParamIndex(b, kBandActive), 1.0);
    host.SetParam(BandParamIndex(b, kBandDynamics), 1.0);
  }
  host.SetParam(BandParamIndex(0, kBandSidechain), kSourceExternal);
  eq.analyzerRing.Open();
  host.host.restartHost = true;

  constexpr int kBlocks = 600;
  // The audio thread keeps pace with the UI thread (one round of UI work every few blocks), so
  // that the two overlap however the threads are scheduled.
  constexpr int kBlocksPerRound = 6;
  std::atomic<bool> audioDone{false}, paced{true};
  std::atomic<int> uiRounds{0};
  std::thread audio([&] {
    for (int block = 0; block < kBlocks; ++block) {
      if (block % kBlocksPerRound == 0 && paced.load() &&
          !WaitUntil([&] { return uiRounds.load() >= block / kBlocksPerRound; }, ""))
        paced.store(false);
      host.playing = (block / 50) % 2 == 0;
      host.SetParam(BandParamIndex(1, kBandGain), -6.0 + (block % 12));  // automation
      host.Process(block % 3 == 0 ? 256 : 100);
      if (block % 97 == 50) eq.ResetProcessingRealtime();  // a reset on the audio thread
    }
    audioDone.store(true);
  });

  std::vector<AnalyzerFrame> drained(4096);
  std::vector<uint8_t> saved;
  int round = 0;
  while (!audioDone.load()) {
    const int index = BandParamIndex(round % 4, kBandFrequency);
    eq.BeginInformHostOfParamChangeFromUI(index);
    eq.SendParameterValueFromUI(index, (round % 100) / 100.0);
    eq.EndInformHostOfParamChangeFromUI(index);
    if (round % 25 == 0) {
      eq.BeginInformHostOfParamChangeFromUI(kParamPhaseMode);
      eq.SendParameterValueFromUI(kParamPhaseMode, (round / 25) % 2);
      eq.EndInformHostOfParamChangeFromUI(kParamPhaseMode);
    }
    if (round % 10 == 0) saved = host.SaveState();
    if (round % 40 == 20 && !saved.empty()) {
      EXPECT_GT(host.LoadState(saved), 0);
    }
    const auto message = ListenMessageBytes(ListenMessage{kListenSolo, round % 16});
    host.SendEditorMessage(kListenMessageTag, message.data(), kListenMessageSize);
    eq.analyzerRing.Drain(drained.data(), drained.size());
    double rate = 0.0;
    const Params snapshot = eq.SnapshotParamsForEditor()(rate);
    EXPECT_EQ(rate, 48000.0);
    EXPECT_TRUE(std::isfinite(snapshot.bands[0].frequencyHz));
    host.TickIdle();
    ++round;
    uiRounds.store(round);
    std::this_thread::yield();
  }
  audio.join();
  EXPECT_TRUE(paced.load()) << "the UI thread stopped running beside the audio thread";
  EXPECT_GE(uiRounds.load(), (kBlocks - 1) / kBlocksPerRound);
  EXPECT_EQ(eq.blockCounter.load(), kBlocks + 0);
  for (size_t i = 0; i < 100; ++i) EXPECT_TRUE(std::isfinite(host.out[0][i]));
}

}  // namespace
}  // namespace kestin::test
