// The module's exports: the factory, the platform's entry and exit calls, and the analyzer's
// frame count. Everything else in the module stays hidden.
#include <atomic>
#include <mutex>
#include <new>

#include "framework/vst3/vst3_effect.h"
#include "framework/vst3/vst3_factory.h"
#include "plugin/analyzer_ring.h"
#include "plugin/kestin_eq_factory.h"
#include "plugin/vst3/class_info.h"

#if defined(_WIN32)
#define KESTIN_EXPORT __declspec(dllexport)
#else
#define KESTIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {

using kestin::framework::vst3::Vst3Factory;
namespace sdk = kestin::vst3;

// Not locked: GetPluginFactory runs on the host's loading thread.
Vst3Factory* gFactory = nullptr;
std::atomic<int> gEntryCount{0};

// Built on first use, thread-safely, and destroyed at process exit.
std::mutex& CreationLock() {
  static std::mutex lock;
  return lock;
}

sdk::FUnknown* CreatePluginInstance(void*) {
  // Constructions touch process-wide state (factory presets, settings files, preset folder).
  std::lock_guard<std::mutex> guard(CreationLock());
  try {
    auto* effect = new kestin::framework::vst3::Vst3Effect(kestin::MakeKestinEQ());
    return static_cast<sdk::IAudioProcessor*>(effect);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FactoryReleased(Vst3Factory* factory) {
  if (gFactory == factory) gFactory = nullptr;
}

}  // namespace

extern "C" {

KESTIN_EXPORT sdk::IPluginFactory* KESTIN_VST3_CALL GetPluginFactory() {
  if (gFactory != nullptr) {
    gFactory->addRef();
    return gFactory;
  }
  gFactory = new Vst3Factory(kestin::KestinFactoryInfo(), &FactoryReleased);
  gFactory->RegisterClass(kestin::GetFactoryClassInfo(kestin::kKestinClassId),
                          &CreatePluginInstance, nullptr);
  return gFactory;
}

KESTIN_EXPORT std::uint64_t KestinAnalyzerFrames() {
  return kestin::analyzerFramesTotal.load();
}

#if defined(_WIN32)
KESTIN_EXPORT bool InitDll() {
  ++gEntryCount;
  return true;
}
KESTIN_EXPORT bool ExitDll() {
  --gEntryCount;
  return true;
}
#else
KESTIN_EXPORT bool ModuleEntry(void*) {
  ++gEntryCount;
  return true;
}
KESTIN_EXPORT bool ModuleExit() {
  --gEntryCount;
  return true;
}
#endif

}  // extern "C"
