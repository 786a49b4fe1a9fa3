/*
 * Loads a shared library through the platform's loader, looks up symbols in it, and turns a .vst3
 * bundle folder into the path of the binary inside. Paths travel as UTF-8 strings and become
 * filesystem paths where the platform or the path arithmetic needs them. The object owns the
 * loader's handle from Load to its destructor, so addresses from Symbol are valid no longer than
 * the object.
 */
#include "tools/hosting/module_library.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kestin::host {
namespace {

std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string PathUtf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

std::unique_ptr<ModuleLibrary> ModuleLibrary::Load(const std::string& path, std::string& error) {
#if defined(_WIN32)
  std::wstring wide = Utf8Path(path).wstring();
  HMODULE h = LoadLibraryW(wide.c_str());
  if (h == nullptr) {
    error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  return std::unique_ptr<ModuleLibrary>(new ModuleLibrary(reinterpret_cast<void*>(h)));
#else
  // RTLD_NOW resolves undefined functions here, so a missing one fails the load and not a later
  // call; RTLD_LOCAL keeps the module's symbols out of other libraries' lookups.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    const char* why = dlerror();
    error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  return std::unique_ptr<ModuleLibrary>(new ModuleLibrary(h));
#endif
}

ModuleLibrary::~ModuleLibrary() {
#if defined(_WIN32)
  FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
  dlclose(handle);
#endif
}

void* ModuleLibrary::Symbol(const char* name) const {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

std::string ResolveVst3Binary(const std::string& path) {
  std::filesystem::path p = Utf8Path(path);
  std::error_code ec;
  if (!std::filesystem::is_directory(p, ec)) return path;
  std::string stem = PathUtf8(p.filename().replace_extension());
  // A trailing slash leaves filename() empty: for /x/Foo.vst3/ the parent path is /x/Foo.vst3, and
  // the stem is again Foo.
  if (stem.empty()) stem = PathUtf8(p.parent_path().filename().replace_extension());
#if defined(_WIN32)
  std::filesystem::path inside = p / "Contents" / "x86_64-win" / Utf8Path(stem + ".vst3");
#else
  std::filesystem::path inside = p / "Contents" / "x86_64-linux" / Utf8Path(stem + ".so");
#endif
  return PathUtf8(inside);
}

}  // namespace kestin::host
