#include "clap/create_instance.h"

#include <mutex>

#include "clap/kestin_clap.h"
#include "plugin/kestin_eq_factory.h"

namespace kestin::clap {

namespace {
// Constructions touch process-wide state (the factory preset table, the settings files, the
// preset folder), so they never overlap; a function-local static is created once, thread-safely.
std::mutex& CreationLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

const clap_plugin_t* CreatePluginInstance(const ClapInstanceInfo& info) {
  std::lock_guard<std::mutex> guard(CreationLock());
  try {
    auto* instance = new KestinClap(MakeKestinEQ(), info.descriptor, info.host);
    return instance->Record();
  } catch (...) {
    // Out of memory (or any other failure while building): no instance; the lock is released
    // by the guard. Nothing may escape through the C interface.
    return nullptr;
  }
}

}  // namespace kestin::clap
