/*
 * Presents a PluginBase to a CLAP host: calls enter through the function pointers in record_ and
 * the extension tables, find their ClapPlugin by plugin_data and become calls on the base. Host
 * parameter events are applied before a block's audio; editor edits go the other way, through the
 * edits_ queue, and leave as output events at the end of Process or in Flush. Main-thread work
 * arising on the audio thread waits in atomic flags for OnMainThread. Init comes first, since it
 * looks up the host extensions and notes the main thread; Activate and Deactivate bracket
 * processing.
 */
#include "framework/clap/clap_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "framework/clap/clap_streams.h"
#include "framework/core/protocol_check.h"

namespace kestin::framework {

namespace {

ClapPlugin* Self(const clap_plugin_t* p) {
  return static_cast<ClapPlugin*>(p->plugin_data);
}

// The extension tables: plain forwarding to the object behind the record.
const clap_plugin_params_t kParams = {
    [](const clap_plugin_t* p) -> std::uint32_t {
      return static_cast<std::uint32_t>(std::max(0, Self(p)->Base().NumParams()));
    },
    [](const clap_plugin_t* p, std::uint32_t index, clap_param_info_t* info) {
      return info && Self(p)->AnswerParamInfo(index, info);
    },
    [](const clap_plugin_t* p, clap_id id, double* out) {
      ClapPlugin* self = Self(p);
      // Ids are the parameter indices themselves, as AnswerParamInfo hands them out, so one
      // comparison with the count validates an id.
      if (!out || id >= static_cast<clap_id>(self->Base().NumParams())) return false;
      *out = self->ExchangeValue(static_cast<int>(id));
      return true;
    },
    [](const clap_plugin_t* p, clap_id id, double value, char* buffer, std::uint32_t capacity) {
      return buffer && capacity > 0 && Self(p)->AnswerValueToText(id, value, buffer, capacity);
    },
    [](const clap_plugin_t* p, clap_id id, const char* text, double* out) {
      return text && out && Self(p)->AnswerTextToValue(id, text, out);
    },
    [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
      Self(p)->Flush(in, out);
    },
};

const clap_plugin_state_t kState = {
    [](const clap_plugin_t* p, const clap_ostream_t* stream) {
      return stream && Self(p)->AnswerStateSave(stream);
    },
    [](const clap_plugin_t* p, const clap_istream_t* stream) {
      return stream && Self(p)->LoadStateFrom(stream);
    },
};

// Every purpose the format names gets the plain state's bytes; an unknown one is refused.
bool KnownStateContext(std::uint32_t type) {
  return type == CLAP_STATE_CONTEXT_FOR_PRESET || type == CLAP_STATE_CONTEXT_FOR_DUPLICATE ||
         type == CLAP_STATE_CONTEXT_FOR_PROJECT;
}

const clap_plugin_state_context_t kStateContext = {
    [](const clap_plugin_t* p, const clap_ostream_t* stream, std::uint32_t type) {
      return stream && KnownStateContext(type) && Self(p)->AnswerStateSave(stream);
    },
    [](const clap_plugin_t* p, const clap_istream_t* stream, std::uint32_t type) {
      return stream && KnownStateContext(type) && Self(p)->LoadStateFrom(stream);
    },
};

const clap_plugin_audio_ports_t kAudioPorts = {
    [](const clap_plugin_t* p, bool isInput) { return Self(p)->PortCount(isInput); },
    [](const clap_plugin_t* p, std::uint32_t index, bool isInput, clap_audio_port_info_t* info) {
      return info && Self(p)->PortInfo(index, isInput, info);
    },
};

const clap_plugin_audio_ports_config_t kPortsConfig = {
    [](const clap_plugin_t* p) { return Self(p)->AnswerPortsConfigCount(); },
    [](const clap_plugin_t* p, std::uint32_t index, clap_audio_ports_config_t* config) {
      return config && Self(p)->AnswerPortsConfig(index, config);
    },
    [](const clap_plugin_t* p, clap_id id) { return Self(p)->SelectPortsConfig(id); },
};

const clap_plugin_latency_t kLatency = {
    [](const clap_plugin_t* p) {
      // CLAP latency is unsigned, so a negative value from the base is reported as 0 instead of
      // wrapping to a huge number.
      return static_cast<std::uint32_t>(std::max(0, Self(p)->Base().GetLatency()));
    },
};

const clap_plugin_tail_t kTail = {
    [](const clap_plugin_t* p) {
      const int t = Self(p)->Base().GetTailSize();
      // CLAP reads a tail of INT32_MAX or more as infinite, so a base that returns the largest int
      // announces an endless tail; negative values become 0.
      return static_cast<std::uint32_t>(std::clamp(t, 0, std::numeric_limits<std::int32_t>::max()));
    },
};

const clap_plugin_render_t kRender = {
    [](const clap_plugin_t*) { return false; },
    [](const clap_plugin_t*, clap_plugin_render_mode mode) {
      // Both modes are accepted and nothing is stored, so realtime and offline rendering take the
      // same path through Process.
      return mode == CLAP_RENDER_REALTIME || mode == CLAP_RENDER_OFFLINE;
    },
};

const clap_plugin_timer_support_t kTimerSupport = {
    [](const clap_plugin_t* p, clap_id id) { Self(p)->OnTimer(id); },
};

}  // namespace

// Copies as much of the text as fits with its terminating zero, without splitting a UTF-8
// character. With the three bytes 61 C3 A9 ("aé") and capacity 3, n starts at 2; byte 2 is a
// continuation byte, so n drops to 1, where C3 starts a character, and just "a" is copied. A
// capacity of 0 writes nothing, not even the zero.
void CopyTextCut(std::string_view text, char* buffer, std::uint32_t capacity) {
  if (capacity == 0) return;
  std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
  if (n < text.size()) {
    // Back to the start of the character at the cut; keep it only when it ends before the cut.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// Fills the record the host will hold; its address stays valid as long as this object. ClapGui's
// constructor calls Base on this half-built object, so plugin_ has to be initialised before gui_.
// No host extension is looked up yet: that waits for Init.
ClapPlugin::ClapPlugin(std::unique_ptr<PluginBase> plugin,
                       const clap_plugin_descriptor_t* descriptor, const clap_host_t* host)
    : plugin_(std::move(plugin)), host_(host), gui_(std::make_unique<ClapGui>(*this)) {
  reportedLatency_ = plugin_->GetLatency();  // what the host reads before any activation
  record_.desc = descriptor;
  record_.plugin_data = this;
  record_.init = [](const clap_plugin_t* p) { return Self(p)->Init(); };
  // The record is a member of the object deleted here, so the host's pointer to it dies with this
  // call.
  record_.destroy = [](const clap_plugin_t* p) { delete Self(p); };
  record_.activate = [](const clap_plugin_t* p, double rate, std::uint32_t,
                        std::uint32_t maxFrames) { return Self(p)->Activate(rate, maxFrames); };
  record_.deactivate = [](const clap_plugin_t* p) { Self(p)->Deactivate(); };
  record_.start_processing = [](const clap_plugin_t* p) {
    Self(p)->CheckHostCallOnAudioThread("start_processing");
    Self(p)->processing_.store(true);
    return true;
  };
  record_.stop_processing = [](const clap_plugin_t* p) { Self(p)->StopProcessing(); };
  record_.reset = [](const clap_plugin_t* p) { Self(p)->Reset(); };
  record_.process = [](const clap_plugin_t* p, const clap_process_t* process) {
    return Self(p)->Process(process);
  };
  record_.get_extension = [](const clap_plugin_t* p, const char* id) {
    return Self(p)->GetExtension(id);
  };
  record_.on_main_thread = [](const clap_plugin_t* p) { Self(p)->OnMainThread(); };
}

ClapPlugin::~ClapPlugin() {
  // The order counts: gui_ holds references to this object and the base, and the timer's tick may
  // run plug-in code, so both are shut down before the host pointer is taken away and the plug-in
  // destroyed.
  gui_.reset();  // the editor closes while the plug-in object still exists
  plugin_->StopIdleTimer();
  plugin_->SetHost(nullptr);
  plugin_.reset();
}

const void* ClapPlugin::HostExtension(const char* id) const {
  return host_ && host_->get_extension ? host_->get_extension(host_, id) : nullptr;
}

// Looks up the host's extensions, then connects the plug-in. The lookups and mainThread_ come
// before SetHost because from then on the plug-in can call back into this object, and those
// callbacks use them.
bool ClapPlugin::Init() {
  hostLatency_ = static_cast<const clap_host_latency_t*>(HostExtension(CLAP_EXT_LATENCY));
  hostTail_ = static_cast<const clap_host_tail_t*>(HostExtension(CLAP_EXT_TAIL));
  hostParams_ = static_cast<const clap_host_params_t*>(HostExtension(CLAP_EXT_PARAMS));
  hostThreadCheck_ =
      static_cast<const clap_host_thread_check_t*>(HostExtension(CLAP_EXT_THREAD_CHECK));
  hostLog_ = static_cast<const clap_host_log_t*>(HostExtension(CLAP_EXT_LOG));
  mainThread_ = std::this_thread::get_id();
  plugin_->SetHost(this);
  auto timer = std::make_unique<ClapIdleTimer>(
      host_, static_cast<const clap_host_timer_support_t*>(HostExtension(CLAP_EXT_TIMER_SUPPORT)));
  // The plug-in takes ownership of the timer; timer_ is a plain pointer kept for OnTimer and
  // TickNow.
  timer_ = timer.get();
  plugin_->SetIdleTimer(std::move(timer));
  // Asked after the timer is handed over, so that a registration made by then counts. If there is
  // none, Process counts frames and ticks through on_main_thread instead.
  tickByCallback_.store(!timer_->Registered());
  return true;
}

bool ClapPlugin::Activate(double sampleRate, std::uint32_t maxFrames) {
  CheckHostCallOnMainThread("activate");
  // Refused before any flag changes, so a failed activation leaves the state as it was. The finite
  // check also catches NaN, which the comparison with 0 would let through.
  if (!std::isfinite(sampleRate) || sampleRate <= 0.0 || maxFrames == 0) return false;
  // While this is set, LatencyChanged and LatencyChangeNeedsRestart ask for no restart: a latency
  // that changes during the setup is reported a few lines below, still inside the activation.
  activating_.store(true);
  plugin_->SetupProcessing(sampleRate,
                           static_cast<int>(std::min<std::uint32_t>(maxFrames, 1u << 20)));
  plugin_->ResetProcessing();
  // A reset left pending from earlier has been overtaken by the ResetProcessing above; without
  // this, OnMainThread would complete it once more.
  completeResetPending_.store(false);
  ReportLatencyIfChanged();
  activating_.store(false);
  active_.store(true);
  return true;
}

void ClapPlugin::Deactivate() {
  CheckHostCallOnMainThread("deactivate");
  active_.store(false);
  // Cleared before the edits are looked at, since RequestFlushIfEditsWait does nothing while
  // processing_ is set.
  processing_.store(false);
  RequestFlushIfEditsWait();
}

void ClapPlugin::StopProcessing() {
  CheckHostCallOnAudioThread("stop_processing");
  // Audio thread: edits pushed after the last block would wait for a block that may never come;
  // the flush request is main-thread work, so it is asked for from there.
  processing_.store(false);
  // The flag is already down here, so the OnMainThread call that follows finds processing_ false
  // and asks for the flush.
  if (!edits_.Empty() && host_ && host_->request_callback) host_->request_callback(host_);
}

// Asks for a flush when edits are queued and no process call is due to take them. While
// processing, Process drains the queue itself at the end of the block.
void ClapPlugin::RequestFlushIfEditsWait() {
  if (!processing_.load() && !edits_.Empty() && hostParams_ && hostParams_->request_flush)
    hostParams_->request_flush(host_);
}

void ClapPlugin::Reset() {
  CheckHostCallOnAudioThread("reset");
  // Audio thread: only the realtime part here; latency and tail reports are main-thread work.
  plugin_->ResetProcessingRealtime();
  // Set before the callback is requested, so that the main thread cannot arrive first and find
  // nothing to do.
  completeResetPending_.store(true);
  if (host_ && host_->request_callback) host_->request_callback(host_);
}

void ClapPlugin::OnMainThread() {
  CheckHostCallOnMainThread("on_main_thread");
  // Each exchange clears its flag before the work, so a request that arrives meanwhile is kept for
  // the next callback. The reset flag is cleared even when inactive; the reset is then dropped,
  // and the next Activate does a full one.
  if (completeResetPending_.exchange(false) && active_.load()) plugin_->CompleteReset();
  if (tickPending_.exchange(false) && timer_) timer_->TickNow();
  RequestFlushIfEditsWait();
}

void ClapPlugin::OnTimer(clap_id id) {
  if (timer_) timer_->OnTimer(id);
}

// The form in which values cross to the host: stepped parameters in their own units, the others as
// positions from 0 to 1. A stepped value of 3 is sent as 3, a continuous one at the middle of its
// travel as 0.5. AnswerParamInfo, ApplyParamValue and PerformParamEdit have to keep to the same
// split, or the host's range and values disagree.
double ClapPlugin::ExchangeValue(int index) const {
  const Param& param = plugin_->GetParam(index);
  return param.Stepped() ? param.Value() : param.Normalized();
}

void ClapPlugin::ApplyParamValue(clap_id id, double value) {
  // NaN and infinities are dropped here, ahead of the clamp, because a NaN fails every comparison.
  if (id >= static_cast<clap_id>(plugin_->NumParams()) || !std::isfinite(value)) return;
  const int index = static_cast<int>(id);
  // Out-of-range values are clamped by the base: positions to 0..1, own values to the range.
  if (plugin_->GetParam(index).Stepped())
    plugin_->SetParamFromHost(index, value, 0);
  else
    plugin_->SetParamNormalizedFromHost(index, value, 0);
}

void ClapPlugin::ApplyInputEvents(const clap_input_events_t* in) {
  if (!in || !in->size || !in->get) return;
  const std::uint32_t n = in->size(in);
  for (std::uint32_t i = 0; i < n; ++i) {
    const clap_event_header_t* h = in->get(in, i);
    // Type numbers have meaning only within their event space, so events from other spaces are
    // passed over before the type is read.
    if (!h || h->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
    // The size check makes sure the whole parameter event is there before the header is cast to
    // it. The event's time is not read: values are applied in list order before the block is
    // rendered.
    if (h->type == CLAP_EVENT_PARAM_VALUE && h->size >= sizeof(clap_event_param_value_t)) {
      const auto* ev = reinterpret_cast<const clap_event_param_value_t*>(h);
      ApplyParamValue(ev->param_id, ev->value);
    }
    // Everything else (gestures, modulation, notes, transport, MIDI) is skipped.
  }
}

// Sends queued edits to the host, oldest first. An edit is peeked, offered and popped only once
// try_push accepts it, so a full host list loses nothing and keeps begin, value and end in order.
// Without an output list the edits stay queued.
void ClapPlugin::DrainEdits(const clap_output_events_t* out) {
  if (!out || !out->try_push) return;
  ClapEdit edit;
  while (edits_.Peek(edit)) {
    bool pushed = false;
    if (edit.kind == ClapEdit::kValue) {
      clap_event_param_value_t ev{};
      ev.header.size = sizeof(ev);
      ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
      ev.header.type = CLAP_EVENT_PARAM_VALUE;
      ev.param_id = edit.paramId;
      // In CLAP, -1 for note, port, channel and key is a wildcard: the value applies to the whole
      // parameter, not to one voice. The zeroed header leaves the time at 0, the start of the
      // block.
      ev.note_id = -1;
      ev.port_index = -1;
      ev.channel = -1;
      ev.key = -1;
      ev.value = edit.value;
      pushed = out->try_push(out, &ev.header);
    } else {
      clap_event_param_gesture_t ev{};
      ev.header.size = sizeof(ev);
      ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
      ev.header.type = edit.kind == ClapEdit::kBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                     : CLAP_EVENT_PARAM_GESTURE_END;
      ev.param_id = edit.paramId;
      pushed = out->try_push(out, &ev.header);
    }
    if (!pushed) return;  // the rest goes with the next call
    edits_.Pop();
  }
}

// Used when no block is running. It shares the queue's consumer side with Process, so the two must
// not overlap.
void ClapPlugin::Flush(const clap_input_events_t* in, const clap_output_events_t* out) {
  ApplyInputEvents(in);
  DrainEdits(out);
}

// Runs one block: host events, transport, channel mapping, audio, then whatever must be told to
// the host. Pointers are laid out in fixed arrays on the stack, so nothing is allocated for them
// here.
clap_process_status ClapPlugin::Process(const clap_process_t* process) {
  CheckHostCallOnAudioThread("process");
  if (!process) return CLAP_PROCESS_ERROR;
  ApplyInputEvents(process->in_events);
  plugin_->SetTransportPlaying(process->transport &&
                               (process->transport->flags & CLAP_TRANSPORT_IS_PLAYING) != 0);

  // Host ports to the plug-in's channels, bus by bus, as its layout lays them out.
  constexpr int kMaxChannels = BlockAdapter::kMaxChannels;
  const ChannelIOConfig& io = Layout();
  const std::uint32_t inputCount = process->audio_inputs ? process->audio_inputs_count : 0;
  const std::uint32_t outputCount = process->audio_outputs ? process->audio_outputs_count : 0;
  // The first output port decides the sample size for the whole block, which fits the common
  // sample size that PortInfo requires. An input port lacking buffers of that size is treated as
  // unconnected.
  const bool use64 = outputCount > 0 && process->audio_outputs[0].data64 != nullptr;
  const double* in64[kMaxChannels] = {};
  const float* in32[kMaxChannels] = {};
  bool connected[kMaxChannels] = {};
  for (std::uint32_t port = 0; port < io.inputBuses.size() && port < inputCount; ++port) {
    const clap_audio_buffer_t& b = process->audio_inputs[port];
    const bool has = use64 ? b.data64 != nullptr : b.data32 != nullptr;
    if (!has || b.channel_count == 0) continue;
    const int first = io.FirstInputChannel(static_cast<int>(port));
    // Limited to the room left in the arrays; if the bus starts at or past kMaxChannels, width is
    // 0 or less and the loops below do not run.
    const int width = std::min(io.inputBuses[port].channels, kMaxChannels - first);
    for (int ch = 0; ch < width && static_cast<std::uint32_t>(ch) < b.channel_count; ++ch) {
      connected[first + ch] = true;
      if (use64)
        in64[first + ch] = b.data64[ch];
      else
        in32[first + ch] = b.data32[ch];
    }
    // A mono main input feeds every channel of the main bus; a narrower side-chain is left to
    // the plug-in (its further channels unconnected).
    if (port == 0 && b.channel_count == 1) {
      // With a stereo main bus and a one-channel input, channel 1 gets the same pointer as channel
      // 0, so no samples are copied. Both pointer arrays are set; the one for the unused sample
      // size just copies null.
      for (int ch = 1; ch < width; ++ch) {
        connected[first + ch] = true;
        in64[first + ch] = in64[first];
        in32[first + ch] = in32[first];
      }
    }
  }
  const int numInputs = std::min(io.NumInputChannels(), kMaxChannels);
  // Told anew for every block, so a port that disappears between two blocks is seen as unconnected
  // in the next.
  for (int c = 0; c < numInputs; ++c) plugin_->SetInputConnected(c, connected[c]);

  double* out64[kMaxChannels] = {};
  float* out32[kMaxChannels] = {};
  for (std::uint32_t port = 0; port < io.outputBuses.size() && port < outputCount; ++port) {
    clap_audio_buffer_t& b = process->audio_outputs[port];
    b.constant_mask = 0;  // the output is never marked constant
    const int first = io.FirstOutputChannel(static_cast<int>(port));
    const int width = std::min(io.outputBuses[port].channels, kMaxChannels - first);
    for (int ch = 0; ch < width && static_cast<std::uint32_t>(ch) < b.channel_count; ++ch) {
      // Channels the host gives no buffer for keep a null pointer in the array handed to
      // ProcessBuffers.
      if (use64 && b.data64)
        out64[first + ch] = b.data64[ch];
      else if (!use64 && b.data32)
        out32[first + ch] = b.data32[ch];
    }
  }
  const int numOutputs = std::min(io.NumOutputChannels(), kMaxChannels);
  // Capped at 2^30 so the unsigned count stays positive as an int.
  const int frames = static_cast<int>(std::min<std::uint32_t>(process->frames_count, 1u << 30));
  if (use64)
    plugin_->ProcessBuffers(in64, numInputs, out64, numOutputs, frames);
  else
    plugin_->ProcessBuffers(in32, numInputs, out32, numOutputs, frames);

  // The exchange stands first, so the flag is cleared even for a host without the tail extension.
  // Several tail changes since the last block lead to one call.
  if (tailChangePending_.exchange(false) && hostTail_ && hostTail_->changed)
    hostTail_->changed(host_);
  // Last, so that edits pushed while the audio was being computed can still leave with this block.
  DrainEdits(process->out_events);
  if (tickByCallback_.load(std::memory_order_relaxed)) {
    // request_callback may be called from any thread and allocates nothing here.
    framesSinceTick_ += frames;
    // At 48000 Hz and a period of 20 ms the limit is 960 frames: blocks of 512 give 512, then
    // 1024, which triggers a tick. The count restarts from 0 and the 64 frames over are not
    // carried on.
    if (framesSinceTick_ >= plugin_->GetSampleRate() * kIdleTimerPeriodMs / 1000.0) {
      framesSinceTick_ = 0.0;
      // One request at a time: until OnMainThread clears the flag, further periods ask for
      // nothing, so ticks do not pile up behind a busy main thread.
      if (!tickPending_.exchange(true) && host_ && host_->request_callback)
        host_->request_callback(host_);
    }
  }
  return CLAP_PROCESS_CONTINUE;
}

const void* ClapPlugin::GetExtension(const char* id) const {
  if (!id) return nullptr;
  struct Entry {
    const char* id;
    const void* table;
  };
  static const Entry kExtensions[] = {
      {CLAP_EXT_PARAMS, &kParams},
      {CLAP_EXT_STATE, &kState},
      {CLAP_EXT_AUDIO_PORTS, &kAudioPorts},
      {CLAP_EXT_AUDIO_PORTS_CONFIG, &kPortsConfig},
      {CLAP_EXT_LATENCY, &kLatency},
      {CLAP_EXT_TAIL, &kTail},
      {CLAP_EXT_RENDER, &kRender},
      {CLAP_EXT_TIMER_SUPPORT, &kTimerSupport},
      {CLAP_EXT_STATE_CONTEXT, &kStateContext},
  };
  // CLAP identifies extensions by string, so contents are compared, not pointers; an unknown id
  // ends in null, meaning not supported.
  for (const Entry& e : kExtensions) {
    if (std::strcmp(id, e.id) == 0) return e.table;
  }
  // The editor window exists only where the framework has a window for it.
  if (std::strcmp(id, CLAP_EXT_GUI) == 0) return ClapGuiExtension();
  return nullptr;
}

bool ClapPlugin::LoadStateFrom(const clap_istream_t* stream) {
  CheckHostCallOnMainThread("state.load");
  ByteChunk chunk;
  // An empty stream counts as a failed load. Listeners hear of a restored state only after
  // LoadState has accepted the chunk.
  if (!ReadWholeStream(stream, chunk) || chunk.Empty()) return false;
  if (plugin_->LoadState(chunk, 0) < 0) return false;
  plugin_->NotifyStateRestored();
  return true;
}

bool ClapPlugin::SelectPortsConfig(clap_id id) {
  // Ids are unsigned, so with a count of 0 every selection is refused.
  return !active_.load() && id < AnswerPortsConfigCount();
}

// The first channel configuration is the one in use for ports and processing alike. A plug-in
// without any gets an empty static layout, so the returned reference stays valid and the port
// counts are 0.
const ChannelIOConfig& ClapPlugin::Layout() const {
  static const ChannelIOConfig kNoPorts;
  const auto& configs = plugin_->ChannelIOConfigs();
  return configs.empty() ? kNoPorts : configs[0];
}

std::uint32_t ClapPlugin::PortCount(bool isInput) const {
  return static_cast<std::uint32_t>(isInput ? Layout().inputBuses.size()
                                            : Layout().outputBuses.size());
}

bool ClapPlugin::PortInfo(std::uint32_t index, bool isInput, clap_audio_port_info_t* info) const {
  if (index >= PortCount(isInput)) return false;
  const BusInfo& bus = (isInput ? Layout().inputBuses : Layout().outputBuses)[index];
  const int channels = bus.channels;
  std::memset(info, 0, sizeof(*info));
  // The id equals the index, the same index by which Process matches host ports to buses.
  info->id = index;
  std::snprintf(info->name, sizeof(info->name), "%s", bus.name.c_str());
  // All audio is processed in double precision; mixed sample sizes would need a conversion.
  info->flags = CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_PREFERS_64BITS |
                CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE |
                (index == 0 ? CLAP_AUDIO_PORT_IS_MAIN : 0u);
  info->channel_count = static_cast<std::uint32_t>(std::max(0, channels));
  // Only mono and stereo have a named port type here; for other widths null leaves the channel
  // count to speak for itself.
  info->port_type = channels == 2 ? CLAP_PORT_STEREO : (channels == 1 ? CLAP_PORT_MONO : nullptr);
  // No input is paired with an output, so the host is not invited to pass one buffer for both.
  info->in_place_pair = CLAP_INVALID_ID;
  return true;
}

// ---- Default answers ----

bool ClapPlugin::AnswerParamInfo(std::uint32_t index, clap_param_info_t* info) {
  if (index >= static_cast<std::uint32_t>(plugin_->NumParams())) return false;
  const Param& param = plugin_->GetParam(static_cast<int>(index));
  std::memset(info, 0, sizeof(*info));
  info->id = index;
  // The stepped flag tells the host that only whole values count, which is why the range below is
  // given in the parameter's own units in that case.
  info->flags = CLAP_PARAM_IS_AUTOMATABLE | (param.Stepped() ? CLAP_PARAM_IS_STEPPED : 0u) |
                (param.IsBypass() ? CLAP_PARAM_IS_BYPASS : 0u);
  std::snprintf(info->name, sizeof(info->name), "%s", param.Name().c_str());
  if (param.Stepped()) {
    info->min_value = param.Min();
    info->max_value = param.Max();
    info->default_value = param.Default();
  } else {
    info->min_value = 0.0;
    info->max_value = 1.0;
    info->default_value = param.ToNormalized(param.Default());
  }
  return true;
}

bool ClapPlugin::AnswerValueToText(clap_id id, double value, char* buffer, std::uint32_t capacity) {
  if (id >= static_cast<clap_id>(plugin_->NumParams())) return false;
  const Param& param = plugin_->GetParam(static_cast<int>(id));
  // The host's value is in exchange form; DisplayText is given the parameter's own units, so a
  // position is converted back first.
  const double v = param.Stepped() ? value : param.FromNormalized(value);
  CopyTextCut(param.DisplayText(v), buffer, capacity);
  return true;
}

bool ClapPlugin::AnswerTextToValue(clap_id id, const char* text, double* value) {
  if (id >= static_cast<clap_id>(plugin_->NumParams())) return false;
  const Param& param = plugin_->GetParam(static_cast<int>(id));
  double parsed = 0.0;
  // Text that does not parse leaves the host's output untouched.
  if (!param.ParseText(text, parsed)) return false;
  *value = param.Stepped() ? parsed : param.ToNormalized(parsed);
  return true;
}

bool ClapPlugin::AnswerStateSave(const clap_ostream_t* stream) {
  CheckHostCallOnMainThread("state.save");
  ByteChunk chunk;
  if (!plugin_->SaveState(chunk)) return false;
  return WriteAllToStream(stream, chunk.Data(), chunk.Size());
}

std::uint32_t ClapPlugin::AnswerPortsConfigCount() {
  return 0;
}

bool ClapPlugin::AnswerPortsConfig(std::uint32_t, clap_audio_ports_config_t*) {
  return false;
}

bool ClapPlugin::AnswerAdjustSize(std::uint32_t*, std::uint32_t*) {
  return true;
}

// ---- HostNotifier ----

bool ClapPlugin::RequestEditorResize(int width, int height) {
  return gui_->RequestResize(width, height);
}

void ClapPlugin::PushEdit(const ClapEdit& edit) {
  edits_.Push(edit);
  // Not processing: the host delivers the edits through a flush.
  if (!processing_.load() && hostParams_ && hostParams_->request_flush)
    hostParams_->request_flush(host_);
}

void ClapPlugin::BeginParamEdit(int index) {
  CheckOwnCallOnMainThread("gesture begin");
  if (index < 0 || index >= plugin_->NumParams()) return;
  PushEdit(ClapEdit{ClapEdit::kBegin, static_cast<std::uint32_t>(index), 0.0});
}

void ClapPlugin::PerformParamEdit(int index, double normalized) {
  CheckOwnCallOnMainThread("parameter edit");
  if (index < 0 || index >= plugin_->NumParams()) return;
  const Param& param = plugin_->GetParam(index);
  // Converted to exchange form on this side of the queue, so DrainEdits can copy the number out on
  // the audio thread without consulting the parameter.
  const double value = param.Stepped() ? param.FromNormalized(normalized) : normalized;
  PushEdit(ClapEdit{ClapEdit::kValue, static_cast<std::uint32_t>(index), value});
}

void ClapPlugin::EndParamEdit(int index) {
  CheckOwnCallOnMainThread("gesture end");
  if (index < 0 || index >= plugin_->NumParams()) return;
  PushEdit(ClapEdit{ClapEdit::kEnd, static_cast<std::uint32_t>(index), 0.0});
}

void ClapPlugin::LatencyChanged(int samples) {
  // The host may hear of a new latency only while the plug-in is being activated; Activate
  // reports it then. Active, the plug-in must be restarted for it.
  if (samples != reportedLatency_ && active_.load() && !activating_.load()) RequestRestart();
}

void ClapPlugin::ReportLatencyIfChanged() {
  const int latency = plugin_->GetLatency();
  if (latency == reportedLatency_) return;
  // Stored even if the host has no latency extension; such a host can still read the value through
  // kLatency.
  reportedLatency_ = latency;
  if (hostLatency_ && hostLatency_->changed) hostLatency_->changed(host_);
}

void ClapPlugin::TailChanged(int) {
  // The host hears of it on the audio thread, at the start of the next process call's end.
  tailChangePending_.store(true);
}

void ClapPlugin::AllParamValuesChanged() {
  CheckOwnCallOnMainThread("params.rescan");
  const auto* params = static_cast<const clap_host_params_t*>(HostExtension(CLAP_EXT_PARAMS));
  // Announces changed values only; names, ranges and the parameter list are not declared changed.
  if (params && params->rescan) params->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
}

void ClapPlugin::MarkDirty() {
  CheckOwnCallOnMainThread("state.mark_dirty");
  // Looked up on every call, as a host may add the extension late.
  const auto* state = static_cast<const clap_host_state_t*>(HostExtension(CLAP_EXT_STATE));
  if (state && state->mark_dirty) state->mark_dirty(host_);
}

bool ClapPlugin::LatencyChangeNeedsRestart() const {
  return active_.load() && !activating_.load();
}

void ClapPlugin::RequestRestart() {
  if (host_ && host_->request_restart) host_->request_restart(host_);
}

// ---- Protocol checks ----

bool ClapPlugin::IsMainThread() const {
  // The host's own answer comes first, as it may know of threads this object cannot tell apart;
  // otherwise the thread that ran Init counts as the main one.
  if (hostThreadCheck_ && hostThreadCheck_->is_main_thread)
    return hostThreadCheck_->is_main_thread(host_);
  return std::this_thread::get_id() == mainThread_;
}

void ClapPlugin::CheckHostCallOnMainThread(const char* call) const {
  if (!ProtocolChecksActive()) return;
  if (IsMainThread()) return;
  char what[96];
  std::snprintf(what, sizeof(what), "CLAP host called %s off the main thread", call);
  if (hostLog_ && hostLog_->log) hostLog_->log(host_, CLAP_LOG_HOST_MISBEHAVING, what);
  ReportProtocolViolation(what);
}

void ClapPlugin::CheckHostCallOnAudioThread(const char* call) const {
  // Unlike the main thread, the audio thread has no fallback: without the host's thread-check
  // there is nothing to compare with, so the check is skipped.
  if (!ProtocolChecksActive() || !hostThreadCheck_ || !hostThreadCheck_->is_audio_thread) return;
  if (hostThreadCheck_->is_audio_thread(host_)) return;
  char what[96];
  std::snprintf(what, sizeof(what), "CLAP host called %s off the audio thread", call);
  if (hostLog_ && hostLog_->log) hostLog_->log(host_, CLAP_LOG_HOST_MISBEHAVING, what);
  ReportProtocolViolation(what);
}

void ClapPlugin::CheckOwnCallOnMainThread(const char* call) const {
  if (!ProtocolChecksActive()) return;
  if (IsMainThread()) return;
  char what[96];
  std::snprintf(what, sizeof(what), "plug-in sent %s to the CLAP host off the main thread", call);
  // Same test as for host calls, but logged as the plug-in misbehaving, since here this side made
  // the call.
  if (hostLog_ && hostLog_->log) hostLog_->log(host_, CLAP_LOG_PLUGIN_MISBEHAVING, what);
  ReportProtocolViolation(what);
}

}  // namespace kestin::framework
