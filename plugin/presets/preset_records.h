#pragma once
// Records that name a preset and carry the A/B comparison's stored side, as the state chunk
// holds them. Plain values; copying allocates (names and value lists), so UI threads only.
#include <cstdint>
#include <string>

#include "plugin/params/param_value.h"

namespace kestin {

enum PresetKind : uint32_t { kPresetNone = 0, kPresetFactory = 1, kPresetUser = 2 };

struct PresetRef {
  uint32_t kind = kPresetNone;
  std::string name;  // UTF-8; factory name, or user relative name with '/' separators
  bool operator==(const PresetRef&) const = default;
};

struct PresetState {
  uint32_t kind = kPresetNone;
  std::string name;
  ParamValueList values;
  bool operator==(const PresetState&) const = default;
};

struct ABSlot {
  bool bLive = false;  // true when side B is the live side
  PresetState stored;  // the side that is not live
  bool operator==(const ABSlot&) const = default;
};

}  // namespace kestin
