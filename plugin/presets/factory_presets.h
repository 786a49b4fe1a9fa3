#pragma once
// The 13 factory presets: one process-wide table, built on first use (thread-safe one-time
// initialisation; that first call allocates) and read-only afterwards, so any thread may read it.
#include <string_view>
#include <vector>

#include "plugin/params/param_value.h"

namespace kestin {

inline constexpr int kNumFactoryPresets = 13;

struct FactoryPreset {
  const char* name;
  const char* description;
  ParamValueList values;  // only the bands a preset uses; everything else takes its default
};

const std::vector<FactoryPreset>& FactoryPresets();

// The table in order; FactoryPresets() holds the one copy everybody shares.
std::vector<FactoryPreset> BuildFactoryPresets();

// Appends an entry with an empty list and returns that list (valid until the next append).
ParamValueList& AddFactoryPreset(std::vector<FactoryPreset>& table, const char* name,
                                 const char* description);

// Band row: Active = 1, Type, Frequency, Gain, Q, Slope choice, Placement choice for band index
// 0..15.
void AddBandSettings(ParamValueList& list, int band, int type, double frequencyHz, double gainDb,
                     double q, int slopeChoice, int placement);

// Dynamics row of band index 0: Dynamics = 1, Threshold, Range, Ratio, Attack, Release.
void AddBandDynamics(ParamValueList& list, double thresholdDb, double rangeDb, double ratio,
                     double attackMs, double releaseMs);

// Index of the entry whose name equals name exactly (case significant), or -1.
int FindFactoryPreset(std::string_view name);

}  // namespace kestin
