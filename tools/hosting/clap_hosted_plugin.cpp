/*
 * Runs one CLAP plug-in through its life: chosen from a factory, created, initialised, activated,
 * fed blocks and destroyed. Parameter changes wait in pendingEvents until the next Process or
 * flush moves them to blockEvents and hands them over. Activation builds port buffers for the
 * configured block size, and Process copies the caller's double channels into them or points the
 * plug-in at those channels directly. Idle serves the plug-in's requests and timers. Activation
 * and deactivation must not overlap with Process, as they share the buffers and flags without a
 * lock.
 */
#include "tools/hosting/clap_hosted_plugin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ostream>

#include "tools/hosting/sample_copy.h"

namespace kestin::host {

namespace {

bool HasFeature(const clap_plugin_descriptor_t* d, const char* feature) {
  if (!d || !d->features) return false;
  for (const char* const* f = d->features; *f; ++f) {
    if (std::strcmp(*f, feature) == 0) return true;
  }
  return false;
}

std::string Text(const char* s) {
  return s ? std::string(s) : std::string();
}

// A fixed-size name array may be filled to its last byte without a terminator, so the search for
// the end is bounded by the capacity.
std::string FieldText(const char* field, std::size_t capacity) {
  return std::string(field, strnlen(field, capacity));
}

std::string FlagsText(clap_param_info_flags flags) {
  static const struct {
    clap_param_info_flags bit;
    const char* name;
  } kNames[] = {{CLAP_PARAM_IS_STEPPED, "stepped"},
                {CLAP_PARAM_IS_PERIODIC, "periodic"},
                {CLAP_PARAM_IS_HIDDEN, "hidden"},
                {CLAP_PARAM_IS_READONLY, "readonly"},
                {CLAP_PARAM_IS_BYPASS, "bypass"},
                {CLAP_PARAM_IS_AUTOMATABLE, "automatable"},
                {CLAP_PARAM_IS_MODULATABLE, "modulatable"},
                {CLAP_PARAM_REQUIRES_PROCESS, "requires-process"},
                {CLAP_PARAM_IS_ENUM, "enum"}};
  // Names join in table order with single spaces, so the stepped and automatable bits give
  // "stepped automatable"; bits outside the table are dropped.
  std::string out;
  for (const auto& n : kNames) {
    if (flags & n.bit) {
      if (!out.empty()) out += ' ';
      out += n.name;
    }
  }
  return out;
}

// Write target of SaveState's stream, reached through ctx. It borrows the caller's vector for the
// length of one save.
struct ByteSink {
  std::vector<std::uint8_t>* bytes;
};

// Read cursor of LoadState's stream. position never passes the vector's size, so the subtraction
// that finds the bytes left cannot wrap.
struct ByteSource {
  const std::vector<std::uint8_t>* bytes;
  std::size_t position;
};

}  // namespace

std::unique_ptr<ClapHostedPlugin> ClapHostedPlugin::Create(std::shared_ptr<ClapModule> module,
                                                           const std::string& pluginId,
                                                           std::string& error,
                                                           const HostOptions& options) {
  // Read before module is moved from: within one call expression the order of arguments is
  // unspecified, and the pointer might already be empty.
  const clap_plugin_factory_t* factory = module->Factory();
  return CreateWith(std::move(module), factory, pluginId, error, options);
}

std::unique_ptr<ClapHostedPlugin> ClapHostedPlugin::CreateFromFactory(
    const clap_plugin_factory_t* factory, const std::string& pluginId, std::string& error) {
  // With no module to hold, the caller must keep the factory and its code alive for as long as the
  // plug-in exists.
  return CreateWith(nullptr, factory, pluginId, error);
}

std::unique_ptr<ClapHostedPlugin> ClapHostedPlugin::CreateWith(std::shared_ptr<ClapModule> module,
                                                               const clap_plugin_factory_t* factory,
                                                               const std::string& pluginId,
                                                               std::string& error,
                                                               const HostOptions& options) {
  const std::string where = module ? module->Path() : std::string("the factory");
  std::uint32_t count = factory->get_plugin_count(factory);
  const clap_plugin_descriptor_t* chosen = nullptr;
  for (std::uint32_t i = 0; i < count && !chosen; ++i) {
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, i);
    if (!d || !d->id) continue;
    // A given id must match exactly. Without one, the first descriptor with the audio-effect
    // feature wins, and failing that the one at index 0, so a module listing an instrument and
    // then an effect opens the effect.
    if (pluginId.empty() ? HasFeature(d, "audio-effect") : pluginId == d->id) chosen = d;
  }
  if (!chosen && pluginId.empty() && count > 0) chosen = factory->get_plugin_descriptor(factory, 0);
  if (!chosen || !chosen->id) {
    error = "no plug-in " +
            (pluginId.empty() ? std::string("descriptor") : "\"" + pluginId + "\"") + " in " +
            where;
    return nullptr;
  }

