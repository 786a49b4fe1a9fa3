/*
 * Brings up a CLAP module in a fixed order (shared library, exported entry record, version check,
 * init, factory lookup) and takes it down in reverse. Load creates the object first and fills it
 * step by step, so an early return lets the destructor release just what was acquired so far.
 * Three small functions hide the difference between the Windows loader and dlopen.
 */
#include "tools/hosting/clap_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kestin::host {

void* OpenSharedLibrary(const std::string& path, std::string& error) {
#if defined(_WIN32)
  // The source length of -1 makes the count include the terminating null, so "a.clap" gives 7.
  int wideLength = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  if (wideLength <= 0) {
    error = "not a UTF-8 path: " + path;
    return nullptr;
  }
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), wideLength);
  HMODULE handle = LoadLibraryW(wide.c_str());
  if (!handle) error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<void*>(handle);
#else
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's symbols out of the lookup for libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* why = dlerror();
    error = "cannot load " + path + ": " + (why ? why : "unknown error");
  }
  return handle;
#endif
}

void* FindLibrarySymbol(void* library, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
#else
  return dlsym(library, name);
#endif
}

void CloseSharedLibrary(void* library) {
  if (!library) return;
#if defined(_WIN32)
  FreeLibrary(reinterpret_cast<HMODULE>(library));
#else
  dlclose(library);
#endif
}

std::unique_ptr<ClapModule> ClapModule::Load(const std::string& path, std::string& error) {
  std::unique_ptr<ClapModule> module(new ClapModule());
  module->path = path;
  module->library = OpenSharedLibrary(path, error);
  if (!module->library) return nullptr;
  module->entry =
      static_cast<const clap_plugin_entry_t*>(FindLibrarySymbol(module->library, kClapEntrySymbol));
  if (!module->entry) {
    error = "no clap_entry in " + path;
    return nullptr;
  }
  const clap_version_t& v = module->entry->clap_version;
  if (!ClapVersionIsCompatible(v)) {
    error = "incompatible CLAP version " + std::to_string(v.major) + "." + std::to_string(v.minor) +
            "." + std::to_string(v.revision) + " in " + path;
    return nullptr;
  }
  if (!module->entry->init || !module->entry->init(path.c_str())) {
    error = "clap_entry.init failed for " + path;
    return nullptr;
  }
  // Set only after init returned true, so a missing factory below still leads to deinit, while a
  // refused init does not.
  module->initialised = true;
  module->factory =
      static_cast<const clap_plugin_factory_t*>(module->entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  if (!module->factory) {
    error = "no plug-in factory in " + path;
    return nullptr;
  }
  return module;
}

ClapModule::~ClapModule() {
  // deinit is code inside the library, so it has to run before the library is released.
  if (initialised && entry->deinit) entry->deinit();
  CloseSharedLibrary(library);
}

}  // namespace kestin::host
