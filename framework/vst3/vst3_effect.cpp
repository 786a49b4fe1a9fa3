// The component and processor half of the single-component VST3 effect: life cycle, run loop and
// idle ticks, buses, state, processing and the host notifier. The edit-controller half is
// vst3_controller.cpp.
#include "framework/vst3/vst3_effect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/core/protocol_check.h"
#include "framework/vst3/vst3_idle_timer.h"
#include "framework/vst3/vst3_text.h"
#include "framework/vst3/vst3_view.h"

namespace kestin::framework::vst3 {

using namespace kestin::vst3;

namespace {

// The speaker arrangement of a bus of this many channels (0: none the wrapper offers).
SpeakerArrangement ArrangementFor(int channels) {
  return channels == 1 ? kMono : channels == 2 ? kStereo : 0;
}

template <typename Sample>
Sample* const* ChannelsOf(const AudioBusBuffers& bus) {
  if constexpr (sizeof(Sample) == sizeof(double))
    return bus.channelBuffers64;
  else
    return bus.channelBuffers32;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

Vst3Effect::Vst3Effect(std::unique_ptr<PluginBase> plugin) : plugin_(std::move(plugin)) {
  inputActive_[0] = true;
  outputActive_[0] = true;
  plugin_->SetHost(this);
  reportedLatency_ = plugin_->GetLatency();
  BuildParamList();
#if defined(_WIN32)
  // The timer belongs to the thread that creates the object: the host's UI thread.
  plugin_->SetIdleTimer(
      MakeThreadIdleTimer([this](const std::function<void()>& tick) { RunIdleTick(tick); }));
  tickSource_ = TickSource::kThreadTimer;
#endif
}

Vst3Effect::~Vst3Effect() {
  // Drops the host references first; this does nothing if the host has already called terminate.
  terminate();
  // A handler set outside initialize / terminate is still held.
  if (handler_) handler_->release();
  handler_ = nullptr;
  // The timer stops and the back pointer is cleared before the plug-in goes, so neither a tick nor
  // a notification can arrive while members are being destroyed.
  plugin_->StopIdleTimer();
  plugin_->SetHost(nullptr);
  plugin_.reset();
}

// ---- FUnknown

tresult Vst3Effect::queryInterface(const TUID queriedId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // Several bases derive from FUnknown, so one of them has to be picked. Answering FUnknown
  // through IComponent each time gives the host a stable pointer for comparing object identity.
  if (SameUid(queriedId, FUnknown::iid) || SameUid(queriedId, IPluginBase::iid) ||
      SameUid(queriedId, IComponent::iid))
    *obj = static_cast<IComponent*>(this);
  else if (SameUid(queriedId, IAudioProcessor::iid))
    *obj = static_cast<IAudioProcessor*>(this);
  else if (SameUid(queriedId, IProcessContextRequirements::iid))
    *obj = static_cast<IProcessContextRequirements*>(this);
  else if (SameUid(queriedId, IEditController::iid))
    *obj = static_cast<IEditController*>(this);
  else if (SameUid(queriedId, IEditController2::iid))
    *obj = static_cast<IEditController2*>(this);
  else if (SameUid(queriedId, IConnectionPoint::iid))
    *obj = static_cast<IConnectionPoint*>(this);
  else if (SameUid(queriedId, IUnitInfo::iid))
    *obj = static_cast<IUnitInfo*>(this);
  else if (SameUid(queriedId, IMidiMapping::iid))
    *obj = static_cast<IMidiMapping*>(this);
  else if (SameUid(queriedId, IInfoListener::iid))
    *obj = static_cast<IInfoListener*>(this);
  else
    return kNoInterface;
  // The reference belongs to the caller, who must release it.
  addRef();
  return kResultOk;
}

uint32 Vst3Effect::addRef() {
  return ++refs_;
}

uint32 Vst3Effect::release() {
  // The count is copied to a local because refs_ no longer exists once the object has deleted
  // itself.
  uint32 left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ---- IPluginBase

tresult Vst3Effect::initialize(FUnknown* context) {
  std::unique_lock<std::recursive_mutex> lock(mainMutex_);
  if (initialised_) return kResultFalse;  // a second initialize is refused
  initialised_ = true;
  uiThread_ = std::this_thread::get_id();
  if (context != nullptr) {
    context->addRef();
    hostContext_ = context;
    IHostApplication* app = nullptr;
    if (context->queryInterface(IHostApplication::iid.bytes, reinterpret_cast<void**>(&app)) ==
            kResultOk &&
        app) {
      String128 name{};
      if (app->getName(name) == kResultOk) hostName_ = Utf16ToUtf8(name, 128);
      app->release();
    }
    std::string lower = Lower(hostName_);
    hostIsWaveLab_ = lower.find("wavelab") != std::string::npos &&
                     lower.find("wavelab elements") == std::string::npos;
  }
  lock.unlock();
  ChooseIdleTimer();
  return kResultOk;
}

bool Vst3Effect::UseRunLoopOf(FUnknown* object, TickSource source) {
#if defined(_WIN32)
  (void)object;
  (void)source;
  return false;
#else
  linux_ui::IRunLoop* loop = nullptr;
  if (object == nullptr ||
      object->queryInterface(linux_ui::IRunLoop::iid.bytes, reinterpret_cast<void**>(&loop)) !=
          kResultOk ||
      loop == nullptr)
    return false;
  plugin_->SetIdleTimer(
      MakeRunLoopIdleTimer(loop, [this](const std::function<void()>& tick) { RunIdleTick(tick); }));
  loop->release();
  tickSource_ = source;
  return true;
#endif
}

void Vst3Effect::ChooseIdleTimer() {
#if !defined(_WIN32)
  if (!initialised_) return;
  // Hosts offer their Linux run loop on the context, on the component handler, or only on a
  // view's frame; headless, some offer none. The tick must come in every host, or a Phase Mode
  // change fades out and never completes.
  if (UseRunLoopOf(hostContext_, TickSource::kContext)) return;
  if (UseRunLoopOf(handler_, TickSource::kHandler)) return;
  if (tickSource_ == TickSource::kOwnThread) return;
  plugin_->SetIdleTimer(
      MakeOwnThreadIdleTimer([this](const std::function<void()>& tick) { RunIdleTick(tick); }));
  tickSource_ = TickSource::kOwnThread;
#endif
}

void Vst3Effect::UseViewFrame(FUnknown* frame) {
#if defined(_WIN32)
  (void)frame;
#else
  if (!initialised_) return;
  if (frame == nullptr) {
    // The frame's loop may stop with its view.
    if (tickSource_ == TickSource::kViewFrame) {
      tickSource_ = TickSource::kNone;
      ChooseIdleTimer();
    }
    return;
  }
  if (tickSource_ == TickSource::kOwnThread) UseRunLoopOf(frame, TickSource::kViewFrame);
#endif
}

tresult Vst3Effect::terminate() {
  if (!initialised_) return kResultOk;
#if !defined(_WIN32)
  // The run loops belong to the host objects released here; our own thread is joined (without
  // the main-thread lock, which its tick takes).
  plugin_->SetIdleTimer(std::make_unique<ManualIdleTimer>());
  tickSource_ = TickSource::kNone;
#endif
  std::lock_guard<std::recursive_mutex> lock(mainMutex_);
  initialised_ = false;
  if (handler_) handler_->release();
  handler_ = nullptr;
  if (hostContext_) hostContext_->release();
  hostContext_ = nullptr;
  return kResultOk;
}

// ---- IComponent

tresult Vst3Effect::getControllerClassId(TUID) {
  return kNotImplemented;
}  // the controller is this object
tresult Vst3Effect::setIoMode(IoMode) {
  return kResultOk;
}

const ChannelIOConfig& Vst3Effect::Layout() const {
  static const ChannelIOConfig kNoBuses;
  const auto& configs = plugin_->ChannelIOConfigs();
  return configs.empty() ? kNoBuses : configs[0];
}

const std::vector<kestin::framework::BusInfo>& Vst3Effect::Buses(BusDirection dir) const {
  return dir == kInput ? Layout().inputBuses : Layout().outputBuses;
}

int32 Vst3Effect::getBusCount(MediaType type, BusDirection dir) {
  if (type != kAudio || (dir != kInput && dir != kOutput)) return 0;
  return static_cast<int32>(std::min<size_t>(Buses(dir).size(), kMaxBuses));
}

tresult Vst3Effect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                               kestin::vst3::BusInfo& bus) {
  if (type != kAudio || index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
  const kestin::framework::BusInfo& layout = Buses(dir)[static_cast<size_t>(index)];
  std::memset(&bus, 0, sizeof(bus));
  bus.mediaType = kAudio;
  bus.direction = dir;
  bus.channelCount = layout.channels;
  CopyUtf8ToUtf16(layout.name.c_str(), bus.name, 128);
  if (index == 0) {
    bus.busType = kMain;
    bus.flags = kestin::vst3::BusInfo::kDefaultActive;
  } else {
    bus.busType = kAux;
    bus.flags = 0;  // auxiliary buses (the side-chain) start switched off
  }
  return kResultOk;
}

tresult Vst3Effect::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
  return kNotImplemented;
}

tresult Vst3Effect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  if (type != kAudio || index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
  (dir == kInput ? inputActive_ : outputActive_)[index] = state != 0;
  return kResultOk;
}

tresult Vst3Effect::setActive(TBool) {
  return kResultOk;
}

// Collects the stream until a read fails or delivers nothing. It returns false only when the data
// exceed kMaxStateBytes, and chunk is then untouched. A read error looks the same as the end of
// the data, so a state cut short has to be caught by the caller's LoadState.
bool Vst3Effect::ReadStateStream(IBStream* stream, ByteChunk& chunk) {
  // Gathered in a doubling buffer: the chunk grows in fixed steps, which would copy a large
  // state over and over.
  std::vector<uint8_t> bytes;
  uint8_t piece[kStateReadPiece];
  for (;;) {
    int32 got = 0;
    tresult r = stream->read(piece, kStateReadPiece, &got);
    // For the flagged host the result code is ignored and the byte count alone ends the loop.
    if (r != kResultOk && !hostIsWaveLab_) break;
    if (got <= 0) break;
    // A stream claiming more bytes than were asked for is cut to the size of piece, so the insert
    // below stays inside the array.
    const size_t n = static_cast<size_t>(std::min<int32>(got, kStateReadPiece));
    if (bytes.size() + n > kMaxStateBytes) return false;
    bytes.insert(bytes.end(), piece, piece + n);
  }
  chunk.PutBytes(bytes.data(), bytes.size());
  return true;
}

int32_t Vst3Effect::BypassWord() const {
  for (const ParameterInfo& info : paramList_)
    if ((info.flags & ParameterInfo::kIsBypass) &&
        info.id < static_cast<ParamID>(plugin_->NumParams()))
      return plugin_->SavedParamValue(static_cast<int>(info.id)) >= 0.5 ? 1 : 0;
  return 0;
}

void Vst3Effect::FinishRestore() {
  // NotifyStateRestored may itself lead to AllParamValuesChanged, which sets this flag. Clearing
  // it first shows whether that happened, so the host is told about the new values without a
  // second, redundant restart from here.
  restartSent_ = false;
  plugin_->NotifyStateRestored();
  if (!restartSent_) AllParamValuesChanged();
}

tresult Vst3Effect::setState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  std::lock_guard<std::recursive_mutex> lock(mainMutex_);
  ByteChunk chunk;
  if (!ReadStateStream(state, chunk) || chunk.Empty()) return kResultFalse;
  // The bypass word follows the chunk. Reading the state from all but the last four bytes
  // succeeds only when the word is there (the plug-in's chunks say their own length), and a
  // refused read changes nothing. A stream of the chunk alone (another format's state, a preset
  // handed over as a state) is read whole: the word is redundant, Bypass is in the chunk.
  bool loaded = false;
  if (chunk.Size() >= 4) {
    uint8_t word[4];
    std::memcpy(word, chunk.Data() + chunk.Size() - 4, 4);
    chunk.Resize(chunk.Size() - 4);
    loaded = plugin_->LoadState(chunk, 0) >= 0;
    if (!loaded) chunk.PutBytes(word, 4);
  }
  // Read whole only when it is one state and nothing else: a chunk short of its end followed
  // by a word is not one.
  if (!loaded && (!plugin_->StateFillsChunk(chunk) || plugin_->LoadState(chunk, 0) < 0))
    return kResultFalse;
  FinishRestore();
  return kResultOk;
}

tresult Vst3Effect::getState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  std::lock_guard<std::recursive_mutex> lock(mainMutex_);
  ByteChunk chunk;
  plugin_->BeginStateSave();
  if (!plugin_->SaveState(chunk) || chunk.Empty()) return kResultFalse;
  uint32_t word = static_cast<uint32_t>(BypassWord());  // from the value the chunk holds
  uint8_t le[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                   static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  chunk.PutBytes(le, 4);
  size_t done = 0;
  while (done < chunk.Size()) {
    int32 wrote = 0;
    int32 want = static_cast<int32>(std::min<size_t>(chunk.Size() - done, 1u << 30));
    if (state->write(chunk.Data() + done, want, &wrote) != kResultOk || wrote <= 0)
      return kResultFalse;
    done += static_cast<size_t>(wrote);
  }
  return kResultOk;
}

// ---- IAudioProcessor

tresult Vst3Effect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                       SpeakerArrangement* outputs, int32 numOuts) {
  // Only the plug-in's own layout: every bus, each with its own channel count.
  if (numIns != getBusCount(kAudio, kInput) || numOuts != getBusCount(kAudio, kOutput))
    return kResultFalse;
  if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)) return kResultFalse;
  for (int32 i = 0; i < numIns; ++i)
    if (inputs[i] != ArrangementFor(Layout().inputBuses[static_cast<size_t>(i)].channels))
      return kResultFalse;
  for (int32 i = 0; i < numOuts; ++i)
    if (outputs[i] != ArrangementFor(Layout().outputBuses[static_cast<size_t>(i)].channels))
      return kResultFalse;
  return kResultOk;
}

