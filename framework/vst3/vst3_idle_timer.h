#pragma once
// The real idle timers of the VST3 wrapper, every kIdleTimerPeriodMs: on Windows a thread timer
// of the thread that creates it (its messages are pumped by the host's UI loop); on Linux a
// timer of the host's run loop, or, where no host object offers one, a thread of the module's
// own. Each hands the plug-in's tick to the wrapper's runner, which calls it under the wrapper's
// main-thread lock and tells the host afterwards what the tick changed.
// Start and Stop on the host's UI thread; Start allocates. Stop returns after the last tick.
#include <functional>
#include <memory>

#include "framework/core/idle_timer.h"
#include "sdk/vst3/vst3.h"

namespace kestin::framework::vst3 {

// Runs one tick: given the plug-in's tick function, calls it (and whatever belongs around it).
using TickRunner = std::function<void(const std::function<void()>& tick)>;

#if defined(_WIN32)
// A timer of the calling thread (SetTimer without a window).
std::unique_ptr<IdleTimer> MakeThreadIdleTimer(TickRunner runner);
#endif

// A timer of the host's Linux run loop; takes its own reference to runLoop.
std::unique_ptr<IdleTimer> MakeRunLoopIdleTimer(kestin::vst3::linux_ui::IRunLoop* runLoop,
                                                TickRunner runner);

// A thread of our own that ticks until Stop: for hosts that offer no run loop anywhere.
std::unique_ptr<IdleTimer> MakeOwnThreadIdleTimer(TickRunner runner);

}  // namespace kestin::framework::vst3
