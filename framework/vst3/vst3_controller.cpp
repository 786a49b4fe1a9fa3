// The edit-controller half of the single-component VST3 effect: parameters and their texts,
// program changes, the component handler and the deferred host notifications, the editor view,
// units and the factory program list. The component and processor half is vst3_effect.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "framework/core/protocol_check.h"
#include "framework/vst3/vst3_effect.h"
#include "framework/vst3/vst3_idle_timer.h"
#include "framework/vst3/vst3_text.h"
#include "framework/vst3/vst3_view.h"

namespace kestin::framework::vst3 {

using namespace kestin::vst3;

// ---- IEditController

void Vst3Effect::BuildParamList() {
  // Reserved once at its final size: about 0.9 KB an entry, so growing by doubling would
  // allocate and drop as much again.
  paramList_.clear();
  // The comparison adds one entry, for the preset parameter, when there are presets.
  paramList_.reserve(static_cast<size_t>(plugin_->NumParams()) + (plugin_->NumPresets() > 0));
  for (int i = 0; i < plugin_->NumParams(); ++i) {
    const Param& p = plugin_->GetParam(i);
    ParameterInfo info{};
    // A plug-in parameter's id is its index. The methods below therefore test id < NumParams()
    // first, and kPresetParamId has to lie outside that range.
    info.id = static_cast<ParamID>(i);
    CopyUtf8ToUtf16(p.Name().c_str(), info.title, 128);
    CopyUtf8ToUtf16(p.Name().c_str(), info.shortTitle, 128);
    CopyUtf8ToUtf16(p.Label().c_str(), info.units, 128);
    // In VST3 a step count of 0 means a continuous parameter; otherwise it is the number of values
    // less one.
    info.stepCount = p.Stepped() ? p.StepCount() : 0;
    info.defaultNormalizedValue = p.ToNormalized(p.Default());
    info.unitId = kRootUnitId;
    // BypassWord finds the bypass parameter by its kIsBypass flag when the state is saved, so the
    // flag matters beyond what the host shows.
    info.flags = ParameterInfo::kCanAutomate |
                 (p.Type() == ParamType::kEnum ? ParameterInfo::kIsList : 0) |
                 (p.IsBypass() ? ParameterInfo::kIsBypass : 0);
    paramList_.push_back(info);
  }
  if (plugin_->NumPresets() > 0) {
    ParameterInfo info{};
    info.id = kPresetParamId;
    CopyUtf8ToUtf16("Preset", info.title, 128);
    CopyUtf8ToUtf16("Preset", info.shortTitle, 128);
    // Five presets make 4 steps. At least 1, because 0 would declare the parameter continuous when
    // there is a single preset.
    info.stepCount = std::max(1, plugin_->NumPresets() - 1);
    info.defaultNormalizedValue = 0.0;
    info.unitId = kRootUnitId;
    info.flags =
        ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
    paramList_.push_back(info);
  }
}

// The pointer leads into paramList_ and is valid only until the list is next rebuilt; null for an
// unknown id.
ParameterInfo* Vst3Effect::FindParamInfo(ParamID id) {
  for (ParameterInfo& info : paramList_)
    if (info.id == id) return &info;
  return nullptr;
}

tresult Vst3Effect::setComponentState(IBStream* state) {
  // One object: the component's setState has already applied everything.
  return state == nullptr ? kInvalidArgument : kResultOk;
}

int32 Vst3Effect::getParameterCount() {
  return static_cast<int32>(paramList_.size());
}

tresult Vst3Effect::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  // The index is a position in the list, not an id: the preset entry comes last, at index
  // NumParams(), while its id is kPresetParamId.
  if (paramIndex < 0 || paramIndex >= getParameterCount()) return kInvalidArgument;
  info = paramList_[static_cast<size_t>(paramIndex)];
  return kResultOk;
}

