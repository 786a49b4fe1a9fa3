#pragma once
// Test helper: a fresh folder under the system's temporary folder, with a non-ASCII letter in its
// name so that every path test also crosses the UTF-8 conversion; removed with its content.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/presets/preset_folder.h"
#include "tests/support/environment.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kestin::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    path_ = std::filesystem::temp_directory_path() /
            PathFromUtf8("kestin-st\xC3\xB6re-" + std::to_string(pid) + "-" +
                         std::to_string(counter.fetch_add(1)));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const {
    return path_;
  }
  std::string utf8() const {
    return Utf8FromPath(path_);
  }
  // A path below the folder from a '/'-separated UTF-8 relative path.
  std::filesystem::path At(std::string_view relative) const {
    return path_ / PathFromUtf8(relative);
  }

  // Writes bytes at the relative path, creating its folders.
  void Put(std::string_view relative, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path file = At(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void PutText(std::string_view relative, std::string_view text) const {
    Put(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::vector<uint8_t> Get(std::string_view relative) const {
    return Bytes(At(relative));
  }

  static std::vector<uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
  }

  // Every file and folder below, as '/'-separated UTF-8 relative paths, sorted.
  std::vector<std::string> Tree() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      const std::u8string name = entry.path().lexically_relative(path_).generic_u8string();
      names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kestin::test
