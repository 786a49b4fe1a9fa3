#pragma once
// Engine settings as text: "field=value" lines naming Params fields, e.g. outputGainDb=-3,
// bands[2].type=1, bands[2].frequencyHz=1000. Tool code (any thread, allocates).
#include <string>

#include "dsp/params.h"

namespace kestin::tools {

// Applies one "field=value" assignment; on failure returns false and says why in error.
bool ApplySetting(Params& params, const std::string& assignment, std::string& error);

// Applies every line of a settings file ('#' starts a comment, blank lines are skipped).
// On failure returns false with an error that names the file and the line.
bool LoadSettingsFile(Params& params, const std::string& path, std::string& error);

}  // namespace kestin::tools