  std::unique_ptr<ClapHostedPlugin> self(new ClapHostedPlugin());
  // The plug-in's code lives in the module, so self holds a share of it until after destroy has
  // run.
  self->module = std::move(module);
  self->context = std::make_unique<ClapHostContext>();
  // Has to be set before init, where a plug-in usually looks up the host's extensions.
  self->context->offerTimers = options.clapTimerSupport;
  self->plugin = factory->create_plugin(factory, self->context->Host(), chosen->id);
  if (!self->plugin) {
    error = std::string("create_plugin refused ") + chosen->id;
    return nullptr;
  }
  // A return from here drops self, whose destructor calls destroy, so a plug-in that failed init
  // is still released.
  if (!self->plugin->init(self->plugin)) {
    error = std::string("init failed for ") + chosen->id;
    return nullptr;
  }
  self->initialised = true;
  // CLAP allows these lookups once init is under way, not before. A plug-in need not offer any of
  // the extensions, so the methods here test the pointers before use.
  self->params = self->Extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  self->state = self->Extension<clap_plugin_state_t>(CLAP_EXT_STATE);
  self->stateContextExt = self->Extension<clap_plugin_state_context_t>(CLAP_EXT_STATE_CONTEXT);
  self->audioPorts = self->Extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
  self->portsConfig =
      self->Extension<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  self->latency = self->Extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
  self->tail = self->Extension<clap_plugin_tail_t>(CLAP_EXT_TAIL);
  self->timerSupport = self->Extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
  return self;
}

// The body runs before the members are destroyed, so the host context and the module outlive the
// plug-in's last calls. An active plug-in is deactivated first, as CLAP requires before destroy.
ClapHostedPlugin::~ClapHostedPlugin() {
  if (plugin) {
    if (active) DeactivateNow();
    // destroy is allowed without a successful init.
    plugin->destroy(plugin);
    plugin = nullptr;
  }
}

void ClapHostedPlugin::PrintInfo(std::ostream& out) {
  const clap_plugin_descriptor_t* d = plugin->desc;
  // A plug-in made from a bare factory has no module entry to report a version, so the host's own
  // CLAP version is printed.
  const clap_version_t& v = module ? module->Entry()->clap_version : kClapVersion;
  out << "Format: CLAP " << v.major << '.' << v.minor << '.' << v.revision << "\n";
  out << "Module: " << (module ? module->Path() : std::string("(in process)")) << "\n";
  if (d) {
    out << "Descriptor:\n";
    out << "  id: " << Text(d->id) << "\n";
    out << "  name: " << Text(d->name) << "\n";
    out << "  vendor: " << Text(d->vendor) << "\n";
    out << "  url: " << Text(d->url) << "\n";
    out << "  manual url: " << Text(d->manual_url) << "\n";
    out << "  support url: " << Text(d->support_url) << "\n";
    out << "  version: " << Text(d->version) << "\n";
    out << "  description: " << Text(d->description) << "\n";
    out << "  features:";
    if (d->features) {
      for (const char* const* f = d->features; *f; ++f) out << ' ' << *f;
    }
    out << "\n";
  }
  for (int dir = 0; dir < 2; ++dir) {
    bool isInput = dir == 0;
    out << (isInput ? "Audio inputs:" : "Audio outputs:");
    std::uint32_t n = audioPorts ? audioPorts->count(plugin, isInput) : 0;
    if (n == 0) out << " none";
    out << "\n";
    for (std::uint32_t i = 0; i < n; ++i) {
      clap_audio_port_info_t info{};
      if (!audioPorts->get(plugin, i, isInput, &info)) continue;
      out << "  " << i << ": \"" << FieldText(info.name, sizeof(info.name)) << "\" id " << info.id
          << ", " << info.channel_count << " channels, type "
          << (info.port_type ? info.port_type : "(none)");
      if (info.flags & CLAP_AUDIO_PORT_IS_MAIN) out << ", main";
      if (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) out << ", 64-bit";
      if (info.flags & CLAP_AUDIO_PORT_PREFERS_64BITS) out << ", prefers 64-bit";
      if (info.in_place_pair != CLAP_INVALID_ID) out << ", in place with " << info.in_place_pair;
      out << "\n";
    }
  }
  out << "Audio port configurations:";
  std::uint32_t configs = portsConfig ? portsConfig->count(plugin) : 0;
  if (configs == 0) out << " none";
  out << "\n";
  for (std::uint32_t i = 0; i < configs; ++i) {
    clap_audio_ports_config_t c{};
    if (!portsConfig->get(plugin, i, &c)) continue;
    out << "  " << i << ": \"" << FieldText(c.name, sizeof(c.name)) << "\" id " << c.id << ", "
        << c.input_port_count << " input ports, " << c.output_port_count << " output ports";
    if (c.has_main_input)
      out << ", main input " << c.main_input_channel_count << " "
          << (c.main_input_port_type ? c.main_input_port_type : "(none)");
    if (c.has_main_output)
      out << ", main output " << c.main_output_channel_count << " "
          << (c.main_output_port_type ? c.main_output_port_type : "(none)");
    out << "\n";
  }
  out << "Latency: " << LatencySamples() << " samples\n";
  std::uint32_t t = TailSamples();
  out << "Tail: " << (t == 0xFFFFFFFFu ? std::string("infinite") : std::to_string(t) + " samples")
      << "\n";
  int n = ParamCount();
  out << "Parameters: " << n << "\n";
  for (int i = 0; i < n; ++i) {
    HostParamInfo info;
    if (!GetParamInfo(i, info)) continue;
    out << "  " << info.id << " \"" << info.name << "\" [" << info.minValue << " .. "
        << info.maxValue << "] default " << info.defaultValue << " \"" << info.defaultText << "\"";
    if (!info.flags.empty()) out << " (" << info.flags << ")";
    out << "\n";
  }
  out << "Programs: none (CLAP)\n";
}

