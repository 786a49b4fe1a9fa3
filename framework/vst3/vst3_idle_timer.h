#pragma once
// The real idle timers of the VST3 wrapper, ticking on the host's UI thread every
// kIdleTimerPeriodMs: on Windows a thread timer of the thread that creates it (its messages are
// pumped by the host's UI loop); on Linux a timer of the host's run loop. Each calls a
// before-tick function of the wrapper, then the plug-in's tick.
// UI thread only; Start allocates.
#include <functional>
#include <memory>

#include "framework/core/idle_timer.h"
#include "sdk/vst3/vst3.h"

namespace kestin::framework::vst3 {

#if defined(_WIN32)
// A timer of the calling thread (SetTimer without a window).
std::unique_ptr<IdleTimer> MakeThreadIdleTimer(std::function<void()> beforeTick);
#endif

// A timer of the host's Linux run loop; takes its own reference to runLoop.
std::unique_ptr<IdleTimer> MakeRunLoopIdleTimer(kestin::vst3::linux_ui::IRunLoop* runLoop,
                                                std::function<void()> beforeTick);

}  // namespace kestin::framework::vst3
