#include "plugin/presets/whole_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "plugin/presets/preset_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestin {
namespace {

constexpr size_t kReadPiece = 4096;
constexpr int kTemporaryNameAttempts = 16;
#ifdef _WIN32
constexpr int kBusyRetries = 20;
constexpr DWORD kBusyRetryMs = 5;
#endif

// Twelve hex digits, distinct between processes (process id and a random word drawn once per
// process) and between the calls of one process (a counter), so that two saves never share a
// temporary file; short, so that a long preset name still leaves room for it. The exclusive
// create below catches whatever this still misses.
std::string UniqueSuffix() {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t processWord = [] {
    std::random_device device;
    const uint64_t clock =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
    const uint64_t pid = GetCurrentProcessId();
#else
    const uint64_t pid = static_cast<uint64_t>(getpid());
#endif
    return (static_cast<uint64_t>(device()) << 32 ^ device()) ^ clock ^ pid << 40;
  }();
  // splitmix64's finaliser spreads the counter over all bits.
  uint64_t z = processWord + 0x9E3779B97F4A7C15ull * (counter.fetch_add(1) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  char text[16];
  std::snprintf(text, sizeof(text), "%012llx",
                static_cast<unsigned long long>(z & 0xFFFFFFFFFFFFull));
  return text;
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += PathFromUtf8("." + UniqueSuffix() + ".part");
  return temporary;
}

enum class CreateResult { kCreated, kExists, kFailed };

#ifdef _WIN32
// Creates path exclusively, writes bytes and flushes them to disk.
CreateResult CreateAndWrite(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) ? CreateResult::kExists
                                                                         : CreateResult::kFailed;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const size_t left = bytes.size() - done;
    const DWORD piece = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    ok = WriteFile(file, bytes.data() + done, piece, &written, nullptr) && written > 0;
    done += written;
  }
  ok = ok && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  return ok ? CreateResult::kCreated : CreateResult::kFailed;
}

bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A program that holds the target open without sharing it for deletion blocks the replace for
  // as long as it keeps it open; wait a little for it before giving up.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        attempt >= kBusyRetries)
      return false;
    Sleep(kBusyRetryMs);
  }
}

bool MoveExclusive(const std::filesystem::path& from, const std::filesystem::path& to,
                   bool* exists) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD error = GetLastError();
  if (exists) *exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  return false;
}
#else
CreateResult CreateAndWrite(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? CreateResult::kExists : CreateResult::kFailed;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) done += static_cast<size_t>(written);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok ? CreateResult::kCreated : CreateResult::kFailed;
}

bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool MoveExclusive(const std::filesystem::path& from, const std::filesystem::path& to,
                   bool* exists) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    if (exists) *exists = errno == EEXIST;
    return false;
  }
#endif
  // A second name that fails when taken, then the old name goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) {
    if (exists) *exists = true;
    return false;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) return false;
  // No hard links here (some removable-media file systems): check, then move.
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) {
    if (exists) *exists = true;
    return false;
  }
  return MoveReplacing(from, to);
}
#endif

// Writes bytes into a fresh temporary file next to target; empty path on failure (nothing left).
std::filesystem::path WriteTemporary(const std::filesystem::path& target,
                                     std::span<const uint8_t> bytes) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::filesystem::path temporary = TemporaryPathFor(target);
    switch (CreateAndWrite(temporary, bytes)) {
      case CreateResult::kCreated:
        return temporary;
      case CreateResult::kExists:
        continue;
      case CreateResult::kFailed: {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return {};
      }
    }
  }
  return {};
}

}  // namespace

void EnsureFolder(std::string_view folder) {
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(PathFromUtf8(folder), ignored);
}

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
#ifdef _WIN32
  // Shared for deletion too, so that a save in another instance can move its file over this one
  // while it is being read (the open handle keeps reading the old file).
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  uint8_t piece[kReadPiece];
  DWORD got = 0;
  while (ReadFile(file, piece, sizeof(piece), &got, nullptr) && got > 0) {
    if (bytes.size() > kMaxWholeFileBytes) break;
    bytes.insert(bytes.end(), piece, piece + got);
  }
  CloseHandle(file);
#else
  std::ifstream file(path, std::ios::binary);
  if (!file) return bytes;
  char piece[kReadPiece];
  while (file) {
    file.read(piece, sizeof(piece));
    const auto got = static_cast<size_t>(file.gcount());
    if (got == 0) break;
    if (bytes.size() > kMaxWholeFileBytes) break;
    bytes.insert(bytes.end(), piece, piece + got);
  }
#endif
  return bytes;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = next;
  }
  return lines;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return SplitLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path temporary = WriteTemporary(path, bytes);
  if (temporary.empty()) return false;
  if (MoveReplacing(temporary, path)) return true;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

bool PublishNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    bool* exists) {
  if (exists) *exists = false;
  const std::filesystem::path temporary = WriteTemporary(path, bytes);
  if (temporary.empty()) return false;
  if (MoveExclusive(temporary, path, exists)) return true;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

bool MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       bool* exists) {
  if (exists) *exists = false;
  return MoveExclusive(from, to, exists);
}

bool MoveFileChangingCase(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  const bool taken = std::filesystem::exists(std::filesystem::symlink_status(to, ec));
  if (!taken) return MoveExclusive(from, to, nullptr);
  if (!std::filesystem::equivalent(from, to, ec) || ec) return false;
  // One file answering to both spellings (a case-insensitive file system): step aside to a
  // name of its own first, so that neither move can meet another file.
  const std::filesystem::path aside = TemporaryPathFor(from);
  if (!MoveExclusive(from, aside, nullptr)) return false;
  if (MoveExclusive(aside, to, nullptr)) return true;
  MoveExclusive(aside, from, nullptr);
  return false;
}

}  // namespace kestin