int ClapHostedPlugin::ParamCount() {
  return params ? static_cast<int>(params->count(plugin)) : 0;
}

bool ClapHostedPlugin::GetParamInfo(int index, HostParamInfo& info) {
  if (!params || index < 0) return false;
  clap_param_info_t raw{};
  if (!params->get_info(plugin, static_cast<std::uint32_t>(index), &raw)) return false;
  // Reset only after get_info succeeds, so a failed call leaves the caller's record as it was.
  info = HostParamInfo();
  info.id = raw.id;
  info.name = FieldText(raw.name, sizeof(raw.name));
  // CLAP parameters carry no unit; the value text holds it.
  info.flags = FlagsText(raw.flags);
  info.minValue = raw.min_value;
  info.maxValue = raw.max_value;
  info.defaultValue = raw.default_value;
  // Counts steps, not values: a stepped range of 0 to 3 gives 3. An unstepped or unbounded range
  // gives 0, which also keeps infinities away from llround.
  info.stepCount =
      (raw.flags & CLAP_PARAM_IS_STEPPED) && std::isfinite(raw.max_value - raw.min_value)
          ? static_cast<int>(std::llround(raw.max_value - raw.min_value))
          : 0;
  GetParamText(raw.id, raw.default_value, info.defaultText);
  return true;
}

bool ClapHostedPlugin::SetParamText(std::uint32_t id, const std::string& text, std::string& error) {
  if (!params) {
    error = "the plug-in has no parameters";
    return false;
  }
  double value = 0.0;
  if (!params->text_to_value(plugin, id, text.c_str(), &value)) {
    error = "parameter " + std::to_string(id) + " does not accept the text \"" + text + "\"";
    return false;
  }
  return SetParamValue(id, value, error);
}

bool ClapHostedPlugin::SetParamValue(std::uint32_t id, double formatValue, std::string& error) {
  double current = 0.0;
  // The current value is not used; get_value serves to test that the id exists before an event is
  // queued for it.
  if (!params || !params->get_value(plugin, id, &current)) {
    error = "no parameter with id " + std::to_string(id);
    return false;
  }
  // Delivered as a host does: an event at the start of the next block (or flush).
  pendingEvents.AddParamValue(id, formatValue, 0);
  return true;
}

bool ClapHostedPlugin::GetParamValue(std::uint32_t id, double& formatValue) {
  return params && params->get_value(plugin, id, &formatValue);
}

