/*
 * Builds the parameter table and converts between plain values and normalised positions. Small
 * helpers fill one definition per kind, BandDef picks the helper and range for a band's offset,
 * and BuildParamDefs places the global and band definitions at their indices. Defaults come from a
 * default-constructed Params, apart from the slope's, so a changed engine default carries over to
 * the table. ParamDefs holds the single finished copy, and the two mappings at the end work on any
 * definition passed to them.
 */
#include "plugin/params/param_defs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dsp/params.h"
#include "plugin/params/param_ids.h"

namespace kestin {
namespace {

// snprintf cuts a name that is too long and still ends it with a null.
void SetName(ParamDef& def, const char* name) {
  std::snprintf(def.name, sizeof(def.name), "%s", name);
}

// Leaves texts null and numTexts 0. With an exponential shape the minimum must be above 0, because
// the mappings divide by it and take logarithms.
ParamDef Continuous(const char* name, double defaultValue, double minimum, double maximum,
                    ParamShape shape, ValueKind display) {
  ParamDef def;
  SetName(def, name);
  def.kind = ParamKind::kContinuous;
  def.minimum = minimum;
  def.maximum = maximum;
  def.defaultValue = defaultValue;
  def.shape = shape;
  def.displayKind = display;
  return def;
}

// The value is an index into texts, so the range runs from 0 to numTexts - 1: the nine slope texts
// give 0 to 8. The pointer is kept, not the strings, so the array must outlive the definition.
ParamDef Stepped(const char* name, ParamKind kind, double defaultValue, const char* const* texts,
                 int numTexts) {
  ParamDef def;
  SetName(def, name);
  def.kind = kind;
  def.minimum = 0.0;
  def.maximum = numTexts - 1;
  def.defaultValue = defaultValue;
  def.texts = texts;
  def.numTexts = numTexts;
  return def;
}

ParamDef Boolean(const char* name, bool defaultValue) {
  return Stepped(name, ParamKind::kBoolean, defaultValue ? 1.0 : 0.0, kOffOnTexts, 2);
}

ParamDef BandDef(int band, int offset, const BandParams& d) {
  constexpr auto kLin = ParamShape::kLinear;
  constexpr auto kExp = ParamShape::kExponential;
  ParamDef def;
  switch (offset) {
    case kBandActive:
      def = Boolean("Active", d.active != 0);
      break;
    case kBandType:
      def = Stepped("Type", ParamKind::kEnumerated, d.type, kBandTypeTexts, kNumBandTypes);
      break;
    case kBandFrequency:
      def = Continuous("Frequency", d.frequencyHz, 15.0, 30000.0, kExp, kValueHertz);
      break;
    case kBandGain:
      def = Continuous("Gain", d.gainDb, -30.0, 30.0, kLin, kValueDecibels);
      break;
    case kBandQ:
      def = Continuous("Q", d.q, 0.025, 40.0, kExp, kValuePlain);
      break;
    case kBandSlope:
      // The default is the choice itself, not the slope in dB per octave.
      def = Stepped("Slope", ParamKind::kEnumerated, kDefaultSlopeChoice, kSlopeTexts,
                    kNumSlopeChoices);
      break;
    case kBandPlacement:
      def = Stepped("Placement", ParamKind::kEnumerated, d.placement, kPlacementTexts,
                    kNumPlacements);
      break;
    case kBandDynamics:
      def = Boolean("Dynamics", d.dynamics != 0);
      break;
    case kBandThreshold:
      def = Continuous("Threshold", d.thresholdDb, -60.0, 0.0, kLin, kValueDecibels);
      break;
    case kBandRange:
      def = Continuous("Range", d.rangeDb, -30.0, 30.0, kLin, kValueDecibels);
      break;
    case kBandRatio:
      def = Continuous("Ratio", d.ratio, 1.0, 100.0, kExp, kValueRatio);
      break;
    case kBandAttack:
      def = Continuous("Attack", d.attackMs, 0.1, 500.0, kExp, kValueMilliseconds);
      break;
    case kBandRelease:
      def = Continuous("Release", d.releaseMs, 1.0, 5000.0, kExp, kValueMilliseconds);
      break;
    // Any offset without a case of its own lands here, so a new band parameter needs its case
    // above or it becomes a second "Sidechain".
    default:
      def = Stepped("Sidechain", ParamKind::kEnumerated, d.sidechain, kSidechainTexts, 2);
      break;
  }
  // "Band %d %s", cut to the name's 31 characters.
  const std::string full = "Band " + std::to_string(band + 1) + " " + def.name;
  // The helper has already put the short name in def.name; full holds its own copy, so overwriting
  // the buffer is fine. Band 0 with "Gain" becomes "Band 1 Gain". The length limit leaves room for
  // the final null.
  const size_t length = std::min(full.size(), static_cast<size_t>(kMaxParamNameLength));
  std::memcpy(def.name, full.data(), length);
  def.name[length] = '\0';
  return def;
}

std::array<ParamDef, kNumParams> BuildParamDefs() {
  constexpr auto kLin = ParamShape::kLinear;
  const Params d;
  std::array<ParamDef, kNumParams> defs{};
  defs[kParamOutputGain] =
      Continuous("Output Gain", d.outputGainDb, -30.0, 30.0, kLin, kValueDecibels);
  defs[kParamAutoGain] = Boolean("Auto Gain", d.autoGain != 0);
  defs[kParamBypass] = Boolean("Bypass", d.bypass != 0);
  defs[kParamPhaseMode] =
      Stepped("Phase Mode", ParamKind::kEnumerated, d.phaseMode, kPhaseModeTexts, 2);
  defs[kParamWet] = Continuous("Wet", d.wetPercent, 0.0, 100.0, kLin, kValuePercent);
  defs[kParamGainScale] =
      Continuous("Gain Scale", d.gainScalePercent, 0.0, 200.0, kLin, kValuePercent);
  // An index set neither above nor in this loop would keep an empty name and the default range of
  // 0 to 1.
  for (int b = 0; b < kNumBands; ++b)
    for (int k = 0; k < kParamsPerBand; ++k) defs[BandParamIndex(b, k)] = BandDef(b, k, d.bands[b]);
  return defs;
}

}  // namespace

const std::array<ParamDef, kNumParams>& ParamDefs() {
  // Built on the first call; later calls return the same table, so references to it stay valid
  // until the program ends.
  static const std::array<ParamDef, kNumParams> defs = BuildParamDefs();
  return defs;
}

double ValueFromNormalized(const ParamDef& def, double p) {
  if (def.shape == ParamShape::kExponential)
    return def.minimum * std::pow(def.maximum / def.minimum, p);
  return def.minimum + p * (def.maximum - def.minimum);
}

// Inverse of ValueFromNormalized, also without clipping: a ratio of 10 in 1 to 100 gives 0.5, and
// slope choice 1 in 0 to 8 gives 0.125. The maximum must differ from the minimum, and an
// exponential value must be above 0 for a finite result.
double NormalizedFromValue(const ParamDef& def, double value) {
  if (def.shape == ParamShape::kExponential)
    return std::log(value / def.minimum) / std::log(def.maximum / def.minimum);
  return (value - def.minimum) / (def.maximum - def.minimum);
}

}  // namespace kestin
