// The host saves and restores state on its UI thread while the audio thread processes, as hosts
// do during autosave and undo.
#include <atomic>
#include <thread>

#include "plugin/params/param_ids.h"
#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

TEST(Vst3ModuleState, SavedAndRestoredWhileProcessing) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  std::string error;
  host::ProcessConfig config;
  config.maxBlockFrames = 128;
  ASSERT_TRUE(p->Activate(config, error)) << error;
  p->Controller()->setParamNormalized(kFirstBandParam + kBandActive, 1.0);
  p->Controller()->setParamNormalized(kFirstBandParam + kBandGain, 0.9);
  host::ComPtr<host::MemoryStream> saved(new host::MemoryStream);
  ASSERT_EQ(p->Component()->getState(saved.Get()), kResultOk);

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  bool finite = true;
  std::thread audio([&] {
    test::Stereo in = test::Sine(1000, 48000, 128), out = in;
    const double* i[2] = {in.l.data(), in.r.data()};
    double* o[2] = {out.l.data(), out.r.data()};
    std::string e;
    while (!stop.load()) {
      p->Process(i, nullptr, o, 128, e);
      ++blocks;
      for (double x : out.l) finite = finite && std::isfinite(x);
    }
  });
  // At least 30 rounds, and on until the audio thread has processed 50 blocks since they began.
  const int blocksBefore = blocks.load();
  int rounds = 0;
  const testing::AssertionResult overlapped = test::WaitUntil(
      [&] { return rounds >= 30 && blocks.load() - blocksBefore >= 50; },
      "the audio thread never processed 50 blocks while the state was saved and restored",
      [&] {
        host::ComPtr<host::MemoryStream> s(new host::MemoryStream);
        EXPECT_EQ(p->Component()->getState(s.Get()), kResultOk);
        EXPECT_EQ(s->bytes, saved->bytes);
        saved->position = 0;
        EXPECT_EQ(p->Component()->setState(saved.Get()), kResultOk);
        ++rounds;
      });
  stop.store(true);
  audio.join();
  EXPECT_TRUE(overlapped);
  EXPECT_TRUE(finite);
}

}  // namespace
