#pragma once
// Environment variables for tests. On Windows the process environment itself is read and
// changed, as wide text: that is what the preset folder lookup reads (not the C library's copy,
// which holds code-page text). Test threads only.
#include <cstdlib>
#include <optional>
#include <string>

#include "plugin/presets/preset_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestin::test {

// The variable's value as UTF-8, or nullopt when it is not set.
inline std::optional<std::string> GetEnvironment(const char* name) {
#ifdef _WIN32
  const std::wstring wideName = PathFromUtf8(name).wstring();
  wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer, 32768);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return Utf8FromPath(std::filesystem::path(std::wstring(buffer, length)));
#else
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
#endif
}

// Sets the variable, or removes it for nullopt.
inline void SetEnvironment(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  const std::wstring wideName = PathFromUtf8(name).wstring();
  const std::wstring wideValue = value ? PathFromUtf8(*value).wstring() : std::wstring();
  SetEnvironmentVariableW(wideName.c_str(), value ? wideValue.c_str() : nullptr);
#else
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
#endif
}

}  // namespace kestin::test