tresult Vst3Effect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  if (index < 0 || index >= getBusCount(kAudio, dir)) return kInvalidArgument;
  arr = ArrangementFor(Buses(dir)[static_cast<size_t>(index)].channels);
  return kResultOk;
}

tresult Vst3Effect::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue
                                                                            : kResultFalse;
}

uint32 Vst3Effect::getLatencySamples() {
  return static_cast<uint32>(std::max(0, plugin_->GetLatency()));
}

tresult Vst3Effect::setupProcessing(ProcessSetup& setup) {
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64)
    return kResultFalse;
  if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0 || setup.maxSamplesPerBlock <= 0)
    return kInvalidArgument;
  std::lock_guard<std::recursive_mutex> lock(mainMutex_);
  sampleSize_ = setup.symbolicSampleSize;
  try {
    plugin_->SetupProcessing(setup.sampleRate,
                             std::min(setup.maxSamplesPerBlock, kMaxPreparedBlock));
  } catch (const std::bad_alloc&) {
    // Nothing may escape through the interface; a failed sizing leaves scratch that does not
    // match its frame count, so it is sized again for the smallest block.
    plugin_->SetupProcessing(plugin_->GetSampleRate(), 1);
    return kOutOfMemory;
  }
  plugin_->ResetProcessing();
  return kResultOk;
}

