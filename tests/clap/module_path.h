#pragma once
// Where the build put KestinEQ.clap, in the form the platform's loader takes (under Wine the
// Linux path is reached through drive Z:).
#include <string>

namespace kestin::test {

inline std::string ClapModulePath() {
  std::string path = KESTIN_CLAP_MODULE_PATH;
#if defined(_WIN32)
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
#endif
  return path;
}

}  // namespace kestin::test
