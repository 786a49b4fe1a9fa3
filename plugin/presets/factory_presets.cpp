/*
 * Builds the fixed table of presets, each a list of parameter index and value pairs.
 * BuildFactoryPresets appends an entry with AddFactoryPreset, then fills the returned list through
 * AddBandSettings and AddBandDynamics. FactoryPresets keeps one built table for the whole process,
 * and FindFactoryPreset searches that table.
 */
#include "plugin/presets/factory_presets.h"

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"

namespace kestin {
namespace {

// Positions in the slope choice list, not decibels per octave; ReadBandParams uses such a position
// to look up kSlopeDbPerOct.
constexpr int kSlope12 = 1;
constexpr int kSlope24 = 3;

void Add(ParamValueList& list, int index, double value) {
  list.push_back({static_cast<uint32_t>(index), value});
}

}  // namespace

// The table stores both text pointers without copying the characters, so they must outlive it;
// string literals do. The returned reference points into the vector's last element.
ParamValueList& AddFactoryPreset(std::vector<FactoryPreset>& table, const char* name,
                                 const char* description) {
  table.push_back({name, description, {}});
  return table.back().values;
}

// Type, slope and placement are list positions stored as doubles. No dynamics entry is written, so
// those parameters keep their defaults unless AddBandDynamics adds them.
void AddBandSettings(ParamValueList& list, int band, int type, double frequencyHz, double gainDb,
                     double q, int slopeChoice, int placement) {
  Add(list, BandParamIndex(band, kBandActive), 1.0);
  Add(list, BandParamIndex(band, kBandType), type);
  Add(list, BandParamIndex(band, kBandFrequency), frequencyHz);
  Add(list, BandParamIndex(band, kBandGain), gainDb);
  Add(list, BandParamIndex(band, kBandQ), q);
  Add(list, BandParamIndex(band, kBandSlope), slopeChoice);
  Add(list, BandParamIndex(band, kBandPlacement), placement);
}

// Does not set the band active, so a preset also needs AddBandSettings for band 0. The two write
// different indices, so their order does not matter.
void AddBandDynamics(ParamValueList& list, double thresholdDb, double rangeDb, double ratio,
                     double attackMs, double releaseMs) {
  Add(list, BandParamIndex(0, kBandDynamics), 1.0);
  Add(list, BandParamIndex(0, kBandThreshold), thresholdDb);
  Add(list, BandParamIndex(0, kBandRange), rangeDb);
  Add(list, BandParamIndex(0, kBandRatio), ratio);
  Add(list, BandParamIndex(0, kBandAttack), attackMs);
  Add(list, BandParamIndex(0, kBandRelease), releaseMs);
}

std::vector<FactoryPreset> BuildFactoryPresets() {
  constexpr int kStereo = kPlaceStereo;
  std::vector<FactoryPreset> table;
  // Room for the whole table up front, so the appends below do not move entries while the count
  // matches kNumFactoryPresets.
  table.reserve(kNumFactoryPresets);

  // The returned list is left empty on purpose: with no entries, every parameter takes its
  // default.
  AddFactoryPreset(table, "Default", "A flat response with no Bands.");

  // A pointer, because it is moved to the new list after each append; settings added before that
  // would land in the previous preset.
  ParamValueList* l = &AddFactoryPreset(table, "Low Cut 80 Hz", "Removes rumble below 80 Hz.");
  AddBandSettings(*l, 0, kTypeLowCut, 80, 0, 0.707, kSlope24, kStereo);

  l = &AddFactoryPreset(table, "Vocal Presence", "Brings a vocal forward and adds a little air.");
  AddBandSettings(*l, 0, kTypeLowCut, 90, 0, 0.707, kSlope12, kStereo);
  AddBandSettings(*l, 1, kTypeBell, 300, -2, 1.0, kSlope12, kStereo);
  AddBandSettings(*l, 2, kTypeBell, 4000, 3, 0.8, kSlope12, kStereo);
  AddBandSettings(*l, 3, kTypeHighShelf, 11000, 2, 0.707, kSlope12, kStereo);

  l = &AddFactoryPreset(table, "Vocal De-Ess",
                        "A dynamic cut that tames sibilance only when it appears.");
  // The fixed gain is 0 dB, so the cut comes from the dynamics row: threshold -30 dB, range -8 dB,
  // ratio 4, attack 1 ms, release 60 ms.
  AddBandSettings(*l, 0, kTypeBell, 6500, 0, 2.0, kSlope12, kStereo);
  AddBandDynamics(*l, -30, -8, 4, 1, 60);

  l = &AddFactoryPreset(table, "Kick Tighten",
                        "Firms up a kick: low weight, less box, more click.");
  AddBandSettings(*l, 0, kTypeLowCut, 30, 0, 0.707, kSlope24, kStereo);
  AddBandSettings(*l, 1, kTypeBell, 60, 3, 1.2, kSlope12, kStereo);
  AddBandSettings(*l, 2, kTypeBell, 350, -4, 1.4, kSlope12, kStereo);
  AddBandSettings(*l, 3, kTypeBell, 3500, 2.5, 1.0, kSlope12, kStereo);

  l = &AddFactoryPreset(table, "Bass Clarity",
                        "Clears low-mid mud from a bass and brings out its notes.");
  AddBandSettings(*l, 0, kTypeLowCut, 35, 0, 0.707, kSlope12, kStereo);
  AddBandSettings(*l, 1, kTypeBell, 250, -3, 1.2, kSlope12, kStereo);
  AddBandSettings(*l, 2, kTypeBell, 900, 2.5, 1.0, kSlope12, kStereo);

  l = &AddFactoryPreset(table, "Acoustic Guitar", "Less boom, a touch more sparkle.");
  AddBandSettings(*l, 0, kTypeLowCut, 80, 0, 0.707, kSlope12, kStereo);
  AddBandSettings(*l, 1, kTypeBell, 200, -2.5, 1.0, kSlope12, kStereo);
  AddBandSettings(*l, 2, kTypeHighShelf, 8000, 2.5, 0.707, kSlope12, kStereo);

  l = &AddFactoryPreset(table, "Mix Bus Air", "A gentle lift at the very top of a mix.");
  AddBandSettings(*l, 0, kTypeHighShelf, 12000, 2, 0.6, kSlope12, kStereo);

  l = &AddFactoryPreset(table, "Mastering Gentle Tilt",
                        "Tilts the whole spectrum slightly brighter.");
  AddBandSettings(*l, 0, kTypeTilt, 1000, 1, 0.707, kSlope12, kStereo);

  l = &AddFactoryPreset(table, "De-Mud", "A broad cut in the low mids.");
  AddBandSettings(*l, 0, kTypeBell, 300, -3.5, 0.9, kSlope12, kStereo);

  l = &AddFactoryPreset(table, "Dynamic Low-End Control",
                        "Holds back the low end only when it gets loud.");
  // Again a fixed gain of 0 dB, with the change left to the dynamics, here with a slower 15 ms
  // attack and 150 ms release.
  AddBandSettings(*l, 0, kTypeLowShelf, 120, 0, 0.707, kSlope12, kStereo);
  AddBandDynamics(*l, -24, -6, 3, 15, 150);

  l = &AddFactoryPreset(table, "Wider Highs", "Lifts the highs of the Side signal for more width.");
  // The one band in the table that is not placed on kStereo.
  AddBandSettings(*l, 0, kTypeHighShelf, 6000, 3, 0.707, kSlope12, kPlaceSide);

  l = &AddFactoryPreset(table, "Telephone", "A narrow, honky telephone voice.");
  // The two cuts leave roughly 300 to 3400 Hz, and the bell adds 4 dB at 1500 Hz inside that
  // range.
  AddBandSettings(*l, 0, kTypeLowCut, 300, 0, 0.707, kSlope24, kStereo);
  AddBandSettings(*l, 1, kTypeHighCut, 3400, 0, 0.707, kSlope24, kStereo);
  AddBandSettings(*l, 2, kTypeBell, 1500, 4, 1.0, kSlope12, kStereo);
  return table;
}

const std::vector<FactoryPreset>& FactoryPresets() {
  static const std::vector<FactoryPreset> table = BuildFactoryPresets();
  return table;
}

int FindFactoryPreset(std::string_view name) {
  const std::vector<FactoryPreset>& table = FactoryPresets();
  // Compares characters, not pointers, and the first match wins, so a repeated name would hide the
  // later entry. The result is the position in the table, which changes if presets are reordered.
  for (size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name) return static_cast<int>(i);
  return -1;
}

}  // namespace kestin
