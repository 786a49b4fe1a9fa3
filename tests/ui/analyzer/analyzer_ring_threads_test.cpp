// The ring between the real per-block glue on an audio thread and the analyzer's side on this
// thread (run under ThreadSanitizer in the sanitizer preset): every frame arrives once, in
// order and whole. The input carries each frame's index, so a lost, repeated or half-written
// record shows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plugin/kestin_eq.h"
#include "plugin/kestin_eq_factory.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/headless_host.h"
#include "tests/ui/analyzer/analyzer_test_support.h"

namespace kestin::ui {
namespace {

constexpr int kBlock = 256;
constexpr uint64_t kFrames = 200 * 1024;
constexpr double kStep = 1.0 / 16777216.0;  // index x 2^-24: exact in single precision

class AnalyzerRingThreads : public ::testing::Test {
 protected:
  // The audio thread: blocks whose input is the frame index, each one only when the ring has
  // room for it (capture drops frames that find no room, which this test wants to exclude).
  // It gives up when the reading side has (a failed test must not hang on its join).
  void StartProducer() {
    producer = std::thread([this] {
      uint64_t next = 0;
      while (next < kFrames && !abandoned.load()) {
        const uint64_t pending = ring().writeCount.load(std::memory_order_acquire) -
                                 ring().readCount.load(std::memory_order_acquire);
        if (kAnalyzerRingSize - pending < kBlock) {
          std::this_thread::yield();
          continue;
        }
        for (int i = 0; i < kBlock; ++i) host.in[0][i] = host.in[1][i] = (next + i) * kStep;
        host.Process(kBlock);
        next += kBlock;
      }
    });
  }
  AnalyzerRing& ring() { return host.As<KestinEQ>().analyzerRing; }

  kestin::test::TempFolder presetFolder{"presets"};
  kestin::test::ScopedEnv presetDir{"KESTIN_PRESET_DIR", presetFolder.Utf8().c_str()};
  kestin::test::HeadlessHost host{MakeKestinEQ()};
  std::thread producer;
  std::atomic<bool> abandoned{false};
};

TEST_F(AnalyzerRingThreads, DrainedFramesArriveOnceInOrderAndWhole) {
  host.Setup(48000.0, kBlock);
  host.Reserve(kBlock);
  ring().Open();
  StartProducer();
  std::vector<AnalyzerFrame> buffer(kAnalyzerChunkFrames);
  uint64_t seen = 0;
  bool ok = true;
  const testing::AssertionResult drained = kestin::test::WaitUntil(
      [&] { return seen >= kFrames || !ok; }, "the audio thread stopped delivering frames",
      [&] {
        const std::size_t count = ring().Drain(buffer.data(), buffer.size());
        for (std::size_t i = 0; i < count && ok; ++i, ++seen) {
          const float expected = static_cast<float>(seen * kStep);
          ok = buffer[i].pre == expected && std::abs(buffer[i].post - expected) < 1e-6f &&
               buffer[i].sidechain == 0.0f;
          EXPECT_TRUE(ok) << "frame " << seen << ": " << buffer[i].pre << " " << buffer[i].post;
        }
        if (count == 0) std::this_thread::yield();
      });
  abandoned.store(true);
  producer.join();
  EXPECT_TRUE(drained) << seen << " frames of " << kFrames;
  EXPECT_EQ(seen, kFrames);
  EXPECT_EQ(ring().readCount.load(), kFrames);
}

TEST_F(AnalyzerRingThreads, AnalyzerRunsTakeEveryFrame) {
  host.Setup(48000.0, kBlock);
  host.Reserve(kBlock);
  ring().Open();
  SpectrumAnalyzer analyzer(&ring(), &test::LogAxis);
  StartProducer();
  int64_t now = 1;
  const AnalyzerRect rect{0, 0, 800, 300};
  const testing::AssertionResult taken = kestin::test::WaitUntil(
      [&] { return analyzer.channels[0].writePos >= kFrames; },
      "the analyzer stopped receiving frames",
      [&] {
        now += 25'000'000;
        analyzer.UpdateAnalyzer(now, rect, 0.0, 48000.0, false, AnalyzerSettings{});
        std::this_thread::yield();
      });
  abandoned.store(true);
  producer.join();
  EXPECT_TRUE(taken) << analyzer.channels[0].writePos << " frames of " << kFrames;
  EXPECT_EQ(analyzer.channels[0].writePos, kFrames);
  EXPECT_EQ(analyzer.channels[2].writePos, kFrames);
  // The history ends with the last frames of the stream, in order.
  const std::vector<float>& h = analyzer.channels[0].history;
  for (uint64_t k = 1; k <= 1000; ++k)
    ASSERT_EQ(h[(kFrames - k) % h.size()], static_cast<float>((kFrames - k) * kStep)) << k;
}

}  // namespace
}  // namespace kestin::ui
