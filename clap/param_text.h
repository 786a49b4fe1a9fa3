#pragma once
// Text typed for a parameter (from the host), parsed into the parameter's own value. UI thread;
// allocates nothing beyond what the value parser does.
#include <string_view>

#include "framework/core/param.h"

namespace kestin::clap {

// Leading blanks (' ' only) are skipped. Stepped parameters match one of their display texts in
// full, ASCII case ignored, first match wins; continuous ones go through ParseValueText for the
// parameter's value kind and range, then Constrain. False when nothing matches or parses.
bool ParseParamText(int index, const framework::Param& param, std::string_view text, double& value);

}  // namespace kestin::clap
