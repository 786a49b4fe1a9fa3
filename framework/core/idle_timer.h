#pragma once
// The idle timer: calls a tick function every kIdleTimerPeriodMs on the thread that created the
// plug-in (the host's UI thread). The format layers give the plug-in a real timer; tests and the
// headless host use ManualIdleTimer and tick it by hand.
// UI thread only; Start may allocate.
#include <functional>
#include <utility>

namespace kestin::framework {

inline constexpr int kIdleTimerPeriodMs = 20;

class IdleTimer {
 public:
  virtual ~IdleTimer() = default;
  // Starts calling tick every kIdleTimerPeriodMs until Stop or destruction. A second Start
  // replaces the tick function.
  virtual void Start(std::function<void()> tick) = 0;
  // After Stop returns the tick function is not called again.
  virtual void Stop() = 0;
};

// A timer that ticks only when told.
class ManualIdleTimer final : public IdleTimer {
 public:
  void Start(std::function<void()> tick) override { tick_ = std::move(tick); }
  void Stop() override { tick_ = nullptr; }
  bool Running() const { return static_cast<bool>(tick_); }
  // One tick, as the real timer gives every 20 ms.
  void Tick() {
    if (tick_) tick_();
  }

 private:
  std::function<void()> tick_;
};

}  // namespace kestin::framework
