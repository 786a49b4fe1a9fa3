/*
 * Hosts a VST 3 plug-in: loads the module, creates the component and its controller, and renders
 * blocks through them. OpenVst3 ties Vst3Module::Load to Vst3Plugin::Create, and a plug-in shares
 * ownership of its module, so the library stays loaded while the plug-in lives. Activate sets up
 * buses, buffers and the play position and must succeed before Process. Parameter edits from the
 * caller and from the plug-in itself meet in pending, which the next Process hands to the
 * processor. Teardown runs backwards, with the library last.
 */
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ostream>
#include <thread>

#include "tools/hosting/sample_copy.h"
#include "tools/hosting/vst3_plugin.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestin::host {

using namespace kestin::vst3;

namespace {

// These fields have a fixed size and may fill it without a terminator, so the search for the end
// stops at size.
std::string Fixed(const char* text, std::size_t size) {
  return std::string(text, strnlen(text, size));
}

// Joins the names of the set bits with spaces, in the order below: kCanAutomate with kIsList gives
// "automatable list", and no known bit gives an empty text.
std::string FlagsText(int32 flags) {
  std::string out;
  auto add = [&](int32 bit, const char* name) {
    if (flags & bit) out += (out.empty() ? "" : " ") + std::string(name);
  };
  add(ParameterInfo::kCanAutomate, "automatable");
  add(ParameterInfo::kIsReadOnly, "read-only");
  add(ParameterInfo::kIsWrapAround, "wrap-around");
  add(ParameterInfo::kIsList, "list");
  add(ParameterInfo::kIsHidden, "hidden");
  add(ParameterInfo::kIsProgramChange, "program-change");
  add(ParameterInfo::kIsBypass, "bypass");
  return out;
}

}  // namespace

// ---- Vst3Module

std::shared_ptr<Vst3Module> Vst3Module::Load(const std::string& path, std::string& error) {
  // On each failure below, returning drops m, and the destructor undoes just the steps that were
  // reached.
  std::shared_ptr<Vst3Module> m(new Vst3Module);
  m->binaryPath = ResolveVst3Binary(path);
  m->library = ModuleLibrary::Load(m->binaryPath, error);
  if (!m->library) return nullptr;
#if defined(_WIN32)
  using InitProc = bool (*)();
  // The entry function is optional here: without it the module still loads, and entered stays
  // false, so that the exit function is not called either. One that returns false ends the load.
  if (auto init = reinterpret_cast<InitProc>(m->library->Symbol("InitDll"))) {
    if (!init()) {
      error = "InitDll failed: " + m->binaryPath;
      return nullptr;
    }
    m->entered = true;
  }
#else
  using EntryProc = bool (*)(void*);
  // As on Windows, a missing entry function is accepted and a false result is not. ModuleEntry is
  // given the dlopen handle itself, which is why ModuleLibrary exposes it.
  if (auto entry = reinterpret_cast<EntryProc>(m->library->Symbol("ModuleEntry"))) {
    if (!entry(m->library->NativeHandle())) {
      error = "ModuleEntry failed: " + m->binaryPath;
      return nullptr;
    }
    m->entered = true;
  }
#endif
  auto getFactory = reinterpret_cast<GetFactoryProc>(m->library->Symbol("GetPluginFactory"));
  if (getFactory == nullptr) {
    error = "no GetPluginFactory export: " + m->binaryPath;
    return nullptr;
  }
  m->factory = ComPtr<IPluginFactory>(getFactory());
  if (!m->factory) {
    error = "GetPluginFactory returned no factory: " + m->binaryPath;
    return nullptr;
  }
  // The factory gets a context of its own, apart from the one each plug-in has, because it lives
  // as long as the module and can serve several plug-ins.
  m->factoryContext = std::make_unique<HostContext>();
  if (auto f3 = m->Factory3())
    f3->setHostContext(static_cast<IHostApplication*>(m->factoryContext.get()));
  return m;
}

