/*
 * Implements the C callbacks a plug-in calls on its host and records what it asks for. The
 * constructor fills the host record and the extension tables with functions that find their
 * context through host_data, and GetExtension hands the tables out by id. Restart, callback and
 * flush requests just set flags that the host polls later, so the plug-in is not re-entered from
 * its own call. Main-thread callbacks arriving on a wrong thread are counted, yet still carried
 * out.
 */
#include "tools/hosting/clap_host_context.h"

#include <cstring>

namespace kestin::host {

namespace {
// Belongs to the thread, not to a context, so a scope opened for one plug-in marks the thread for
// the others too.
thread_local bool inAudioRole = false;
}  // namespace

// The earlier value is kept for nesting: when an inner scope ends, the thread stays in the audio
// role until the outer one ends.
ClapHostContext::AudioScope::AudioScope() : previous(inAudioRole) {
  inAudioRole = true;
}
ClapHostContext::AudioScope::~AudioScope() {
  inAudioRole = previous;
}

bool ClapHostContext::IsAudioThread() {
  return inAudioRole;
}

bool ClapHostContext::IsMainThread() const {
  // The audio role overrides the thread id: while a scope lives, even the main thread gets false
  // here. One thread can thus play both roles, but not at once.
  return !inAudioRole && std::this_thread::get_id() == mainThread;
}

void ClapHostContext::NoteMainThreadCall() {
  if (!IsMainThread()) violationCount.fetch_add(1);
}

ClapHostContext::ClapHostContext() : mainThread(std::this_thread::get_id()) {
  host.clap_version = kClapVersion;
  host.host_data = this;
  host.name = "kestin-host";
  host.vendor = "Quenlow";
  host.url = "";
  host.version = "1.0.0";
  host.get_extension = &ClapHostContext::GetExtension;
  host.request_restart = [](const clap_host_t* h) {
    ClapHostContext* self = From(h);
    self->restartCount.fetch_add(1);
    self->restartPending.store(true);
  };
  host.request_process = [](const clap_host_t*) {};
  host.request_callback = [](const clap_host_t* h) { From(h)->callbackPending.store(true); };

  threadCheck.is_main_thread = [](const clap_host_t* h) { return From(h)->IsMainThread(); };
  threadCheck.is_audio_thread = [](const clap_host_t*) { return IsAudioThread(); };

  timerSupport.register_timer = [](const clap_host_t* h, std::uint32_t periodMs, clap_id* id) {
    ClapHostContext* self = From(h);
    self->NoteMainThreadCall();
    if (!id) return false;
    Timer t;
    t.id = self->nextTimerId++;
    // A period of 0 becomes 1, since DueTimers takes a remainder by the period.
    t.periodMs = periodMs == 0 ? 1 : periodMs;
    self->timers.push_back(t);
    *id = t.id;
    return true;
  };
  timerSupport.unregister_timer = [](const clap_host_t* h, clap_id id) {
    ClapHostContext* self = From(h);
    self->NoteMainThreadCall();
    for (auto it = self->timers.begin(); it != self->timers.end(); ++it) {
      if (it->id == id) {
        self->timers.erase(it);
        return true;
      }
    }
    return false;
  };

  log.log = [](const clap_host_t* h, clap_log_severity severity, const char* msg) {
    ClapHostContext* self = From(h);
    // The audio thread may log too: a spin flag rather than a lock keeps this short.
    while (self->logBusy.exchange(true)) {
    }
    self->logLines.push_back(std::to_string(severity) + ": " + (msg ? msg : ""));
    self->logBusy.store(false);
    // A plug-in's protocol check that caught the host (or itself) on a wrong thread.
    if (severity == CLAP_LOG_HOST_MISBEHAVING || severity == CLAP_LOG_PLUGIN_MISBEHAVING)
      self->violationCount.fetch_add(1);
  };

  params.rescan = [](const clap_host_t* h, clap_param_rescan_flags flags) {
    ClapHostContext* self = From(h);
    self->NoteMainThreadCall();
    self->rescanCount.fetch_add(1);
    self->rescanFlags.store(flags);
  };
  params.clear = [](const clap_host_t* h, clap_id, clap_param_clear_flags) {
    From(h)->NoteMainThreadCall();
  };
  params.request_flush = [](const clap_host_t* h) { From(h)->flushPending.store(true); };

  state.mark_dirty = [](const clap_host_t* h) {
    ClapHostContext* self = From(h);
    self->NoteMainThreadCall();
    self->dirtyCount.fetch_add(1);
  };
  latency.changed = [](const clap_host_t* h) {
    ClapHostContext* self = From(h);
    self->NoteMainThreadCall();
    // A call both off the main thread and outside activate counts twice, once in
    // NoteMainThreadCall and once here.
    if (!self->activating.load()) self->violationCount.fetch_add(1);
    self->latencyChangeCount.fetch_add(1);
  };
  tail.changed = [](const clap_host_t* h) {
    ClapHostContext* self = From(h);
    // Announced from the audio thread by the interface's rule.
    if (!IsAudioThread()) self->violationCount.fetch_add(1);
    self->tailChangeCount.fetch_add(1);
  };
}

// The tables live inside the context, so the pointers handed out last as long as it does. The
// offer flags are read at each query and must be set before the plug-in asks.
const void* ClapHostContext::GetExtension(const clap_host_t* h, const char* id) {
  ClapHostContext* self = From(h);
  if (!id) return nullptr;
  if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &self->threadCheck;
  if (std::strcmp(id, CLAP_EXT_LOG) == 0) return &self->log;
  if (self->offerTimers && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &self->timerSupport;
  if (self->offerParams && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &self->params;
  if (self->offerState && std::strcmp(id, CLAP_EXT_STATE) == 0) return &self->state;
  if (self->offerLatency && std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &self->latency;
  if (self->offerTail && std::strcmp(id, CLAP_EXT_TAIL) == 0) return &self->tail;
  if (self->gui != nullptr && std::strcmp(id, CLAP_EXT_GUI) == 0) return self->gui;
  return nullptr;
}

void ClapHostContext::DueTimers(std::uint32_t elapsedMs, std::vector<clap_id>& due) {
  due.clear();
  for (Timer& t : timers) {
    t.elapsedMs += elapsedMs;
    if (t.elapsedMs >= t.periodMs) {
      // A timer is due at most once per call and keeps the remainder: period 30 with 50 ms elapsed
      // carries 20, and period 10 with 35 ms fires once and carries 5.
      t.elapsedMs %= t.periodMs;
      due.push_back(t.id);
    }
  }
}

std::vector<std::string> ClapHostContext::TakeLog() {
  while (logBusy.exchange(true)) {
  }
  // Swapping the whole vector keeps the flag held briefly, so a thread that logs meanwhile does
  // not spin for long.
  std::vector<std::string> lines;
  lines.swap(logLines);
  logBusy.store(false);
  return lines;
}

}  // namespace kestin::host
