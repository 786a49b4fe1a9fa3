#pragma once
// Engine settings as text: "field=value" lines naming Params fields, e.g. outputGainDb=-3,
// bands[2].type=1, bands[2].frequencyHz=1000. Ranges and enumeration names come from the
// parameter table, so a value the plug-in would not take is refused here too.
// Tool code (any thread, allocates).
#include <string>

#include "dsp/params.h"

namespace kestin::tools {

// Applies one "field=value" assignment; on failure returns false, leaves params as they were
// and says why in error.
bool ApplySetting(Params& params, const std::string& assignment, std::string& error);

// Applies every line of a settings file ('#' starts a comment, blank lines are skipped, a UTF-8
// byte-order mark at the start is ignored). All or nothing: on failure params are unchanged and
// error names the file and the line.
bool LoadSettingsFile(Params& params, const std::string& path, std::string& error);

// Every field a settings line may name, one per line, with its range or its enumeration names.
std::string DescribeSettingsFields();

}  // namespace kestin::tools