bool ClapHostedPlugin::GetParamText(std::uint32_t id, double formatValue, std::string& text) {
  if (!params) return false;
  char buffer[CLAP_NAME_SIZE] = {};
  if (!params->value_to_text(plugin, id, formatValue, buffer, sizeof(buffer))) return false;
  buffer[sizeof(buffer) - 1] = '\0';
  text = buffer;
  return true;
}

bool ClapHostedPlugin::SelectProgram(int, std::string& error) {
  error = "CLAP plug-ins have no program list";
  return false;
}

bool ClapHostedPlugin::SaveState(std::vector<std::uint8_t>& bytes, std::string& error) {
  if (!state) {
    error = "the plug-in has no state extension";
    return false;
  }
  // A stateContext of 0 selects the plain state extension. Any other value goes to the
  // state-context extension, which then has to be present.
  if (stateContext != 0 && !stateContextExt) {
    error = "the plug-in has no state-context extension";
    return false;
  }
  bytes.clear();
  ByteSink sink{&bytes};
  clap_ostream_t stream{};
  stream.ctx = &sink;
  stream.write = [](const clap_ostream_t* s, const void* buffer,
                    std::uint64_t size) -> std::int64_t {
    auto* target = static_cast<ByteSink*>(s->ctx);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    // Appends all the bytes and reports the full size, so the plug-in never has to handle a short
    // write.
    target->bytes->insert(target->bytes->end(), p, p + size);
    return static_cast<std::int64_t>(size);
  };
  if (stateContext != 0 ? !stateContextExt->save(plugin, &stream, stateContext)
                        : !state->save(plugin, &stream)) {
    error = "the plug-in failed to save its state";
    return false;
  }
  return true;
}

bool ClapHostedPlugin::LoadState(const std::vector<std::uint8_t>& bytes, std::string& error) {
  if (!state) {
    error = "the plug-in has no state extension";
    return false;
  }
  if (stateContext != 0 && !stateContextExt) {
    error = "the plug-in has no state-context extension";
    return false;
  }
  ByteSource source{&bytes, 0};
  clap_istream_t stream{};
  stream.ctx = &source;
  stream.read = [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
    auto* src = static_cast<ByteSource*>(s->ctx);
    std::size_t left = src->bytes->size() - src->position;
    // Hands out at most what is left: with 10 bytes remaining, a request for 16 gets 10 and the
    // next one gets 0, which marks the end of the stream.
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
    if (n > 0) std::memcpy(buffer, src->bytes->data() + src->position, n);
    src->position += n;
    return static_cast<std::int64_t>(n);
  };
  if (stateContext != 0 ? !stateContextExt->load(plugin, &stream, stateContext)
                        : !state->load(plugin, &stream)) {
    error = "the plug-in refused the state";
    return false;
  }
  return true;
}

// Lays out the sample storage and the matching CLAP records for one direction. The records hold
// raw pointers into ports, which is why both vectors get their full size before the loop; resizing
// ports or growing its pointer arrays later would leave the records dangling.
void ClapHostedPlugin::BuildPorts(bool isInput, std::vector<PortBuffers>& ports,
                                  std::vector<clap_audio_buffer_t>& buffers) {
  ports.clear();
  buffers.clear();
  std::uint32_t n = audioPorts ? audioPorts->count(plugin, isInput) : 0;
  ports.resize(n);
  buffers.resize(n);
  std::size_t frames = static_cast<std::size_t>(std::max(config.maxBlockFrames, 1));
  for (std::uint32_t i = 0; i < n; ++i) {
    clap_audio_port_info_t info{};
    // A port that cannot be described keeps its place with no channels, so later indices still
    // match the plug-in's numbering.
    if (!audioPorts->get(plugin, i, isInput, &info)) info.channel_count = 0;
    PortBuffers& p = ports[i];
    p.channels = info.channel_count;
    // The second input is the side-chain; left without channels it reads as unconnected.
    if (isInput && i == 1 && !config.sidechain) p.channels = 0;
    // Decided per port: 64-bit needs both the configured precision and the port's own flag, so
    // ports of one plug-in may differ.
    p.use64 =
        config.precision == Precision::k64 && (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) != 0;
    if (p.use64) {
      p.samples64.assign(p.channels, std::vector<double>(frames, 0.0));
      for (auto& ch : p.samples64) p.pointers64.push_back(ch.data());
    } else {
      p.samples32.assign(p.channels, std::vector<float>(frames, 0.0f));
      for (auto& ch : p.samples32) p.pointers32.push_back(ch.data());
    }
    clap_audio_buffer_t& b = buffers[i];
    b = clap_audio_buffer_t{};
    b.channel_count = p.channels;
    // At most one of data32 and data64 is set, and neither for a port without channels.
    b.data32 = p.use64 || p.channels == 0 ? nullptr : p.pointers32.data();
    b.data64 = p.use64 && p.channels > 0 ? p.pointers64.data() : nullptr;
  }
}