// The factory's code is in the library, so its reference goes first, then the module's exit
// function runs, and the library is unloaded after that. After a failed Load, library may be null
// or entered false, and the exit call is skipped.
Vst3Module::~Vst3Module() {
  factory.Reset();
  if (entered && library) {
#if defined(_WIN32)
    using ExitProc = bool (*)();
    if (auto exitProc = reinterpret_cast<ExitProc>(library->Symbol("ExitDll"))) exitProc();
#else
    using ExitProc = bool (*)();
    if (auto exitProc = reinterpret_cast<ExitProc>(library->Symbol("ModuleExit"))) exitProc();
#endif
  }
  library.reset();
}

// Returns the index of the first class in the audio effect category, or -1. A factory can list
// other classes too, such as separate controllers, so index 0 cannot be taken for granted.
int Vst3Module::FirstAudioEffect() const {
  int32 n = factory->countClasses();
  for (int32 i = 0; i < n; ++i) {
    PClassInfo info{};
    if (factory->getClassInfo(i, &info) == kResultOk &&
        Fixed(info.category, sizeof(info.category)) == kVstAudioEffectClass)
      return i;
  }
  return -1;
}

std::unique_ptr<HostedPlugin> OpenVst3(const std::string& path, std::string& error,
                                       const HostOptions& options) {
  std::shared_ptr<Vst3Module> module = Vst3Module::Load(path, error);
  if (!module) return nullptr;
  // The -1 makes Create pick the first audio effect class.
  return Vst3Plugin::Create(module, -1, error, options);
}

// ---- Vst3Plugin

std::unique_ptr<Vst3Plugin> Vst3Plugin::Create(std::shared_ptr<Vst3Module> module, int classIndex,
                                               std::string& error, const HostOptions& options) {
  // p holds each object as soon as it exists, so the early returns below leave the cleanup to the
  // destructor.
  std::unique_ptr<Vst3Plugin> p(new Vst3Plugin);
  p->module = module;
  p->context = std::make_unique<HostContext>();
  // Both settings are in place before the plug-in first sees the context: runLoop decides what its
  // queryInterface answers, and lockCalls whether calls are serialised.
  p->context->runLoop = options.runLoop;
  p->context->lockCalls = options.lockCalls;
  IPluginFactory* factory = module->Factory();
  if (classIndex < 0) classIndex = module->FirstAudioEffect();
  PClassInfo info{};
  if (classIndex < 0 || factory->getClassInfo(classIndex, &info) != kResultOk) {
    error = "the module has no audio effect class";
    return nullptr;
  }
  if (p->Call([&] {
        return factory->createInstance(info.cid, IComponent::iid.bytes, p->component.Out());
      }) != kResultOk ||
      !p->component) {
    p->component.Reset();
    error = "createInstance of the component failed";
    return nullptr;
  }
  FUnknown* hostUnknown = static_cast<IHostApplication*>(p->context.get());
  if (p->Call([&] { return p->component->initialize(hostUnknown); }) != kResultOk) {
    error = "the component's initialize failed";
    return nullptr;
  }
  // A plug-in may put both halves in one object or name a separate controller class. In the first
  // case the object is already initialised, so it skips the initialize, connect and state steps of
  // the other branch.
  p->controller = QueryInterface<IEditController>(p->component.Get());
  if (p->controller) {
    p->singleComponent = true;
  } else {
    TUID controllerId{};
    if (p->Call([&] { return p->component->getControllerClassId(controllerId); }) == kResultOk &&
        p->Call([&] {
          return factory->createInstance(controllerId, IEditController::iid.bytes,
                                         p->controller.Out());
        }) == kResultOk &&
        p->controller) {
      // A controller that fails to initialise is dropped, and the plug-in opens without
      // parameters: ParamCount then gives 0.
      if (p->Call([&] { return p->controller->initialize(hostUnknown); }) == kResultOk) {
        p->controllerInitialised = true;
      } else {
        p->controller.Reset();
      }
    } else {
      p->controller.Reset();
    }
    if (p->controller) {
      p->componentPoint = QueryInterface<IConnectionPoint>(p->component.Get());
      p->controllerPoint = QueryInterface<IConnectionPoint>(p->controller.Get());
      // Both halves must offer a connection point. Each is told of the other, so that messages can
      // pass in both directions.
      if (p->componentPoint && p->controllerPoint) {
        p->Call([&] { return p->componentPoint->connect(p->controllerPoint.Get()); });
        p->Call([&] { return p->controllerPoint->connect(p->componentPoint.Get()); });
      }
      // A new controller knows just its own defaults; handing it the component's state lets both
      // halves start from the same values.
      auto* state = new MemoryStream;
      if (p->Call([&] { return p->component->getState(state); }) == kResultOk) {
        // getState left the position after the last byte it wrote, so without this the controller
        // would find nothing to read.
        state->position = 0;
        p->Call([&] { return p->controller->setComponentState(state); });
      }
      // Gives up the creator's reference; if the plug-in took one of its own, the stream lives on
      // until that is released.
      state->release();
    }
  }
  // The processor is another interface of the component object, so it needs no initialize or
  // terminate of its own.
  p->processor = QueryInterface<IAudioProcessor>(p->component.Get());
  if (!p->processor) {
    error = "the component has no audio processor";
    return nullptr;
  }
  Vst3Plugin* raw = p.get();
  // Edits made in the plug-in's own interface come in here and reach the processor with the next
  // block. The raw pointer holds because the destructor takes the handler back before the plug-in
  // and its context go.
  p->context->onPerformEdit = [raw](ParamID id, double value) { raw->QueueChange(id, value); };
  if (p->controller)
    p->Call([&] { return p->controller->setComponentHandler(p->context->Handler()); });
  return p;
}

