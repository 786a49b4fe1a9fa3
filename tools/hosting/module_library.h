#pragma once
// A loaded shared library (dlopen on Linux, LoadLibraryW on Windows). Main thread; allocates.
#include <memory>
#include <string>

namespace kestin::host {

class ModuleLibrary {
 public:
  // Null with a message in error when the file cannot be loaded.
  static std::unique_ptr<ModuleLibrary> Load(const std::string& path, std::string& error);
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  void* Symbol(const char* name) const;  // null when absent
  void* NativeHandle() const { return handle; }

 private:
  explicit ModuleLibrary(void* h) : handle(h) {}
  void* handle;
};

// A .vst3 bundle folder resolves to the module inside it for this platform; a file stays as it is.
std::string ResolveVst3Binary(const std::string& path);

}  // namespace kestin::host
