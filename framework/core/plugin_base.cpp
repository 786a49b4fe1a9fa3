/*
 * Links a format layer, the plug-in's overridden hooks and the editor around one set of Param
 * objects. Host changes are stored and passed to OnParamChange; editor edits are stored, reported
 * to the host and then passed to OnParamChangeUI. Audio goes through the block adapter, which is
 * handed this object as its processor, and timer ticks end in IdleTick. State saves start with
 * BeginStateSave, which forgets the values the previous save took.
 */
#include "framework/core/plugin_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/protocol_check.h"

namespace kestin::framework {

// Members initialise in declaration order, so numParams_ is ready before the arrays sized by it.
// Negative parameter or preset counts become 0.
PluginBase::PluginBase(const PluginConfig& config)
    : config_(config),
      ioConfigs_(ParseChannelIO(config.channelIO)),
      numParams_(std::max(0, config.numParams)),
      params_(std::make_unique<Param[]>(static_cast<size_t>(numParams_))),
      savedValues_(std::make_unique<double[]>(static_cast<size_t>(numParams_))),
      presets_(static_cast<size_t>(std::max(0, config.numPresets))),
      openEdits_(static_cast<size_t>(numParams_), 0),
      timer_(std::make_unique<ManualIdleTimer>()) {
  latency_.store(config.latency, std::memory_order_relaxed);
  SetEditorSize(config.editorWidth, config.editorHeight);
  // The main input bus counts as connected until the format layer says otherwise.
  const int mainChannels = ioConfigs_.empty() || ioConfigs_[0].inputBuses.empty()
                               ? 0
                               : ioConfigs_[0].inputBuses[0].channels;
  // Covers just the first input bus of the first configuration, up to kMaxChannels. Channels of
  // further buses stay unconnected until SetInputConnected says otherwise.
  for (int c = 0; c < std::min(mainChannels, BlockAdapter::kMaxChannels); ++c)
    inputConnected_[c] = true;
  adapter_.Prepare(kDefaultMaxBlockFrames, NumInputChannels(), NumOutputChannels());
  BeginStateSave();
  // The manual timer only stores the function here, so the virtual IdleTick is not reached during
  // construction. The lambda holds this, which is why the timer has to be stopped before the
  // object goes.
  timer_->Start([this] { OnIdleTimer(); });
}

void PluginBase::BeginStateSave() {
  // NaN can mark "not taken" because Param's Constrain keeps NaN out of stored values.
  std::fill(savedValues_.get(), savedValues_.get() + numParams_,
            std::numeric_limits<double>::quiet_NaN());
}

// Neither this nor SavedParamValue checks index; callers keep it within 0..NumParams()-1.
double PluginBase::ParamValueForSave(int index) {
  const double value = params_[index].Value();
  savedValues_[index] = value;
  return value;
}

double PluginBase::SavedParamValue(int index) const {
  const double saved = savedValues_[index];
  return std::isnan(saved) ? params_[index].Value() : saved;
}

PluginBase::~PluginBase() {
  // The derived class is already destroyed at this point, so a tick would reach the base IdleTick,
  // not the override. Calling StopIdleTimer before delete ends the ticks while the object is still
  // whole.
  if (timer_) timer_->Stop();
  if (ProtocolChecksActive() &&
      std::find(openEdits_.begin(), openEdits_.end(), 1) != openEdits_.end())
    ReportProtocolViolation("editor edit still open when the plug-in goes away");
}

int PluginBase::NumInputChannels() const {
  return ioConfigs_.empty() ? 0 : ioConfigs_[0].NumInputChannels();
}

int PluginBase::NumOutputChannels() const {
  return ioConfigs_.empty() ? 0 : ioConfigs_[0].NumOutputChannels();
}

void PluginBase::SetupProcessing(double sampleRate, int maxBlockFrames) {
  if (std::isfinite(sampleRate) && sampleRate > 0.0)
    sampleRate_.store(sampleRate, std::memory_order_relaxed);
  // Runs even when the rate was refused. A maximum of 0 becomes 1, and 100000 becomes 65536.
  adapter_.Prepare(std::clamp(maxBlockFrames, 1, kMaxScratchFrames), NumInputChannels(),
                   NumOutputChannels());
}

void PluginBase::SetInputConnected(int channel, bool connected) {
  // The bound is the size of the array, not the number of channels the plug-in has.
  if (channel >= 0 && channel < BlockAdapter::kMaxChannels) inputConnected_[channel] = connected;
}

bool PluginBase::IsInputConnected(int channel) const {
  return channel >= 0 && channel < BlockAdapter::kMaxChannels && inputConnected_[channel];
}

bool PluginBase::SetParamFromHost(int index, double value, int sampleOffset) {
  if (index < 0 || index >= numParams_ || !std::isfinite(value)) return false;
  // Stored before the hook, so OnParamChange reads the new value from the parameter. It takes
  // effect at once; sampleOffset is only passed on. A finite value outside the range is clamped
  // and still returns true.
  params_[index].Set(value);
  OnParamChange(index, ParamSource::kHost, sampleOffset);
  return true;
}

bool PluginBase::SetParamNormalizedFromHost(int index, double normalized, int sampleOffset) {
  if (index < 0 || index >= numParams_ || !std::isfinite(normalized)) return false;
  // Position 1.2 counts as 1.0; only non-finite positions and bad indices are refused.
  params_[index].SetNormalized(std::clamp(normalized, 0.0, 1.0));
  OnParamChange(index, ParamSource::kHost, sampleOffset);
  return true;
}

void PluginBase::ProcessBuffers(const float* const* inputs, int numInputs, float* const* outputs,
                                int numOutputs, int frames) {
  adapter_.Run(*this, inputs, numInputs, outputs, numOutputs, frames, inputConnected_);
}

void PluginBase::ProcessBuffers(const double* const* inputs, int numInputs, double* const* outputs,
                                int numOutputs, int frames) {
  adapter_.Run(*this, inputs, numInputs, outputs, numOutputs, frames, inputConnected_);
}

void PluginBase::ResetProcessing() {
  ResetProcessingRealtime();
  CompleteReset();
}

void PluginBase::NotifyStateRestored() {
  SendParamValuesToEditor();
}

bool PluginBase::RequestEditorResize(int width, int height) {
  return host_ ? host_->RequestEditorResize(width, height) : false;
}

void PluginBase::SetLatency(int samples) {
  // Stored before the host is told, so a host that asks for the latency from inside LatencyChanged
  // gets the new one. SetTailSize keeps the same order.
  latency_.store(samples, std::memory_order_relaxed);
  if (host_) host_->LatencyChanged(samples);
}

void PluginBase::SetTailSize(int samples) {
  tail_.store(samples, std::memory_order_relaxed);
  if (host_) host_->TailChanged(samples);
}

const std::string& PluginBase::PresetName(int index) const {
  static const std::string kEmpty;
  if (index < 0 || index >= NumPresets()) return kEmpty;
  return presets_[static_cast<size_t>(index)].name;
}

bool PluginBase::MakePresetFromChunk(const char* name, const ByteChunk& chunk) {
  if (filledPresets_ >= NumPresets()) return false;
  // filledPresets_ is both the count and the index of the next empty slot, so slots fill from 0
  // upwards without gaps.
  PresetSlot& slot = presets_[static_cast<size_t>(filledPresets_)];
  slot.name = name ? name : "";
  slot.chunk.Clear();
  slot.chunk.PutChunk(chunk);
  slot.filled = true;
  ++filledPresets_;
  return true;
}

bool PluginBase::MakePresetFromChunk(const char* name, ByteChunk&& chunk) {
  // Returns before the move, so a caller refused here still has its chunk intact.
  if (filledPresets_ >= NumPresets()) return false;
  PresetSlot& slot = presets_[static_cast<size_t>(filledPresets_)];
  slot.name = name ? name : "";
  slot.chunk = std::move(chunk);
  slot.filled = true;
  ++filledPresets_;
  return true;
}

bool PluginBase::RestorePreset(int index) {
  if (index < 0 || index >= NumPresets()) return false;
  const PresetSlot& slot = presets_[static_cast<size_t>(index)];
  // A negative result means the state was refused. currentPreset_ is changed only after this test,
  // so a failed restore leaves the old index in place and the editor is not refreshed.
  if (!slot.filled || LoadState(slot.chunk, 0) < 0) return false;
  currentPreset_ = index;
  NotifyStateRestored();
  return true;
}

void PluginBase::BeginInformHostOfParamChangeFromUI(int index) {
  if (index < 0 || index >= numParams_) return;
  // Violations are only reported; the edit goes on. The entry is a flag, not a counter, so one end
  // closes the edit however often it was begun.
  if (openEdits_[static_cast<size_t>(index)] && ProtocolChecksActive())
    ReportProtocolViolation("editor edit begun twice");
  openEdits_[static_cast<size_t>(index)] = 1;
  if (host_) host_->BeginParamEdit(index);
}

void PluginBase::SendParameterValueFromUI(int index, double normalized) {
  if (index < 0 || index >= numParams_) return;
  if (!openEdits_[static_cast<size_t>(index)] && ProtocolChecksActive())
    ReportProtocolViolation("editor edit performed without a begin");
  Param& param = params_[index];
  param.SetNormalized(normalized);
  // The host gets the position read back after constraining, not the raw one. With three texts 0.4
  // means 0.8, which snaps to 1 and is reported as 0.5.
  if (host_) host_->PerformParamEdit(index, param.Normalized());
  OnParamChangeUI(index, ParamSource::kUI);
}

void PluginBase::EndInformHostOfParamChangeFromUI(int index) {
  if (index < 0 || index >= numParams_) return;
  if (!openEdits_[static_cast<size_t>(index)] && ProtocolChecksActive())
    ReportProtocolViolation("editor edit ended without a begin");
  openEdits_[static_cast<size_t>(index)] = 0;
  if (host_) host_->EndParamEdit(index);
}

bool PluginBase::SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data) {
  return HandleEditorMessage(msgTag, ctrlTag, dataSize, data);
}

