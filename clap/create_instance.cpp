#include "clap/create_instance.h"

#include <mutex>

namespace kestin::clap {

namespace {
std::mutex& CreationLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

const clap_plugin_t* CreatePluginInstance(const ClapInstanceInfo& info) {
  std::lock_guard<std::mutex> guard(CreationLock());
  (void)info;
  return nullptr;
}

}  // namespace kestin::clap