// Undoes Create backwards. The handler goes first, so that the controller stops reporting into the
// context; the halves are disconnected while both still live; terminate comes before the last
// release. The context outlives the objects that were given it, and the module goes last because
// their code is in its library.
Vst3Plugin::~Vst3Plugin() {
  Deactivate();
  if (controller) Call([&] { return controller->setComponentHandler(nullptr); });
  if (componentPoint && controllerPoint) {
    Call([&] { return componentPoint->disconnect(controllerPoint.Get()); });
    Call([&] { return controllerPoint->disconnect(componentPoint.Get()); });
  }
  componentPoint.Reset();
  controllerPoint.Reset();
  // With one object for both halves controllerInitialised is false: the component's terminate
  // below covers it, and a call here would terminate the same object twice.
  if (controller && controllerInitialised) Call([&] { return controller->terminate(); });
  controller.Reset();
  processor.Reset();
  if (component) Call([&] { return component->terminate(); });
  component.Reset();
  context.reset();
  module.reset();
}

// The lock lets edits arrive on one thread while Process takes the list on another. Several
// changes to one id are kept in order, and Process lets the latest win.
void Vst3Plugin::QueueChange(ParamID id, double value) {
  std::lock_guard<std::mutex> lock(pendingMutex);
  pending.emplace_back(id, value);
}

int Vst3Plugin::ParamCount() {
  return controller ? Call([&] { return controller->getParameterCount(); }) : 0;
}

// Takes a position in the controller's list, not an id. VST 3 values are normalised, hence the
// fixed range 0 to 1. When the call fails, info is left as it was.
bool Vst3Plugin::GetParamInfo(int index, HostParamInfo& info) {
  ParameterInfo p{};
  if (!controller || Call([&] { return controller->getParameterInfo(index, p); }) != kResultOk)
    return false;
  info.id = p.id;
  info.name = Utf16ToUtf8(p.title);
  info.unit = Utf16ToUtf8(p.units);
  info.flags = FlagsText(p.flags);
  info.defaultValue = p.defaultNormalizedValue;
  info.minValue = 0.0;
  info.maxValue = 1.0;
  info.stepCount = p.stepCount;
  // Cleared first because info may be reused, and GetParamText leaves the text alone when it
  // fails.
  info.defaultText.clear();
  GetParamText(p.id, p.defaultNormalizedValue, info.defaultText);
  return true;
}