tresult Vst3Effect::setProcessing(TBool state) {
  if (state) return kResultOk;
  // Hosts may stop processing on the audio thread: there only the part of the reset that
  // allocates nothing and calls no host function; the idle tick reports latency and tail.
  if (std::this_thread::get_id() == uiThread_) {
    std::lock_guard<std::recursive_mutex> lock(mainMutex_);
    plugin_->ResetProcessing();
  } else {
    plugin_->ResetProcessingRealtime();
  }
  return kResultOk;
}

tresult Vst3Effect::process(ProcessData& data) {
  // Parameter changes first: the last point of each queue, before the block.
  if (IParameterChanges* changes = data.inputParameterChanges) {
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
      IParamValueQueue* queue = changes->getParameterData(i);
      if (queue == nullptr) continue;
      const int32 points = queue->getPointCount();
      int32 offset = 0;
      ParamValue value = 0.0;
      if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
      const ParamID id = queue->getParameterId();
      if (id < static_cast<ParamID>(plugin_->NumParams())) {
        // Non-finite values are ignored and out-of-range ones clamped by the plug-in base.
        plugin_->SetParamNormalizedFromHost(static_cast<int>(id), value, 0);
      } else if (id == kPresetParamId && std::isfinite(value) && plugin_->NumPresets() > 0) {
        // A recall allocates: the UI thread's idle tick carries it out.
        const int steps = std::max(1, plugin_->NumPresets() - 1);
        pendingProgram_.store(static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * steps)),
                              std::memory_order_release);
      }
    }
  }
  if (data.processContext != nullptr)
    plugin_->SetTransportPlaying((data.processContext->state & ProcessContext::kPlaying) != 0);

  // Which input buses carry the host's signal: the main bus when active and given (the channels
  // the host leaves out read zeros), an auxiliary bus only when active and given in full. The
  // main bus's channels count as connected throughout; an auxiliary bus's follow it.
  const ChannelIOConfig& io = Layout();
  const int inputBuses = getBusCount(kAudio, kInput);
  bool inputOn[kMaxBuses] = {};
  for (int b = 0; b < inputBuses; ++b) {
    const int channels = io.inputBuses[static_cast<size_t>(b)].channels;
    inputOn[b] = inputActive_[b].load(std::memory_order_relaxed) && data.numInputs > b &&
                 data.inputs != nullptr && data.inputs[b].channelBuffers32 != nullptr &&
                 (b == 0 || data.inputs[b].numChannels >= channels);
    if (b == 0) continue;
    const int first = io.FirstInputChannel(b);
    for (int c = 0; c < channels; ++c) plugin_->SetInputConnected(first + c, inputOn[b]);
  }

  if (data.numSamples <= 0) return kResultOk;  // a flush: changes applied, nothing processed
  if (data.numOutputs < 1 || data.outputs == nullptr || data.outputs[0].channelBuffers32 == nullptr)
    return kResultOk;
  if (data.symbolicSampleSize == kSample64)
    ProcessBuses<double>(data, inputOn);
  else
    ProcessBuses<float>(data, inputOn);
  return kResultOk;
}

