#include "ui/url_log.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestin::ui {
namespace {

constexpr int kUrlLogCapacity = 260;  // characters, the terminating zero included

}  // namespace

bool LogUrl(const char* url) {
#ifdef _WIN32
  wchar_t path[kUrlLogCapacity];
  const DWORD n = GetEnvironmentVariableW(L"KESTIN_URL_LOG", path, kUrlLogCapacity);
  if (n < 1 || n >= static_cast<DWORD>(kUrlLogCapacity)) return false;
  FILE* f = _wfopen(path, L"a");
#else
  const char* path = std::getenv("KESTIN_URL_LOG");
  if (path == nullptr) return false;
  int chars = 0;  // UTF-8 characters, as the wide-character buffer would count them
  for (const char* p = path; *p != 0; ++p) chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
  if (chars < 1 || chars >= kUrlLogCapacity) return false;
  FILE* f = std::fopen(path, "a");
#endif
  if (f != nullptr) {
    std::fputs(url, f);
    std::fputs("\n", f);  // text mode: a carriage return and line feed on Windows
    std::fclose(f);
  }
  return true;
}

}  // namespace kestin::ui