// The controller turns the text into a normalised value, which then takes the same path as any
// other set value. getParamValueByString wants a writable string with a terminator, hence the copy
// into buffer.
bool Vst3Plugin::SetParamText(std::uint32_t id, const std::string& text, std::string& error) {
  std::u16string wide = Utf8ToUtf16(text);
  std::vector<TChar> buffer(wide.begin(), wide.end());
  buffer.push_back(0);
  double normalized = 0.0;
  if (!controller || Call([&] {
                       return controller->getParamValueByString(id, buffer.data(), normalized);
                     }) != kResultOk) {
    error = "parameter " + std::to_string(id) + " does not accept the text \"" + text + "\"";
    return false;
  }
  return SetParamValue(id, normalized, error);
}

bool Vst3Plugin::SetParamValue(std::uint32_t id, double formatValue, std::string& error) {
  if (!controller) {
    error = "no edit controller";
    return false;
  }
  // As a host's automation does: the controller gets the value now, the processor with the next
  // block.
  Call([&] { return controller->setParamNormalized(id, formatValue); });
  QueueChange(id, formatValue);
  return true;
}

// Asks the controller, so a value from SetParamValue can show here before a block has brought it
// to the processor.
bool Vst3Plugin::GetParamValue(std::uint32_t id, double& formatValue) {
  if (!controller) return false;
  formatValue = Call([&] { return controller->getParamNormalized(id); });
  return true;
}

bool Vst3Plugin::GetParamText(std::uint32_t id, double formatValue, std::string& text) {
  String128 buffer{};
  if (!controller ||
      Call([&] { return controller->getParamStringByValue(id, formatValue, buffer); }) != kResultOk)
    return false;
  text = Utf16ToUtf8(buffer);
  return true;
}

// Finds the first parameter flagged as program change. An id of 0 can be a real one, so callers
// must judge by stepCount, which is -1 when there is none. Without a controller ParamCount is 0,
// and the loop does not touch the null pointer.
ParamID Vst3Plugin::ProgramChangeParam(int& stepCount) {
  int n = ParamCount();
  for (int i = 0; i < n; ++i) {
    ParameterInfo p{};
    if (Call([&] { return controller->getParameterInfo(i, p); }) == kResultOk &&
        (p.flags & ParameterInfo::kIsProgramChange)) {
      stepCount = p.stepCount;
      return p.id;
    }
  }
  stepCount = -1;
  return 0;
}

// A step count of n means n + 1 programs, 0 to n, spread evenly over 0 to 1: with 127 steps,
// program 64 becomes 64 / 127, about 0.504. A step count of 0 is refused as well, which also keeps
// the division defined.
bool Vst3Plugin::SelectProgram(int index, std::string& error) {
  int steps = -1;
  ParamID id = controller ? ProgramChangeParam(steps) : 0;
  if (steps <= 0) {
    error = "the plug-in has no program-change parameter";
    return false;
  }
  if (index < 0 || index > steps) {
    error = "program " + std::to_string(index) + " is out of range 0.." + std::to_string(steps);
    return false;
  }
  return SetParamValue(id, static_cast<double>(index) / steps, error);
}

// The bytes are the component's state alone, in the form LoadState takes back. On failure the
// caller's vector is not touched.
bool Vst3Plugin::SaveState(std::vector<std::uint8_t>& bytes, std::string& error) {
  ComPtr<MemoryStream> stream(new MemoryStream);
  if (Call([&] { return component->getState(stream.Get()); }) != kResultOk) {
    error = "getState failed";
    return false;
  }
  bytes = stream->bytes;
  return true;
}

bool Vst3Plugin::LoadState(const std::vector<std::uint8_t>& bytes, std::string& error) {
  ComPtr<MemoryStream> stream(new MemoryStream(bytes));
  if (Call([&] { return component->setState(stream.Get()); }) != kResultOk) {
    error = "setState rejected the state";
    return false;
  }
  // A separate controller must read the new state too, from the start of the same stream, or it
  // would go on showing the old values. With one object setState has already reached it.
  if (!singleComponent && controller) {
    stream->position = 0;
    Call([&] { return controller->setComponentState(stream.Get()); });
  }
  return true;
}