template <typename Sample>
void Vst3Effect::ProcessBuses(ProcessData& data, const bool* inputOn) {
  constexpr int kMaxChannels = BlockAdapter::kMaxChannels;
  const ChannelIOConfig& io = Layout();
  const int inputBuses = getBusCount(kAudio, kInput);
  const int outputBuses = std::min<int>(getBusCount(kAudio, kOutput), data.numOutputs);
  const Sample* in[kMaxChannels] = {};
  Sample* out[kMaxChannels] = {};
  for (int b = 0; b < inputBuses; ++b) {
    if (!inputOn[b]) continue;
    const AudioBusBuffers& bus = data.inputs[b];
    const int first = io.FirstInputChannel(b);
    for (int c = 0; c < io.inputBuses[static_cast<size_t>(b)].channels; ++c)
      if (bus.numChannels > c && first + c < kMaxChannels)
        in[first + c] = ChannelsOf<Sample>(bus)[c];
  }
  for (int b = 0; b < outputBuses; ++b) {
    AudioBusBuffers& bus = data.outputs[b];
    if (bus.channelBuffers32 == nullptr) continue;
    bus.silenceFlags = 0;
    const int first = io.FirstOutputChannel(b);
    for (int c = 0; c < io.outputBuses[static_cast<size_t>(b)].channels; ++c)
      if (bus.numChannels > c && first + c < kMaxChannels)
        out[first + c] = ChannelsOf<Sample>(bus)[c];
  }
  plugin_->ProcessBuffers(in, std::min(io.NumInputChannels(), kMaxChannels), out,
                          std::min(io.NumOutputChannels(), kMaxChannels), data.numSamples);
  // A channel whose whole block is exactly zero is flagged silent, so the host may skip work
  // after it; any other sample clears its flag.
  for (int b = 0; b < outputBuses; ++b) {
    AudioBusBuffers& bus = data.outputs[b];
    if (bus.channelBuffers32 == nullptr) continue;
    const int first = io.FirstOutputChannel(b);
    uint64 silent = 0;
    for (int c = 0; c < io.outputBuses[static_cast<size_t>(b)].channels && c < 64; ++c) {
      if (bus.numChannels <= c || first + c >= kMaxChannels) continue;
      const Sample* x = ChannelsOf<Sample>(bus)[c];
      if (x == nullptr) continue;
      int i = 0;
      while (i < data.numSamples && x[i] == Sample(0)) ++i;
      if (i == data.numSamples) silent |= uint64{1} << c;
    }
    bus.silenceFlags = silent;
  }
}

