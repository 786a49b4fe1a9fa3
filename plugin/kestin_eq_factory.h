#pragma once
// Makes one Kestin EQ instance behind the format-neutral plug-in base, for the format layers,
// which own it and drive it as framework/core/plugin_base.h describes. Callers serialise
// construction (the module-wide creation lock). UI thread; allocates, reads the settings files
// and creates the preset folder.
#include <memory>

#include "framework/core/plugin_base.h"

namespace kestin {

std::unique_ptr<framework::PluginBase> MakeKestinEQ();

}  // namespace kestin