// Follows the order the format asks for: arrange and activate buses, check the sample size, call
// setupProcessing while inactive, then setActive. The flag active turns true at the very end, so
// after a failure Process refuses to run.
bool Vst3Plugin::Activate(const ProcessConfig& cfg, std::string& error) {
  Deactivate();
  config = cfg;
  auto collect = [&](BusDirection dir, std::vector<HostBus>& buses) {
    buses.clear();
    int32 n = Call([&] { return component->getBusCount(kAudio, dir); });
    for (int32 i = 0; i < n; ++i) {
      BusInfo info{};
      HostBus bus;
      // A bus whose info cannot be read is still added, with HostBus defaults, because the
      // position in the list is the index passed to the plug-in.
      if (Call([&] { return component->getBusInfo(kAudio, dir, i, info); }) == kResultOk) {
        bus.channels = info.channelCount;
        bus.aux = info.busType == kAux;
      }
      buses.push_back(std::move(bus));
    }
  };
  collect(kInput, inBuses);
  collect(kOutput, outBuses);
  // Ask for stereo everywhere; a plug-in that refuses keeps its own arrangement.
  std::vector<SpeakerArrangement> ins(inBuses.size(), kStereo), outs(outBuses.size(), kStereo);
  if (Call([&] {
        return processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()),
                                             outs.data(), static_cast<int32>(outs.size()));
      }) == kResultOk) {
    for (auto& b : inBuses) b.channels = 2;
    for (auto& b : outBuses) b.channels = 2;
  }
  for (std::size_t i = 0; i < inBuses.size(); ++i) {
    // Bus 0 is switched on, and bus 1 when it is an aux bus and the caller wants a side chain.
    // Further inputs stay off and are fed silence.
    bool on = i == 0 || (inBuses[i].aux && cfg.sidechain && i == 1);
    inBuses[i].active = on;
    Call([&] { return component->activateBus(kAudio, kInput, static_cast<int32>(i), on ? 1 : 0); });
  }
  for (std::size_t i = 0; i < outBuses.size(); ++i) {
    outBuses[i].active = i == 0;
    Call([&] {
      return component->activateBus(kAudio, kOutput, static_cast<int32>(i), i == 0 ? 1 : 0);
    });
  }
  int32 sampleSize = cfg.precision == Precision::k64 ? kSample64 : kSample32;
  if (Call([&] { return processor->canProcessSampleSize(sampleSize); }) != kResultOk) {
    error = "the plug-in cannot process " + std::string(sampleSize == kSample64 ? "64" : "32") +
            "-bit samples";
    return false;
  }
  ProcessSetup setup{kRealtime, sampleSize, cfg.maxBlockFrames, cfg.sampleRate};
  if (Call([&] { return processor->setupProcessing(setup); }) != kResultOk) {
    error = "setupProcessing failed";
    return false;
  }
  // Makes the host's own buffers and the pointer tables for the plug-in. AudioBusBuffers keeps the
  // address of the dp or fp list, so these lists must not grow afterwards; Process swaps entries
  // in place, and the plug-in finds the new pointers through the same table.
  auto prepare = [&](std::vector<HostBus>& buses, std::vector<AudioBusBuffers>& buffers) {
    buffers.assign(buses.size(), AudioBusBuffers{});
    for (std::size_t i = 0; i < buses.size(); ++i) {
      HostBus& b = buses[i];
      // At least one frame, so that data() gives a real address even for a block size of 0.
      std::size_t frames = static_cast<std::size_t>(std::max(cfg.maxBlockFrames, 1));
      b.f.assign(static_cast<std::size_t>(b.channels), std::vector<float>(frames));
      b.d.assign(static_cast<std::size_t>(b.channels), std::vector<double>(frames));
      b.fp.clear();
      b.dp.clear();
      for (int c = 0; c < b.channels; ++c) {
        b.fp.push_back(b.f[static_cast<std::size_t>(c)].data());
        b.dp.push_back(b.d[static_cast<std::size_t>(c)].data());
      }
      buffers[i].numChannels = b.channels;
      if (sampleSize == kSample64)
        buffers[i].channelBuffers64 = b.dp.data();
      else
        buffers[i].channelBuffers32 = b.fp.data();
    }
  };
  prepare(inBuses, inBuffers);
  prepare(outBuses, outBuffers);
  if (Call([&] { return component->setActive(1); }) != kResultOk) {
    error = "setActive failed";
    return false;
  }
  // Optional for plug-ins; a refusal is not an error.
  Call([&] { return processor->setProcessing(1); });
  // The play position starts again at 0 with each activation.
  processContext = ProcessContext{};
  processContext.sampleRate = cfg.sampleRate;
  processContext.tempo = 120.0;
  processContext.timeSigNumerator = 4;
  processContext.timeSigDenominator = 4;
  active = true;
  return true;
}

