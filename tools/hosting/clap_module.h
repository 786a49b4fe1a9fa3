#pragma once
// A loaded CLAP module file: the shared library, its entry record initialised once, its plug-in
// factory. Main thread only; loading allocates. Unloading runs deinit, then frees the library.
#include <memory>
#include <string>

#include "sdk/clap/entry.h"
#include "sdk/clap/plugin_factory.h"

namespace kestin::host {

class ClapModule {
 public:
  ~ClapModule();
  ClapModule(const ClapModule&) = delete;
  ClapModule& operator=(const ClapModule&) = delete;

  // Null with a message when the file cannot be loaded, has no entry, speaks an incompatible
  // version, refuses init or has no plug-in factory.
  static std::unique_ptr<ClapModule> Load(const std::string& path, std::string& error);

  const clap_plugin_entry_t* Entry() const { return entry; }
  const clap_plugin_factory_t* Factory() const { return factory; }
  const std::string& Path() const { return path; }

 private:
  ClapModule() = default;

  void* library = nullptr;
  const clap_plugin_entry_t* entry = nullptr;
  const clap_plugin_factory_t* factory = nullptr;
  bool initialised = false;
  std::string path;
};

// The platform's library calls, shared with the module tests.
void* OpenSharedLibrary(const std::string& path, std::string& error);
void* FindLibrarySymbol(void* library, const char* name);
void CloseSharedLibrary(void* library);

}  // namespace kestin::host
