// The module's entry record and plug-in factory.
#include "sdk/clap/entry.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "clap/create_instance.h"
#include "clap/descriptor.h"
#include "sdk/clap/plugin_factory.h"

namespace kestin::clap {
namespace {

// A host (or a wrapper inside it) may init the entry more than once; the descriptor that live
// instances point to must survive until the last deinit, so the calls are counted.
std::mutex& EntryLock() {
  static std::mutex lock;
  return lock;
}
int entryInitCount = 0;  // under EntryLock
clap_plugin_descriptor_t* moduleDescriptor =
    nullptr;  // under EntryLock for writes; read on the main thread

bool EntryInit(const char*) {
  std::lock_guard<std::mutex> guard(EntryLock());
  if (entryInitCount == 0) moduleDescriptor = BuildDescriptor();
  ++entryInitCount;
  return true;
}

void EntryDeinit() {
  std::lock_guard<std::mutex> guard(EntryLock());
  if (entryInitCount == 0) return;  // unbalanced: nothing to undo
  if (--entryInitCount == 0) {
    clap_plugin_descriptor_t* old = moduleDescriptor;
    moduleDescriptor = nullptr;
    FreeDescriptor(old);
  }
}

const clap_plugin_descriptor_t* CurrentDescriptor() {
  std::lock_guard<std::mutex> guard(EntryLock());
  return moduleDescriptor;
}

std::uint32_t FactoryCount(const clap_plugin_factory_t*) {
  return 1;
}

const clap_plugin_descriptor_t* FactoryDescriptor(const clap_plugin_factory_t*,
                                                  std::uint32_t index) {
  return index == 0 ? CurrentDescriptor() : nullptr;
}

const clap_plugin_t* FactoryCreate(const clap_plugin_factory_t*, const clap_host_t* host,
                                   const char* pluginId) {
  const clap_plugin_descriptor_t* descriptor = CurrentDescriptor();
  if (!descriptor || !pluginId || !host || std::strcmp(pluginId, descriptor->id) != 0)
    return nullptr;
  return CreatePluginInstance(ClapInstanceInfo{descriptor, host});
}

const void* EntryGetFactory(const char* factoryId);

}  // namespace
}  // namespace kestin::clap

extern "C" {

KESTIN_CLAP_EXPORT extern const clap_plugin_factory_t clap_factory;
const clap_plugin_factory_t clap_factory = {
    &kestin::clap::FactoryCount,
    &kestin::clap::FactoryDescriptor,
    &kestin::clap::FactoryCreate,
};

KESTIN_CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;
const clap_plugin_entry_t clap_entry = {
    kClapVersion,
    &kestin::clap::EntryInit,
    &kestin::clap::EntryDeinit,
    &kestin::clap::EntryGetFactory,
};

}  // extern "C"

namespace kestin::clap {
namespace {
const void* EntryGetFactory(const char* factoryId) {
  if (factoryId && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0) return &clap_factory;
  return nullptr;
}
}  // namespace
}  // namespace kestin::clap