// Stops in the reverse order of Activate. The test makes a second call, or one after a failed
// Activate, do nothing, so Activate and the destructor can call it without asking.
void Vst3Plugin::Deactivate() {
  if (!active) return;
  Call([&] { return processor->setProcessing(0); });
  Call([&] { return component->setActive(0); });
  active = false;
}

// Runs one block: parameter changes, inputs, play position, the plug-in's process, then outputs. A
// null in or aux stands for silence. A block of 0 frames is accepted and still delivers parameter
// changes. The outputs are copied and the position moves on before the result is checked, so both
// happen for a failing block too.
bool Vst3Plugin::Process(const double* const in[2], const double* const aux[2],
                         double* const out[2], int frames, std::string& error) {
  if (!active) {
    error = "not active";
    return false;
  }
  if (frames < 0 || frames > config.maxBlockFrames) {
    error = "block larger than the set-up maximum";
    return false;
  }
  {
    // Swapping keeps the lock short: the plug-in is fed from taking with no lock held. taking was
    // cleared in the last block, so pending gets an empty list that still has its storage, which
    // spares allocations.
    std::lock_guard<std::mutex> lock(pendingMutex);
    taking.swap(pending);
  }
  inChanges.Clear();
  for (const auto& change : taking) {
    int32 index = 0;
    // Points go in at offset 0, the start of the block. With 0.2 and then 0.7 for one id the
    // second replaces the first, and the plug-in sees 0.7. The queue is null once the fixed set is
    // used up.
    if (IParamValueQueue* q = inChanges.addParameterData(change.first, index))
      q->addPoint(0, change.second, index);
  }
  taking.clear();
  const bool wide = config.precision == Precision::k64;
  // 64-bit inputs read the caller's channels directly; the rest is copied into our buffers.
  auto fill = [&](HostBus& bus, const double* const src[2]) {
    for (int c = 0; c < bus.channels; ++c) {
      // Channels past the second repeat the second: channel 3 reads src[1]. A mono bus reads
      // src[0] alone.
      const double* s = src ? src[std::min(c, 1)] : nullptr;
      const auto channel = static_cast<std::size_t>(c);
      if (wide) {
        // Our own 64-bit input buffers hold the zeros they were made with: nothing writes them.
        bus.dp[channel] = s ? const_cast<double*>(s) : bus.d[channel].data();
      } else {
        CopyChannelIn(s, bus.f[channel].data(), frames);
      }
    }
  };
  for (std::size_t b = 0; b < inBuses.size(); ++b) {
    fill(inBuses[b], b == 0 ? in : (b == 1 && inBuses[b].active ? aux : nullptr));
    // One bit for each channel, set when it is silent. A bus that gets no signal has the whole
    // mask set, so a plug-in can skip its work; the main input's flags come from
    // inputSilenceFlags.
    inBuffers[b].silenceFlags = b == 0 ? inputSilenceFlags : (inBuses[b].active && aux ? 0 : ~0ull);
  }
  // Lending saves the copy after process. It needs 64-bit samples, at least two output channels
  // and pointers that CanLendOutputs accepts; otherwise the plug-in writes into the host's own
  // buffers.
  const bool lendOutputs =
      wide && !outBuses.empty() && outBuses[0].channels >= 2 && CanLendOutputs(in, aux, out);
  // Set anew for each block, because the last one may have left the caller's addresses in the
  // table, and those may no longer be valid.
  if (wide && !outBuses.empty())
    for (int c = 0; c < 2 && c < outBuses[0].channels; ++c)
      outBuses[0].dp[static_cast<std::size_t>(c)] =
          lendOutputs ? out[c] : outBuses[0].d[static_cast<std::size_t>(c)].data();
  // A plug-in that sets no flags would otherwise leave those of the last block standing.
  for (auto& o : outBuffers) o.silenceFlags = 0;
  processContext.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                         ProcessContext::kProjectTimeMusicValid | ProcessContext::kContTimeValid |
                         (playing ? ProcessContext::kPlaying : 0u);
  // Position in quarter notes: 120 beats a minute are 2 a second, so 96000 samples at 48000 Hz are
  // 2 s and give 4.0. The factor must change together with the tempo set in Activate.
  processContext.projectTimeMusic =
      static_cast<double>(processContext.projectTimeSamples) / config.sampleRate * 2.0;
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = wide ? kSample64 : kSample32;
  data.numSamples = frames;
  data.numInputs = static_cast<int32>(inBuffers.size());
  data.numOutputs = static_cast<int32>(outBuffers.size());
  data.inputs = inBuffers.empty() ? nullptr : inBuffers.data();
  data.outputs = outBuffers.empty() ? nullptr : outBuffers.data();
  data.inputParameterChanges = &inChanges;
  data.outputParameterChanges = &outChanges;
  data.processContext = &processContext;
  lastProcessResult = processor->process(data);
  // Changes reported by the plug-in are not passed on; clearing frees the queues for the next
  // block.
  outChanges.Clear();
  if (playing) {
    processContext.projectTimeSamples += frames;
    processContext.continousTimeSamples += frames;
  }
  if (!outBuses.empty()) {
    HostBus& o = outBuses[0];
    outputSilenceFlags = outBuffers[0].silenceFlags;
    for (int c = 0; c < 2 && !lendOutputs; ++c) {
      // A mono bus gives min(1, 0) = 0 for the right side, so both sides get the one channel. A
      // bus with no channels gives -1 and silence. Lent outputs skip the loop, since the result is
      // already in place.
      const int src = std::min(c, o.channels - 1);
      if (src < 0)
        std::fill(out[c], out[c] + frames, 0.0);
      else if (wide)
        CopyChannelOut(o.d[static_cast<std::size_t>(src)].data(), out[c], frames);
      else
        CopyChannelOut(o.f[static_cast<std::size_t>(src)].data(), out[c], frames);
    }
  }
  if (lastProcessResult != kResultOk) {
    error = "process returned " + std::to_string(lastProcessResult);
    return false;
  }
  return true;
}

