#pragma once
// The definitions of the 230 parameters: name, kind, range, default, shape, display kind and
// enumeration texts, as one table of our own that the framework's parameter objects are later
// built from. ParamDefs() builds the table once (thread-safe) and allocates nothing afterwards;
// any thread may read it.
#include <array>
#include <cstdint>

#include "plugin/params/param_ids.h"
#include "plugin/params/value_text.h"

namespace kestin {

enum class ParamKind : int32_t { kBoolean = 0, kEnumerated = 1, kContinuous = 2 };
enum class ParamShape : int32_t { kLinear = 0, kExponential = 1 };

inline constexpr int kMaxParamNameLength = 31;
inline constexpr double kContinuousStep = 0.001;  // the step of continuous parameters; not snapped

struct ParamDef {
  char name[kMaxParamNameLength + 1] = {};
  ParamKind kind = ParamKind::kContinuous;
  double minimum = 0.0;
  double maximum = 1.0;
  double defaultValue = 0.0;
  ParamShape shape = ParamShape::kLinear;  // stepped parameters are linear
  ValueKind displayKind = kValuePlain;     // continuous parameters only
  const char* const* texts = nullptr;      // boolean and enumerated: text of value i
  int32_t numTexts = 0;
};

// Display texts of the boolean and enumerated parameters, value i showing text i.
inline constexpr const char* kOffOnTexts[2] = {"Off", "On"};
inline constexpr const char* kPhaseModeTexts[2] = {"Zero Latency", "Natural Phase"};
inline constexpr const char* kBandTypeTexts[kNumBandTypes] = {
    "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch", "Band Pass", "Tilt"};
inline constexpr const char* kSlopeTexts[kNumSlopeChoices] = {
    "6 dB/oct",  "12 dB/oct", "18 dB/oct", "24 dB/oct", "30 dB/oct",
    "36 dB/oct", "48 dB/oct", "72 dB/oct", "96 dB/oct"};
inline constexpr const char* kPlacementTexts[kNumPlacements] = {"Stereo", "Left", "Right", "Mid",
                                                                "Side"};
inline constexpr const char* kSidechainTexts[2] = {"Band Input", "External"};

inline constexpr int kDefaultSlopeChoice = 1;  // "12 dB/oct"

// Index of band b's parameter at offset k.
constexpr int BandParamIndex(int band, int offset) {
  return kFirstBandParam + kParamsPerBand * band + offset;
}

// The whole table, index 0 to 229.
const std::array<ParamDef, kNumParams>& ParamDefs();

// Plain value for normalised position p (0 to 1) by the parameter's shape, and back.
double ValueFromNormalized(const ParamDef& def, double p);
double NormalizedFromValue(const ParamDef& def, double value);

}  // namespace kestin