tresult Vst3Effect::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                          String128 string) {
  CheckUiThread("getParamStringByValue");
  if (string == nullptr) return kInvalidArgument;
  if (id < static_cast<ParamID>(plugin_->NumParams())) {
    const Param& p = plugin_->GetParam(static_cast<int>(id));
    CopyUtf8ToUtf16(p.DisplayText(p.FromNormalized(valueNormalized)).c_str(), string, 128);
    return kResultOk;
  }
  if (id == kPresetParamId && plugin_->NumPresets() > 0) {
    int index = static_cast<int>(normalizedParamToPlain(id, valueNormalized));
    CopyUtf8ToUtf16(plugin_->PresetName(index).c_str(), string, 128);
    return kResultOk;
  }
  return kInvalidArgument;
}

tresult Vst3Effect::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
  CheckUiThread("getParamValueByString");
  if (string == nullptr) return kResultFalse;
  const std::string text = Utf16ToUtf8(string, 128);
  if (id < static_cast<ParamID>(plugin_->NumParams())) {
    const Param& p = plugin_->GetParam(static_cast<int>(id));
    double value = 0.0;
    // On a text that does not parse, valueNormalized keeps what the caller had in it.
    if (!p.ParseText(text, value)) return kResultFalse;
    valueNormalized = p.ToNormalized(value);
    return kResultOk;
  }
  if (id == kPresetParamId) {
    // Where two presets share a name, ignoring ASCII case, the first one wins.
    for (int i = 0; i < plugin_->NumPresets(); ++i)
      if (EqualIgnoringAsciiCase(plugin_->PresetName(i), text)) {
        valueNormalized = plainParamToNormalized(id, i);
        return kResultOk;
      }
    return kResultFalse;
  }
  return kInvalidArgument;
}

// For the preset parameter the plain value is the program index. An unknown id or a non-finite
// preset value gives 0.
ParamValue Vst3Effect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  if (id < static_cast<ParamID>(plugin_->NumParams()))
    return plugin_->GetParam(static_cast<int>(id)).FromNormalized(valueNormalized);
  if (id == kPresetParamId && std::isfinite(valueNormalized)) {
    const int steps = std::max(1, plugin_->NumPresets() - 1);
    // Rounds to the nearest step: with five presets, 0.6 * 4 = 2.4 gives program 2. process() uses
    // the same formula for automated program changes, so the two must stay alike or one value
    // would select different programs.
    return static_cast<double>(std::lround(std::clamp(valueNormalized, 0.0, 1.0) * steps));
  }
  return 0.0;
}

ParamValue Vst3Effect::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  if (id < static_cast<ParamID>(plugin_->NumParams()))
    return plugin_->GetParam(static_cast<int>(id)).ToNormalized(plainValue);
  if (id == kPresetParamId && std::isfinite(plainValue)) {
    const int steps = std::max(1, plugin_->NumPresets() - 1);
    // The inverse of normalizedParamToPlain: program 2 of five gives 2 / 4 = 0.5, which converts
    // back to 2.
    return std::clamp(std::round(plainValue) / steps, 0.0, 1.0);
  }
  return 0.0;
}

ParamValue Vst3Effect::getParamNormalized(ParamID id) {
  if (id < static_cast<ParamID>(plugin_->NumParams()))
    return plugin_->GetParam(static_cast<int>(id)).Normalized();
  if (id == kPresetParamId)
    return plainParamToNormalized(id, currentProgram_.load(std::memory_order_relaxed));
  return 0.0;
}

tresult Vst3Effect::setParamNormalized(ParamID id, ParamValue value) {
  CheckUiThread("setParamNormalized");
  if (!std::isfinite(value)) return kInvalidArgument;  // never stored
  if (id < static_cast<ParamID>(plugin_->NumParams())) {
    plugin_->SetParamNormalizedFromHost(static_cast<int>(id), value, 0);
    return kResultOk;
  }
  if (id == kPresetParamId && plugin_->NumPresets() > 0) {
    // The values change at once; the host hears of them at the next idle tick, as it may not
    // be told of a change from inside this call.
    std::lock_guard<std::recursive_mutex> lock(mainMutex_);
    RecallProgram(static_cast<int>(normalizedParamToPlain(id, value)));
    return kResultOk;
  }
  return kInvalidArgument;
}