void PluginBase::SendParamValuesToEditor() {
  if (!editorSink_) return;
  for (int i = 0; i < numParams_; ++i)
    editorSink_->ParamValueFromDelegate(i, params_[i].Normalized());
}

void PluginBase::SetMakeGraphicsFunc(MakeGraphicsFunc func) {
  makeGraphics_ = std::move(func);
}

void PluginBase::SetLayoutFunc(LayoutFunc func) {
  layout_ = std::move(func);
}

void PluginBase::EditorWindowOpened() {
  // Set before the hook, so EditorIsOpen is already true inside EditorOpened. Closing mirrors
  // this: the flag stays set until EditorClosed returns.
  editorOpen_ = true;
  EditorOpened();
}

void PluginBase::EditorWindowClosing() {
  // Makes a repeated close harmless: EditorClosed runs once for an opened window.
  if (!editorOpen_) return;
  EditorClosed();
  editorOpen_ = false;
}

EditorState PluginBase::GetEditorState() const {
  // One load yields both halves, so width and height belong together. The scale is a separate
  // atomic and may come from a different update.
  const uint64_t size = editorSize_.load(std::memory_order_acquire);
  EditorState state;
  state.width = static_cast<int32_t>(static_cast<uint32_t>(size));
  state.height = static_cast<int32_t>(static_cast<uint32_t>(size >> 32));
  state.scale = editorScale_.load(std::memory_order_acquire);
  return state;
}

