#pragma once
// The host record kestin-host hands to a CLAP plug-in, with the host extensions it offers
// (thread-check, timer-support, log, params, state, latency, tail) and a record of what the
// plug-in asked for. Callbacks may come from any thread; the counters are atomic, the timer list
// is only touched on the main thread (as the interface requires of register and unregister).
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sdk/clap/clap.h"

namespace kestin::host {

class ClapHostContext {
 public:
  ClapHostContext();
  ClapHostContext(const ClapHostContext&) = delete;
  ClapHostContext& operator=(const ClapHostContext&) = delete;

  const clap_host_t* Host() const { return &host; }

  // The calling thread is the main thread from now on (the creating thread by default).
  void AdoptMainThread() { mainThread = std::this_thread::get_id(); }
  // Marks the calling thread as running the plug-in's audio-thread calls while the scope lives.
  class AudioScope {
   public:
    AudioScope();
    ~AudioScope();
    AudioScope(const AudioScope&) = delete;
    AudioScope& operator=(const AudioScope&) = delete;

   private:
    bool previous;
  };

  bool IsMainThread() const;
  // The host is inside the plug-in's activate (the one time a latency change may be announced).
  void SetActivating(bool on) { activating.store(on); }
  static bool IsAudioThread();

  struct Timer {
    clap_id id = 0;
    std::uint32_t periodMs = 0;
    std::uint32_t elapsedMs = 0;
  };
  const std::vector<Timer>& Timers() const { return timers; }
  // Advances every timer by elapsedMs and puts the ids that are due into due, in registration
  // order (due keeps its capacity, so a steady idle loop allocates nothing).
  void DueTimers(std::uint32_t elapsedMs, std::vector<clap_id>& due);

  // What the plug-in asked of the host; the Take forms read and clear.
  bool TakeRestartRequest() { return restartPending.exchange(false); }
  bool TakeCallbackRequest() { return callbackPending.exchange(false); }
  bool TakeFlushRequest() { return flushPending.exchange(false); }
  int restartRequests() const { return restartCount.load(); }
  int latencyChanges() const { return latencyChangeCount.load(); }
  int tailChanges() const { return tailChangeCount.load(); }
  int dirtyMarks() const { return dirtyCount.load(); }
  int rescans() const { return rescanCount.load(); }
  std::uint32_t lastRescanFlags() const { return rescanFlags.load(); }
  // Host calls made on a thread or at a time the interface forbids (for example a main-thread
  // callback from the audio thread, or a latency change announced outside activate).
  int threadViolations() const { return violationCount.load(); }
  std::vector<std::string> TakeLog();

  // Offer only some extensions (the tests check a plug-in that finds none); all on by default.
  bool offerParams = true;
  bool offerState = true;
  bool offerTimers = true;
  bool offerLatency = true;
  bool offerTail = true;
  // The gui extension, offered while set (kestin-host --editor sets it; not owned).
  const clap_host_gui_t* gui = nullptr;

 private:
  static ClapHostContext* From(const clap_host_t* h) {
    return static_cast<ClapHostContext*>(h->host_data);
  }
  static const void* GetExtension(const clap_host_t* h, const char* id);
  void NoteMainThreadCall();

  clap_host_t host{};
  clap_host_thread_check_t threadCheck{};
  clap_host_timer_support_t timerSupport{};
  clap_host_log_t log{};
  clap_host_params_t params{};
  clap_host_state_t state{};
  clap_host_latency_t latency{};
  clap_host_tail_t tail{};

  std::thread::id mainThread;
  std::vector<Timer> timers;
  clap_id nextTimerId = 1;

  std::atomic<bool> restartPending{false};
  std::atomic<bool> callbackPending{false};
  std::atomic<bool> flushPending{false};
  std::atomic<int> restartCount{0};
  std::atomic<int> latencyChangeCount{0};
  std::atomic<int> tailChangeCount{0};
  std::atomic<int> dirtyCount{0};
  std::atomic<int> rescanCount{0};
  std::atomic<std::uint32_t> rescanFlags{0};
  std::atomic<int> violationCount{0};
  std::atomic<bool> activating{false};
  std::atomic<bool> logBusy{false};
  std::vector<std::string> logLines;
};

}  // namespace kestin::host
