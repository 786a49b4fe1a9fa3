#pragma once
// The preset chunk ("KSPR", a name, then a state chunk holding PARM only): the content of every
// user preset file and the form in which factory presets reach the framework.
// Pure functions; they allocate, so UI threads only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/params/param_value.h"

namespace kestin {

inline constexpr const char* kPresetFileExtension = ".kestinpreset";

// Bypass entries of values are dropped, the others kept in order. Returns an empty vector only
// when the name or list would not fit the format's 32-bit lengths.
std::vector<uint8_t> WritePresetChunk(std::string_view name, const ParamValueList& values);

// Returns the bytes used (12 + name length + inner chunk) or -1; name and values (without Bypass
// entries) change only on success. Either output may be null.
int64_t ReadPresetChunk(const uint8_t* data, size_t size, std::string* name,
                        ParamValueList* values);

}  // namespace kestin