// Both callers hold mainMutex_. Asking for the program already current does nothing, so a host
// that sends the same value again does not overwrite edits made since the recall.
void Vst3Effect::RecallProgram(int index) {
  if (index < 0 || index >= plugin_->NumPresets() ||
      index == currentProgram_.load(std::memory_order_relaxed))
    return;
  // Stored before the restore, so that a getParamNormalized made while the preset loads already
  // reports the new program.
  currentProgram_.store(index, std::memory_order_relaxed);
  // Drops a change that process() queued before this point; otherwise the next idle tick would
  // replace the program just chosen.
  pendingProgram_.store(-1, std::memory_order_relaxed);
  plugin_->RestorePreset(index);
}

// Carries out the program change left by process(), which must not recall one itself because that
// allocates. Of several changes queued between two ticks only the last is left.
void Vst3Effect::OnIdleTimer() {
  // Taking and clearing in one step means a change stored meanwhile by the audio thread is not
  // lost. The acquire pairs with the release store in process().
  int pending = pendingProgram_.exchange(-1, std::memory_order_acquire);
  if (pending >= 0) RecallProgram(pending);
}

// One idle tick. The recall and the plug-in's own work run under the lock and may gather
// notifications; the flush follows once this scope's lock is released, so they reach the host in
// the same tick.
void Vst3Effect::RunIdleTick(const std::function<void()>& tick) {
  {
    std::lock_guard<std::recursive_mutex> lock(mainMutex_);
    OnIdleTimer();
    if (tick) tick();
  }
  FlushHostNotifications();
}

void Vst3Effect::FlushHostNotifications() {
  // Both requests are cleared before the host is called, so one raised during the calls below
  // stays pending for the next tick instead of being wiped. Restart flags gathered since the last
  // flush go out as one combined call.
  const int32 flags = pendingRestart_.exchange(0);
  const bool dirty = pendingDirty_.exchange(false);
  if (flags == 0 && !dirty) return;
  IComponentHandler* handler = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(mainMutex_);
    handler = handler_;
    if (handler == nullptr) return;  // nobody to tell: a handler set later reads everything anew
    // The calls below run without the scope's lock, as the host may call back into this object.
    // This reference keeps the handler alive if setComponentHandler or terminate drops ours
    // meanwhile.
    handler->addRef();
  }
  if (flags != 0) handler->restartComponent(flags);
  if (dirty) {
    IComponentHandler2* handler2 = nullptr;
    // IComponentHandler2 is optional: a host without it is simply not told that the state is
    // dirty. A successful query adds a reference, released after the call.
    if (handler->queryInterface(IComponentHandler2::iid.bytes,
                                reinterpret_cast<void**>(&handler2)) == kResultOk &&
        handler2) {
      handler2->setDirty(1);
      handler2->release();
    }
  }
  handler->release();
}

tresult Vst3Effect::setComponentHandler(IComponentHandler* handler) {
  CheckUiThread("setComponentHandler");
  {
    std::lock_guard<std::recursive_mutex> lock(mainMutex_);
    // The same handler again changes no reference count and does not choose the idle timer anew.
    if (handler == handler_) return kResultOk;
    // handler_ owns one reference, given back when it is replaced here, in terminate or in the
    // destructor.
    if (handler) handler->addRef();
    if (handler_) handler_->release();
    handler_ = handler;
  }
  // Some Linux hosts offer their run loop only here; a tick of the old handler's loop moves.
  if (initialised_ &&
      (tickSource_ == TickSource::kHandler || tickSource_ == TickSource::kOwnThread))
    ChooseIdleTimer();
  return kResultOk;
}

namespace {
Vst3Effect::ViewFactory gViewFactory = nullptr;  // set once at module load
}  // namespace

void Vst3Effect::SetViewFactory(ViewFactory factory) {
  gViewFactory = factory;
}

void Vst3Effect::ForgetView(const Vst3View* view) {
  // Compared first, because a newer view may have taken its place: when an old view goes after a
  // second was created, the second must stay reachable for resizing.
  if (editorView_ == view) editorView_ = nullptr;
}

IPlugView* Vst3Effect::createView(FIDString name) {
  if (name == nullptr || std::strcmp(name, "editor") != 0 || !plugin_->Config().hasEditor ||
      gViewFactory == nullptr)
    return nullptr;
  Vst3View* view = gViewFactory(*this);
  // A plain pointer without a reference: the view belongs to the caller, and ForgetView must clear
  // this before the view is gone. With several views the latest one receives the resize requests.
  editorView_ = view;
  return view;
}

