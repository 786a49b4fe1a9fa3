#pragma once
// One stored parameter value and the ordered list of them that state and preset chunks carry.
// Plain values; lists allocate, so UI threads only.
#include <cstdint>
#include <vector>

namespace kestin {

struct ParamValue {
  uint32_t index = 0;  // lists we write hold 0..229; readers ignore 230 and above
  double value = 0.0;  // plain value in the parameter's own unit
  bool operator==(const ParamValue&) const = default;
};

// Order is kept; duplicates are allowed (a later entry overrides an earlier one on expansion).
using ParamValueList = std::vector<ParamValue>;

}  // namespace kestin
