#pragma once
// The plug-in's 20 ms idle timer on the host's timer-support extension: registered on Start,
// unregistered on Stop, ticked by the plug-in's on_timer. Main thread only. Without the host
// extension the wrapper ticks it itself (TickNow) from on_main_thread, which it asks for every
// 20 ms of processed audio.
#include <functional>

#include "framework/core/idle_timer.h"
#include "sdk/clap/ext/timer_support.h"
#include "sdk/clap/host.h"

namespace kestin::framework {

class ClapIdleTimer final : public IdleTimer {
 public:
  ClapIdleTimer(const clap_host_t* host, const clap_host_timer_support_t* support)
      : host_(host), support_(support) {}
  ~ClapIdleTimer() override { Stop(); }

  void Start(std::function<void()> tick) override;
  void Stop() override;
  // From the plug-in's on_timer; true when the id was this timer's.
  bool OnTimer(clap_id id);
  bool Registered() const { return registered_; }
  // One tick now (the wrapper's fallback for hosts without timer-support).
  void TickNow() {
    if (tick_) tick_();
  }

 private:
  const clap_host_t* host_;
  const clap_host_timer_support_t* support_;
  std::function<void()> tick_;
  clap_id id_ = CLAP_INVALID_ID;
  bool registered_ = false;
};

}  // namespace kestin::framework
