#include "framework/vst3/vst3_idle_timer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestin::framework::vst3 {

namespace sdk = kestin::vst3;

namespace {

class RunLoopIdleTimer final : public IdleTimer {
 public:
  RunLoopIdleTimer(sdk::linux_ui::IRunLoop* loop, std::function<void()> before)
      : runLoop(loop), beforeTick(std::move(before)), handler(new Handler(this)) {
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
    if (!tick) return;
    if (beforeTick) beforeTick();
    if (tick) tick();
  }

  sdk::linux_ui::IRunLoop* runLoop;
  std::function<void()> beforeTick;
  std::function<void()> tick;
  Handler* handler;  // one reference of our own
  bool registered = false;
};

#if defined(_WIN32)
class ThreadIdleTimer final : public IdleTimer {
 public:
  explicit ThreadIdleTimer(std::function<void()> before) : beforeTick(std::move(before)) {}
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
    if (timer != nullptr && timer->tick) {
      if (timer->beforeTick) timer->beforeTick();
      if (timer->tick) timer->tick();
    }
  }

  std::function<void()> beforeTick;
  std::function<void()> tick;
  UINT_PTR id = 0;
};
#endif

}  // namespace

#if defined(_WIN32)
std::unique_ptr<IdleTimer> MakeThreadIdleTimer(std::function<void()> beforeTick) {
  return std::make_unique<ThreadIdleTimer>(std::move(beforeTick));
}
#endif

std::unique_ptr<IdleTimer> MakeRunLoopIdleTimer(sdk::linux_ui::IRunLoop* runLoop,
                                                std::function<void()> beforeTick) {
  return std::make_unique<RunLoopIdleTimer>(runLoop, std::move(beforeTick));
}

}  // namespace kestin::framework::vst3
