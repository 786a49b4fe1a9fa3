#pragma once
// Where the user preset files live and how a relative preset name ('/'-separated, no extension)
// becomes a file path. Paths are UTF-8 text inside; they become the platform's path form only
// here. UI threads; the functions allocate.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestin {

// KESTIN_PRESET_DIR when set, not empty and shorter than 260 characters; otherwise the user's
// Documents folder / "Kestin EQ" / "Presets" (Windows: the Documents known folder; elsewhere
// $HOME/Documents). Empty text when neither can be determined.
std::string PresetRootFolder();

// A relative name is valid when it is not empty, holds no backslash, colon or control character,
// and no '/'-separated part is empty, "." or "..". On Windows a part may also not end in a dot or
// a blank, nor be a reserved device name (CON, NUL, COM1, ...), with or without an extension.
bool IsValidPresetName(std::string_view name);

// folder joined with name + ".kestinpreset". Does not validate: callers validate names first.
std::filesystem::path PresetFilePath(std::string_view folder, std::string_view name);

// An environment variable's value as UTF-8 text: empty when it is unset, empty, or holds
// capacity characters or more (UTF-16 units on Windows, UTF-8 characters elsewhere, so that
// both platforms refuse the same lengths).
std::string EnvironmentText(const char* name, std::size_t capacity);

// UTF-8 text to a path and back.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace kestin