void Vst3Plugin::Idle() {
#if defined(_WIN32)
  // The plug-in's timer is a thread timer that fires on real time. Rendering runs faster than
  // that, so each 20 ms step of rendered audio waits (briefly) until the timer has ticked once.
  auto pump = [] {
    bool timer = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      timer = timer || msg.message == WM_TIMER;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return timer;
  };
  // The wait ends after 40 ms at the latest, so a plug-in without a timer cannot hold up the
  // rendering for good. The second pump dispatches the message that ended the wait.
  if (!pump() && MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_TIMER) == WAIT_OBJECT_0)
    pump();
#else
  // Without a run loop from the host, real time has to pass. RunTimers moves a clock of its own
  // instead, so that branch does not wait.
  if (context->runLoop == RunLoopPlace::kNone)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a plug-in's own timers tick
  else
    context->RunTimers(20.0);
#endif
}

std::uint32_t Vst3Plugin::LatencySamples() {
  return Call([&] { return processor->getLatencySamples(); });
}
std::uint32_t Vst3Plugin::TailSamples() {
  return Call([&] { return processor->getTailSamples(); });
}

// Lists what the plug-in reports and needs no Activate. Structures are zeroed before each call, so
// one that the plug-in leaves unfilled prints as empty text and zeros.
void Vst3Plugin::PrintInfo(std::ostream& out) {
  IPluginFactory* factory = module->Factory();
  PFactoryInfo fi{};
  factory->getFactoryInfo(&fi);
  out << "module: " << module->binaryPath << "\n";
  out << "factory: vendor \"" << Fixed(fi.vendor, sizeof(fi.vendor)) << "\" url \""
      << Fixed(fi.url, sizeof(fi.url)) << "\" email \"" << Fixed(fi.email, sizeof(fi.email))
      << "\" flags " << fi.flags << "\n";
  auto f2 = module->Factory2();
  int32 classes = factory->countClasses();
  out << "classes: " << classes << "\n";
  for (int32 i = 0; i < classes; ++i) {
    PClassInfo ci{};
    factory->getClassInfo(i, &ci);
    out << "  class " << i << ": \"" << Fixed(ci.name, sizeof(ci.name)) << "\" category \""
        << Fixed(ci.category, sizeof(ci.category)) << "\" cid " << FormatUid(ci.cid)
        << " cardinality " << ci.cardinality << "\n";
    PClassInfo2 c2{};
    // f2 is null for a factory without the second interface; its classes then print without this
    // extra line.
    if (f2 && f2->getClassInfo2(i, &c2) == kResultOk)
      out << "    sub-categories \"" << Fixed(c2.subCategories, sizeof(c2.subCategories))
          << "\" vendor \"" << Fixed(c2.vendor, sizeof(c2.vendor)) << "\" version \""
          << Fixed(c2.version, sizeof(c2.version)) << "\" sdk \""
          << Fixed(c2.sdkVersion, sizeof(c2.sdkVersion)) << "\" flags " << c2.classFlags << "\n";
  }
  out << "controller: "
      << (singleComponent ? "the component itself"
          : controller    ? "separate class"
                          : "none")
      << "\n";
  for (BusDirection dir : {kInput, kOutput}) {
    int32 n = component->getBusCount(kAudio, dir);
    for (int32 i = 0; i < n; ++i) {
      BusInfo b{};
      if (component->getBusInfo(kAudio, dir, i, b) != kResultOk) continue;
      out << "bus " << (dir == kInput ? "input " : "output ") << i << ": \"" << Utf16ToUtf8(b.name)
          << "\" " << (b.busType == kMain ? "main" : "aux") << ", " << b.channelCount << " channels"
          << ((b.flags & BusInfo::kDefaultActive) ? ", active by default" : "") << "\n";
    }
  }
  int n = ParamCount();
  out << "parameters: " << n << "\n";
  for (int i = 0; i < n; ++i) {
    HostParamInfo p;
    if (!GetParamInfo(i, p)) continue;
    out << "  " << p.id << " \"" << p.name << "\"";
    if (!p.unit.empty()) out << " [" << p.unit << "]";
    out << " {" << p.flags << "}";
    if (p.stepCount > 0) out << " steps " << p.stepCount;
    out << " default " << p.defaultValue << " \"" << p.defaultText << "\"\n";
  }
  // Units are optional, and the listing ends here without them, so output that does not depend on
  // units belongs above this point.
  auto units = QueryInterface<IUnitInfo>(controller.Get());
  if (!units) return;
  int32 unitCount = units->getUnitCount();
  for (int32 i = 0; i < unitCount; ++i) {
    UnitInfo u{};
    if (units->getUnitInfo(i, u) == kResultOk)
      out << "unit " << u.id << ": \"" << Utf16ToUtf8(u.name) << "\" parent " << u.parentUnitId
          << " program list " << u.programListId << "\n";
  }
  int32 lists = units->getProgramListCount();
  for (int32 i = 0; i < lists; ++i) {
    ProgramListInfo l{};
    if (units->getProgramListInfo(i, l) != kResultOk) continue;
    out << "program list " << l.id << ": \"" << Utf16ToUtf8(l.name) << "\", " << l.programCount
        << " programs\n";
    for (int32 k = 0; k < l.programCount; ++k) {
      String128 name{};
      if (units->getProgramName(l.id, k, name) == kResultOk)
        out << "  " << k << " \"" << Utf16ToUtf8(name) << "\"\n";
    }
  }
}

}  // namespace kestin::host