bool Vst3Effect::RequestEditorResize(int width, int height) {
  // Without an editor view the answer is false, the same as for a refused resize.
  return editorView_ != nullptr && editorView_->RequestResize(width, height);
}

// ---- IEditController2

tresult Vst3Effect::setKnobMode(KnobMode) {
  return kResultOk;
}
tresult Vst3Effect::openHelp(TBool) {
  return kResultFalse;
}
tresult Vst3Effect::openAboutBox(TBool) {
  return kResultFalse;
}

// ---- IConnectionPoint: component and controller are one object, so nothing travels.

tresult Vst3Effect::connect(IConnectionPoint* other) {
  return other ? kResultOk : kInvalidArgument;
}
tresult Vst3Effect::disconnect(IConnectionPoint* other) {
  return other ? kResultOk : kInvalidArgument;
}
tresult Vst3Effect::notify(IMessage* message) {
  return message ? kResultOk : kInvalidArgument;
}

// ---- IUnitInfo: the root unit holds every parameter and the factory program list.

int32 Vst3Effect::getUnitCount() {
  return 1;
}

tresult Vst3Effect::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  if (unitIndex != 0) return kInvalidArgument;
  std::memset(&info, 0, sizeof(info));
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  CopyUtf8ToUtf16("Root", info.name, 128);
  // Has to agree with getProgramListCount and getProgramListInfo, which offer the list under the
  // same condition; otherwise the unit would name a list the host cannot find.
  info.programListId = plugin_->NumPresets() > 0 ? kFactoryProgramListId : kNoProgramListId;
  return kResultOk;
}

int32 Vst3Effect::getProgramListCount() {
  return plugin_->NumPresets() > 0 ? 1 : 0;
}

tresult Vst3Effect::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
  if (listIndex != 0 || plugin_->NumPresets() <= 0) return kInvalidArgument;
  std::memset(&info, 0, sizeof(info));
  info.id = kFactoryProgramListId;
  CopyUtf8ToUtf16("Factory Presets", info.name, 128);
  info.programCount = plugin_->NumPresets();
  return kResultOk;
}

tresult Vst3Effect::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  // The index is checked here, before PresetName is asked; name is written only on success.
  if (listId != kFactoryProgramListId || programIndex < 0 ||
      programIndex >= plugin_->NumPresets() || !name)
    return kInvalidArgument;
  CopyUtf8ToUtf16(plugin_->PresetName(programIndex).c_str(), name, 128);
  return kResultOk;
}

tresult Vst3Effect::getProgramInfo(ProgramListID, int32, CString, String128) {
  return kResultFalse;
}
tresult Vst3Effect::hasProgramPitchNames(ProgramListID, int32) {
  return kResultFalse;
}
tresult Vst3Effect::getProgramPitchName(ProgramListID, int32, int16, String128) {
  return kResultFalse;
}
UnitID Vst3Effect::getSelectedUnit() {
  return kRootUnitId;
}
tresult Vst3Effect::selectUnit(UnitID unitId) {
  return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult Vst3Effect::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32,
                                 UnitID& unitId) {
  // The direction needs no test of its own: getBusCount returns 0 for one that is neither input
  // nor output, so every index is refused.
  if (type != kAudio || busIndex < 0 || busIndex >= getBusCount(type, dir)) return kInvalidArgument;
  unitId = kRootUnitId;
  return kResultOk;
}

tresult Vst3Effect::setUnitProgramData(int32, int32, IBStream*) {
  return kNotImplemented;
}

// ---- IMidiMapping: no MIDI input.

tresult Vst3Effect::getMidiControllerAssignment(int32, int16, CtrlNumber, ParamID&) {
  return kResultFalse;
}

// ---- IInfoListener: channel names and colours are not used.

tresult Vst3Effect::setChannelContextInfos(IAttributeList* list) {
  return list ? kResultOk : kInvalidArgument;
}

}  // namespace kestin::framework::vst3
