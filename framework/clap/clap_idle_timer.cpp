/*
 * Ties one host timer to a stored callback, which OnTimer runs when the host passes the id that
 * Start registered.
 */
#include "framework/clap/clap_idle_timer.h"

#include <utility>

namespace kestin::framework {

void ClapIdleTimer::Start(std::function<void()> tick) {
  tick_ = std::move(tick);
  // A second Start just replaces the callback, as registering again would leave the first timer
  // without an owner.
  if (registered_ || !support_ || !support_->register_timer) return;
  clap_id id = CLAP_INVALID_ID;
  if (support_->register_timer(host_, static_cast<std::uint32_t>(kIdleTimerPeriodMs), &id)) {
    id_ = id;
    registered_ = true;
  }
}

void ClapIdleTimer::Stop() {
  tick_ = nullptr;
  if (!registered_) return;
  if (support_->unregister_timer) support_->unregister_timer(host_, id_);
  registered_ = false;
  id_ = CLAP_INVALID_ID;
}

bool ClapIdleTimer::OnTimer(clap_id id) {
  if (!registered_ || id != id_) return false;
  if (tick_) tick_();
  return true;
}

}  // namespace kestin::framework
