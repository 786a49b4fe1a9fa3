/*
 * Turns the flat array of plain parameter values into a typed Params record. ReadParams takes the
 * global values and calls ReadBandParams for each band, and both pass array values through a
 * clamping, on/off or list reader. Nothing is kept between calls, and indices are not checked
 * against the array length.
 */
#include "plugin/params/read_params.h"

#include <cmath>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"

namespace kestin {
namespace {

// A continuous value clamped to its range; NaN takes the default.
double ReadReal(const double* values, int index) {
  const ParamDef& def = ParamDefs()[index];
  const double v = values[index];
  if (std::isnan(v)) return def.defaultValue;
  if (v < def.minimum) return def.minimum;
  if (v > def.maximum) return def.maximum;
  return v;
}

// NaN fails the comparison, so it reads as off whatever the parameter's default is.
bool ReadFlag(const double* values, int index) {
  return values[index] >= 0.5;
}

// An enumeration: the value truncated to an integer and kept inside the list; NaN takes the
// default (truncating a NaN or a huge value to int would be undefined).
int ReadChoice(const double* values, int index) {
  const ParamDef& def = ParamDefs()[index];
  const double v = values[index];
  if (std::isnan(v)) return static_cast<int>(def.defaultValue);
  if (v <= 0.0) return 0;
  // Compared as a double before the cast: with five texts, 4.0 and 1e300 both give 4, while 3.9
  // goes on and truncates to 3.
  if (v >= def.numTexts - 1) return def.numTexts - 1;
  return static_cast<int>(v);
}

}  // namespace

BandParams ReadBandParams(const double* values, int band) {
  const int i = BandParamIndex(band, 0);
  BandParams b;
  b.active = ReadFlag(values, i + kBandActive) ? 1 : 0;
  b.type = ReadChoice(values, i + kBandType);
  b.frequencyHz = ReadReal(values, i + kBandFrequency);
  b.gainDb = ReadReal(values, i + kBandGain);
  b.q = ReadReal(values, i + kBandQ);
  // The choice is an index here, so the slope parameter must not list more texts than
  // kSlopeDbPerOct has entries.
  b.slopeDbPerOct = kSlopeDbPerOct[ReadChoice(values, i + kBandSlope)];
  b.placement = ReadChoice(values, i + kBandPlacement);
  b.dynamics = ReadFlag(values, i + kBandDynamics) ? 1 : 0;
  b.thresholdDb = ReadReal(values, i + kBandThreshold);
  b.rangeDb = ReadReal(values, i + kBandRange);
  b.ratio = ReadReal(values, i + kBandRatio);
  b.attackMs = ReadReal(values, i + kBandAttack);
  b.releaseMs = ReadReal(values, i + kBandRelease);
  b.sidechain = ReadChoice(values, i + kBandSidechain);
  // Neutral factor: ReadParams stores the gain scale percentage separately and does not multiply
  // it in.
  b.gainScale = 1.0;
  return b;
}

Params ReadParams(const double* values) {
  Params p;
  p.outputGainDb = ReadReal(values, kParamOutputGain);
  p.autoGain = ReadFlag(values, kParamAutoGain) ? 1 : 0;
  p.bypass = ReadFlag(values, kParamBypass) ? 1 : 0;
  p.phaseMode = ReadChoice(values, kParamPhaseMode);
  p.wetPercent = ReadReal(values, kParamWet);
  p.gainScalePercent = ReadReal(values, kParamGainScale);
  for (int b = 0; b < kNumBands; ++b) p.bands[b] = ReadBandParams(values, b);
  return p;
}

}  // namespace kestin