uint32 Vst3Effect::getTailSamples() {
  return static_cast<uint32>(std::max(0, plugin_->GetTailSize()));
}

uint32 Vst3Effect::getProcessContextRequirements() {
  return IProcessContextRequirements::kNeedTransportState;
}

// ---- HostNotifier

void Vst3Effect::BeginParamEdit(int index) {
  CheckUiThread("beginEdit");
  if (handler_) handler_->beginEdit(static_cast<ParamID>(index));
}

void Vst3Effect::PerformParamEdit(int index, double normalized) {
  CheckUiThread("performEdit");
  if (handler_) handler_->performEdit(static_cast<ParamID>(index), normalized);
}

void Vst3Effect::EndParamEdit(int index) {
  CheckUiThread("endEdit");
  if (handler_) handler_->endEdit(static_cast<ParamID>(index));
}

// The three below only gather: FlushHostNotifications tells the host at the next idle tick.

void Vst3Effect::LatencyChanged(int samples) {
  // Hosts restart processing on this, so only a real change is announced.
  if (reportedLatency_.exchange(samples) == samples) return;
  pendingRestart_.fetch_or(kLatencyChanged);
}

void Vst3Effect::AllParamValuesChanged() {
  restartSent_ = true;
  pendingRestart_.fetch_or(kParamValuesChanged);
}

void Vst3Effect::MarkDirty() {
  pendingDirty_.store(true);
}

void Vst3Effect::CheckUiThread(const char* call) const {
  if (!ProtocolChecksActive() || std::this_thread::get_id() == uiThread_) return;
  char what[96];
  std::snprintf(what, sizeof(what), "VST3 %s off the host's UI thread", call);
  ReportProtocolViolation(what);
}

}  // namespace kestin::framework::vst3
