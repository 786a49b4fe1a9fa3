// Where the wrapper's idle tick comes from on Linux: the run loop of the context, else of the
// component handler (also when the handler is set or changes later), else of the view's frame
// while a view exists, else a thread of its own, which ticks on real time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/vst3/vst3_effect.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/test_plugin.h"
#include "tools/hosting/vst3_host_objects.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;
using framework::vst3::Vst3Effect;
using Source = Vst3Effect::TickSource;

#if !defined(_WIN32)

struct Effect {
  Effect()
      : plugin(new test::TestPlugin),
        effect(new Vst3Effect(std::unique_ptr<test::TestPlugin>(plugin))) {}
  ~Effect() {
    effect->terminate();
    effect->release();
  }
  test::TestPlugin* plugin;
  Vst3Effect* effect;
};

TEST(Vst3WrapperTickSource, ContextThenHandlerThenOwnThread) {
  struct Case {
    host::RunLoopPlace place;
    Source atInitialize;    // before any handler
    Source withHandler;     // once the host's handler is set
    Source handlerCleared;  // after setComponentHandler(nullptr)
    std::size_t timersWithHandler;
  };
  const Case cases[] = {
      {host::RunLoopPlace::kContext, Source::kContext, Source::kContext, Source::kContext, 1},
      {host::RunLoopPlace::kHandler, Source::kOwnThread, Source::kHandler, Source::kOwnThread, 1},
      {host::RunLoopPlace::kNone, Source::kOwnThread, Source::kOwnThread, Source::kOwnThread, 0},
  };
  for (const Case& c : cases) {
    host::HostContext host;
    host.runLoop = c.place;
    Effect e;
    ASSERT_EQ(e.effect->initialize(static_cast<IHostApplication*>(&host)), kResultOk);
    EXPECT_EQ(e.effect->GetTickSource(), c.atInitialize);
    e.effect->setComponentHandler(host.Handler());
    EXPECT_EQ(e.effect->GetTickSource(), c.withHandler);
    EXPECT_EQ(host.TimerCount(), c.timersWithHandler);
    e.effect->setComponentHandler(nullptr);
    EXPECT_EQ(e.effect->GetTickSource(), c.handlerCleared);
    e.effect->terminate();
    EXPECT_EQ(e.effect->GetTickSource(), Source::kNone);
    EXPECT_EQ(host.TimerCount(), 0u);
    EXPECT_EQ(host.refs.load(), 0);  // every run loop and handler reference given back
  }
}

TEST(Vst3WrapperTickSource, ViewFrameRunLoopReplacesOurThreadWhileTheViewLives) {
  host::HostContext host;
  host.runLoop = host::RunLoopPlace::kNone;
  host::HostContext frame;  // a frame that offers its run loop
  Effect e;
  ASSERT_EQ(e.effect->initialize(static_cast<IHostApplication*>(&host)), kResultOk);
  ASSERT_EQ(e.effect->GetTickSource(), Source::kOwnThread);
  e.effect->UseViewFrame(static_cast<IHostApplication*>(&frame));
  EXPECT_EQ(e.effect->GetTickSource(), Source::kViewFrame);
  ASSERT_EQ(frame.TimerCount(), 1u);
  const int before = e.plugin->idleTicks;
  frame.RunTimers(20.0);
  EXPECT_EQ(e.plugin->idleTicks, before + 1);
  e.effect->UseViewFrame(nullptr);
  EXPECT_EQ(e.effect->GetTickSource(), Source::kOwnThread);
  EXPECT_EQ(frame.TimerCount(), 0u);
}

TEST(Vst3WrapperTickSource, OwnThreadTicksAndTellsTheHostAfterTheTick) {
  host::HostContext host;
  host.runLoop = host::RunLoopPlace::kNone;
  Effect e;
  ASSERT_EQ(e.effect->initialize(static_cast<IHostApplication*>(&host)), kResultOk);
  e.effect->setComponentHandler(host.Handler());
  e.plugin->SetLatency(64);  // gathered; our thread's next tick tells the host
  EXPECT_TRUE(test::WaitUntil([&] { return host.latencyRestarts.load() > 0; },
                              "our thread never ticked and told the host",
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
  EXPECT_EQ(host.latencyRestarts.load(), 1);
  e.effect->terminate();  // joins our thread
  EXPECT_GT(e.plugin->idleTicks, 0);
}

#endif

}  // namespace