bool ClapHostedPlugin::Activate(const ProcessConfig& newConfig, std::string& error) {
  // The old activation ends before config changes, since the buffers were sized from the old block
  // size. A rejected block size therefore leaves the plug-in inactive.
  if (active) DeactivateNow();
  config = newConfig;
  if (config.maxBlockFrames < 1) {
    error = "the block size must be at least 1";
    return false;
  }
  return ActivateNow(error);
}

bool ClapHostedPlugin::ActivateNow(std::string& error) {
  BuildPorts(true, inPorts, inBuffers);
  BuildPorts(false, outPorts, outBuffers);
  // Opens the window in which the context accepts a latency change. It is closed before the result
  // is checked, so a failed activate does not leave it open.
  context->SetActivating(true);
  const bool ok = plugin->activate(plugin, config.sampleRate, 1,
                                   static_cast<std::uint32_t>(config.maxBlockFrames));
  context->SetActivating(false);
  if (!ok) {
    error = "activate failed";
    return false;
  }
  active = true;
  ++activations;
  return true;
}

void ClapHostedPlugin::Deactivate() {
  if (active) DeactivateNow();
}

void ClapHostedPlugin::DeactivateNow() {
  // Process sets this flag on its first non-empty block, so a plug-in that was activated but never
  // run skips stop_processing. CLAP wants the stop before deactivate.
  if (processing) {
    // The audio thread is idle now; this thread stands in for it.
    ClapHostContext::AudioScope audio;
    plugin->stop_processing(plugin);
    processing = false;
  }
  plugin->deactivate(plugin);
  active = false;
}

void ClapHostedPlugin::ResetOnAudioThread() {
  if (!active) return;
  ClapHostContext::AudioScope audio;
  plugin->reset(plugin);
}