void PluginBase::SetEditorSize(int width, int height) {
  // Going through uint32_t keeps a negative width from spreading its sign bits into the height
  // half. 800 by 600 is stored as 600 * 2^32 + 800.
  editorSize_.store(static_cast<uint64_t>(static_cast<uint32_t>(width)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(height)) << 32,
                    std::memory_order_release);
}

void PluginBase::SetEditorScale(float scale) {
  editorScale_.store(scale, std::memory_order_release);
}

void PluginBase::SerializeEditorState(ByteChunk& chunk) const {
  // The namespace is spelled out because the member function of the same name hides the free one.
  framework::SerializeEditorState(GetEditorState(), chunk);
}

int64_t PluginBase::UnserializeEditorState(const ByteChunk& chunk, int64_t start) {
  EditorState state;
  const int64_t end = framework::UnserializeEditorState(chunk, start, state);
  // The bytes were read into a local, so a failure leaves the current size and scale untouched.
  if (end < 0) return -1;
  SetEditorSize(state.width, state.height);
  SetEditorScale(state.scale);
  // Comes after both stores, so GetEditorState inside the hook already returns the restored state.
  if (editorOpen_) OnEditorStateRestored(state);
  return end;
}

void PluginBase::SetIdleTimer(std::unique_ptr<IdleTimer> timer) {
  // Ignoring null keeps timer_ set, which GetIdleTimer relies on when it dereferences it.
  if (!timer) return;
  // The old timer stops before the new one starts, so the two do not both tick.
  if (timer_) timer_->Stop();
  timer_ = std::move(timer);
  timer_->Start([this] { OnIdleTimer(); });
}

void PluginBase::StopIdleTimer() {
  // The stopped timer stays owned; SetIdleTimer can still replace it and start ticking again.
  if (timer_) timer_->Stop();
}

}  // namespace kestin::framework
