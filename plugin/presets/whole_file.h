#pragma once
// Small whole-file functions shared by the user preset store and the settings files: read a file
// of at most 1 MiB, split it into lines, write one, and replace or publish one safely through a
// temporary file of its own. Paths are std::filesystem paths built from UTF-8 text (wide on
// Windows). UI thread only (file I/O, allocates); never the audio thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestin {

inline constexpr size_t kMaxWholeFileBytes = 1048576;  // larger files are never loaded

// Creates the folder (UTF-8) and any missing parents; errors ignored; nothing for empty text.
void EnsureFolder(std::string_view folder);

// The file's bytes, read in pieces of 4096; reading stops, without keeping the last piece, once
// more than kMaxWholeFileBytes are held. Empty when the file cannot be opened.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);

// Split at line feeds, one final carriage return removed per line; text after the last line feed
// is the last line, a final line feed adds no empty line, empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text);

// ReadWholeFile, then SplitLines.
std::vector<std::string> ReadLines(const std::filesystem::path& path);

// Opens for writing (creating or truncating) and writes all bytes; true only when every byte was
// written and the file closed cleanly. Not safe against readers: use ReplaceWholeFile for that.
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Writes bytes to a temporary file next to path that is unique to this call (created
// exclusively), flushes it to disk and moves it over path, replacing an existing file. path is
// replaced whole or not at all; on failure the temporary file is removed and the old file stays.
bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// As ReplaceWholeFile, but the final move fails when path already exists, so a file that another
// writer has just created is never replaced. Returns false with *exists set when that is why.
bool PublishNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    bool* exists = nullptr);

// Moves from to to, failing (with *exists set) when to already exists. Not for a change of
// letter case of one file on a case-insensitive file system: see MoveFileChangingCase.
bool MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       bool* exists = nullptr);

// Gives the file from the name to, where to names either no file or the same file as from (a
// change of letter case only). Fails when to is another file.
bool MoveFileChangingCase(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kestin