bool ClapHostedPlugin::Process(const double* const in[2], const double* const aux[2],
                               double* const out[2], int frames, std::string& error) {
  if (!active) {
    error = "not activated";
    return false;
  }
  if (frames < 0 || frames > config.maxBlockFrames) {
    error = "block of " + std::to_string(frames) + " frames is outside 0.." +
            std::to_string(config.maxBlockFrames);
    return false;
  }
  ClapHostContext::AudioScope audio;
  // Taken after the checks above, so a rejected block leaves the events queued for the next one.
  // outEvents is emptied so that it holds the output of this call alone.
  blockEvents.TakeFrom(pendingEvents);
  outEvents.Clear();
  // An empty block still passes events on through flush if the plug-in has it, but neither starts
  // processing nor advances steadyTime.
  if (frames == 0) {
    if (params && params->flush) params->flush(plugin, blockEvents.List(), outEvents.List());
    return true;
  }
  if (!processing) {
    // Started here and not in ActivateNow because CLAP wants this call on the audio thread. Once
    // it succeeds, the flag prevents a repeat until DeactivateNow clears it.
    if (!plugin->start_processing(plugin)) {
      error = "start_processing failed";
      return false;
    }
    processing = true;
  }
  // 64-bit inputs read the caller's channels directly; the rest is copied into our buffers.
  auto fill = [&](PortBuffers& p, const double* const src[2]) {
    for (std::uint32_t ch = 0; ch < p.channels; ++ch) {
      // Channels after the second reuse the second source: a port with four channels reads 0, 1,
      // 1, 1.
      const double* s = src ? src[std::min<std::uint32_t>(ch, 1)] : nullptr;
      if (p.use64) {
        // Our own 64-bit input buffers hold the zeros they were made with: nothing writes them.
        p.pointers64[ch] = s ? const_cast<double*>(s) : p.samples64[ch].data();
      } else {
        CopyChannelIn(s, p.samples32[ch].data(), frames);
      }
    }
  };
  for (std::size_t port = 0; port < inPorts.size(); ++port) {
    // Port 0 takes the main input, port 1 the side-chain, and further ports get no source.
    fill(inPorts[port], port == 0 ? in : (port == 1 ? aux : nullptr));
  }
  // Lending lets the plug-in write straight into out and saves the copy at the end. It takes a
  // 64-bit first output with at least two channels and the consent of CanLendOutputs.
  const bool lendOutputs = !outPorts.empty() && outPorts[0].use64 && outPorts[0].channels >= 2 &&
                           CanLendOutputs(in, aux, out);
  // Set again for each block: pointers lent last time belong to the caller, so a block that is not
  // lent must return to our own buffers.
  if (!outPorts.empty() && outPorts[0].use64)
    for (std::uint32_t ch = 0; ch < 2 && ch < outPorts[0].channels; ++ch)
      outPorts[0].pointers64[ch] = lendOutputs ? out[ch] : outPorts[0].samples64[ch].data();

  // The plug-in sees the same transport in each block: playing at 120 beats per minute, with no
  // song position flagged.
  clap_event_transport_t transport{};
  transport.header.size = sizeof(transport);
  transport.header.type = CLAP_EVENT_TRANSPORT;
  transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
  transport.tempo = 120.0;
  transport.tsig_num = 4;
  transport.tsig_denom = 4;

  clap_process_t proc{};
  proc.steady_time = steadyTime;
  proc.frames_count = static_cast<std::uint32_t>(frames);
  proc.transport = &transport;
  proc.audio_inputs = inBuffers.data();
  proc.audio_outputs = outBuffers.data();
  proc.audio_inputs_count = static_cast<std::uint32_t>(inBuffers.size());
  proc.audio_outputs_count = static_cast<std::uint32_t>(outBuffers.size());
  proc.in_events = blockEvents.List();
  proc.out_events = outEvents.List();
  clap_process_status status = plugin->process(plugin, &proc);
  // Advanced before the status check, so a failed block counts too: after blocks of 512 and 256
  // frames it has grown by 768.
  steadyTime += frames;
  if (status == CLAP_PROCESS_ERROR) {
    error = "process returned an error";
    return false;
  }
  if (lendOutputs) return true;
  for (int ch = 0; ch < 2; ++ch) {
    double* d = out[ch];
    if (!d) continue;
    // Without an output channel to read, the caller gets silence instead of stale samples. This
    // also keeps p.channels - 1 below from wrapping at 0.
    if (outPorts.empty() || outPorts[0].channels == 0) {
      std::fill(d, d + frames, 0.0);
      continue;
    }
    PortBuffers& p = outPorts[0];
    // A mono port feeds both sides: with one channel, src is 0 for ch 0 and ch 1. Port channels
    // after the second are not copied.
    std::uint32_t src = std::min<std::uint32_t>(static_cast<std::uint32_t>(ch), p.channels - 1);
    if (p.use64)
      CopyChannelOut(p.samples64[src].data(), d, frames);
    else
      CopyChannelOut(p.samples32[src].data(), d, frames);
  }
  return true;
}

void ClapHostedPlugin::Idle() {
  // The flag is cleared before the call, so a request made inside on_main_thread survives until
  // the next Idle.
  if (context->TakeCallbackRequest()) plugin->on_main_thread(plugin);
  // While active, the request is taken without a flush here, as pending events travel with the
  // next Process.
  if (context->TakeFlushRequest() && !active && params && params->flush) {
    blockEvents.TakeFrom(pendingEvents);
    outEvents.Clear();
    params->flush(plugin, blockEvents.List(), outEvents.List());
  }
  if (timerSupport) {
    // Each call counts as kIdlePeriodMs of elapsed time, whatever the clock says, so timer
    // accuracy depends on the caller keeping that pace.
    context->DueTimers(kIdlePeriodMs, dueTimers);
    // Walks the copied ids, not the context's timer list, so the plug-in can register or
    // unregister timers inside on_timer without upsetting the loop.
    for (clap_id id : dueTimers) timerSupport->on_timer(plugin, id);
  }
  // honourRestarts is tested first, so a request stays pending while restarts are turned off. A
  // request from an inactive plug-in is taken and dropped, since there is no activation to cycle.
  if (honourRestarts && context->TakeRestartRequest() && active) {
    DeactivateNow();
    std::string error;
    ActivateNow(error);
  }
}

std::uint32_t ClapHostedPlugin::LatencySamples() {
  return latency ? latency->get(plugin) : 0;
}

std::uint32_t ClapHostedPlugin::TailSamples() {
  if (!tail) return 0;
  std::uint32_t t = tail->get(plugin);
  // Values from kClapInfiniteTail upwards all become 0xFFFFFFFF, the one mark for an endless tail
  // that PrintInfo compares against.
  return t >= kClapInfiniteTail ? 0xFFFFFFFFu : t;
}

}  // namespace kestin::host
