#include "framework/vst3/vst3_idle_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestin::framework::vst3 {

namespace sdk = kestin::vst3;

namespace {

class RunLoopIdleTimer final : public IdleTimer {
 public:
  RunLoopIdleTimer(sdk::linux_ui::IRunLoop* loop, TickRunner run)
      : runLoop(loop), runner(std::move(run)), handler(new Handler(this)) {
    runLoop->addRef();
  }
  ~RunLoopIdleTimer() override {
    Stop();
    handler->owner = nullptr;  // a host that still holds it gets a handler that does nothing
    handler->release();
    runLoop->release();
  }
  void Start(std::function<void()> newTick) override {
    tick = std::move(newTick);
    if (!registered)
      registered = runLoop->registerTimer(handler, kIdleTimerPeriodMs) == sdk::kResultOk;
  }
  void Stop() override {
    if (registered) runLoop->unregisterTimer(handler);
    registered = false;
    tick = nullptr;
  }

 private:
  // The handler the run loop calls. Reference counted: a host may keep its reference after
  // unregisterTimer and give it back after the timer (and the plug-in) are gone.
  struct Handler final : public sdk::linux_ui::ITimerHandler {
    explicit Handler(RunLoopIdleTimer* timer) : owner(timer) {}
    RunLoopIdleTimer* owner;  // UI thread; null once the timer is gone
    std::atomic<sdk::uint32> refs{1};
    sdk::tresult KESTIN_VST3_CALL queryInterface(const sdk::TUID queriedId, void** obj) override {
      if (obj == nullptr) return sdk::kInvalidArgument;
      if (sdk::SameUid(queriedId, sdk::FUnknown::iid) ||
          sdk::SameUid(queriedId, ITimerHandler::iid)) {
        *obj = static_cast<ITimerHandler*>(this);
        addRef();
        return sdk::kResultOk;
      }
      *obj = nullptr;
      return sdk::kNoInterface;
    }
    sdk::uint32 KESTIN_VST3_CALL addRef() override { return ++refs; }
    sdk::uint32 KESTIN_VST3_CALL release() override {
      const sdk::uint32 left = --refs;
      if (left == 0) delete this;
      return left;
    }
    void KESTIN_VST3_CALL onTimer() override {
      if (owner != nullptr) owner->Fire();
    }
  };

  void Fire() {
    if (tick) runner(tick);
  }

  sdk::linux_ui::IRunLoop* runLoop;
  TickRunner runner;
  std::function<void()> tick;
  Handler* handler;  // one reference of our own
  bool registered = false;
};

#if defined(_WIN32)
class ThreadIdleTimer final : public IdleTimer {
 public:
  explicit ThreadIdleTimer(TickRunner run) : runner(std::move(run)) {}
  ~ThreadIdleTimer() override { Stop(); }
  void Start(std::function<void()> newTick) override {
    tick = std::move(newTick);
    if (id != 0) return;
    id = SetTimer(nullptr, 0, kIdleTimerPeriodMs, &ThreadIdleTimer::Proc);
    if (id != 0) {
      std::lock_guard<std::mutex> lock(TableMutex());
      Table()[id] = this;
    }
  }
  void Stop() override {
    if (id != 0) {
      KillTimer(nullptr, id);
      std::lock_guard<std::mutex> lock(TableMutex());
      Table().erase(id);
    }
    id = 0;
    tick = nullptr;
  }

 private:
  // Thread timers carry no user pointer, so their ids map back to the objects.
  static std::map<UINT_PTR, ThreadIdleTimer*>& Table() {
    static std::map<UINT_PTR, ThreadIdleTimer*> table;
    return table;
  }
  static std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
  }
  static void CALLBACK Proc(HWND, UINT, UINT_PTR timerId, DWORD) {
    ThreadIdleTimer* timer = nullptr;
    {
      std::lock_guard<std::mutex> lock(TableMutex());
      auto it = Table().find(timerId);
      if (it != Table().end()) timer = it->second;
    }
    if (timer != nullptr && timer->tick) timer->runner(timer->tick);
  }

  TickRunner runner;
  std::function<void()> tick;
  UINT_PTR id = 0;
};
#endif

// Ticks on a thread of its own. The tick function is copied under the timer's mutex and run
// outside it. Stop joins the thread, so its caller must not hold the lock the runner takes.
class OwnThreadIdleTimer final : public IdleTimer {
 public:
  explicit OwnThreadIdleTimer(TickRunner run) : runner(std::move(run)) {}
  ~OwnThreadIdleTimer() override { Stop(); }
  void Start(std::function<void()> newTick) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      tick = std::move(newTick);
      stopping = false;
    }
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
  }
  void Stop() override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      tick = nullptr;
    }
    wake.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  }

 private:
  void Run() {
    const auto period = std::chrono::milliseconds(kIdleTimerPeriodMs);
    auto due = std::chrono::steady_clock::now() + period;
    for (;;) {
      std::function<void()> current;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_until(lock, due, [this] { return stopping; })) return;
        current = tick;
      }
      due += period;
      // A late tick (a long state load under the lock) does not make up for the missed ones.
      const auto now = std::chrono::steady_clock::now();
      if (due < now) due = now + period;
      if (current) runner(current);
    }
  }

  TickRunner runner;
  std::mutex mutex;
  std::condition_variable wake;
  std::function<void()> tick;  // under mutex
  bool stopping = false;       // under mutex
  std::thread thread;
};

}  // namespace

#if defined(_WIN32)
std::unique_ptr<IdleTimer> MakeThreadIdleTimer(TickRunner runner) {
  return std::make_unique<ThreadIdleTimer>(std::move(runner));
}
#endif

std::unique_ptr<IdleTimer> MakeRunLoopIdleTimer(sdk::linux_ui::IRunLoop* runLoop,
                                                TickRunner runner) {
  return std::make_unique<RunLoopIdleTimer>(runLoop, std::move(runner));
}

std::unique_ptr<IdleTimer> MakeOwnThreadIdleTimer(TickRunner runner) {
  return std::make_unique<OwnThreadIdleTimer>(std::move(runner));
}

}  // namespace kestin::framework::vst3
