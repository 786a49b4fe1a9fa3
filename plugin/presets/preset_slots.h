#pragma once
// The preset and A/B store: which preset the live parameters came from (with that preset's own
// values, for the modified mark) and the stored side of the A/B comparison. Two mutexes, never
// held together; copies are taken under a lock and worked on outside it.
// UI threads (the state hooks and the editor, possibly on different host threads); allocates, and
// resolving a user preset reads its file. Never the audio thread.
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "plugin/params/param_access.h"
#include "plugin/params/param_gestures.h"
#include "plugin/params/param_ids.h"
#include "plugin/params/param_value.h"
#include "plugin/presets/preset_records.h"

namespace kestin {

inline constexpr double kModifiedTolerance = 1e-6;

struct PresetSlots {
  explicit PresetSlots(ui::ParamAccess* paramAccess, std::function<void()> dirty = {});

  ui::ParamAccess* access = nullptr;  // not owned: live values, defaults, constraining
  ui::ParamGestures gestures;         // over access
  std::function<void()> onDirty;      // marks the host state dirty
  std::mutex currentMutex;            // guards currentPreset and referenceValues
  PresetRef currentPreset;
  std::vector<double> referenceValues;  // kNumParams values of currentPreset, or empty
  std::mutex abMutex;                   // guards abSlot
  ABSlot abSlot;

  // The state after the plug-in has defined its parameters: current preset factory "Default"
  // with its values, A/B stored side factory "Default" without values, side A live.
  void SetInitialState();

  void SetCurrentPreset(PresetRef preset, std::vector<double> values);
  PresetRef GetCurrentPreset();
  void SetABSlot(ABSlot slot);
  ABSlot GetABSlot();  // a copy taken under abMutex
  // The stored side's kind and name become new's when they equal old's exactly.
  void RenameABSlotRef(const PresetRef& old, const PresetRef& renamed);
  // Some parameter other than Bypass is further than kModifiedTolerance from the reference.
  bool IsPresetModified();

  // Defaults overlaid with the list's entries (index below kNumParams), constrained.
  std::vector<double> ExpandValues(const ParamValueList& list) const;
  // The preset's own values expanded, or empty when it cannot be resolved.
  std::vector<double> ResolvePresetValues(const PresetRef& preset) const;
  // A restored bare preset chunk: values to apply (live Bypass kept); the current preset becomes
  // the factory preset of that name, or none.
  std::vector<double> AdoptPresetChunk(std::string_view name, const ParamValueList& list);
  // A restored state chunk: values to apply (unconstrained); sets the A/B slot (made from the
  // restored values when none came) and the current preset.
  std::vector<double> AdoptRestoredState(const ParamValueList& list, const PresetRef& preset,
                                         const std::optional<ABSlot>& slot);

  // The A/B comparison (the editor's A/B buttons).
  // The live value of every parameter but Bypass, in index order (kNumParams - 1 entries).
  ParamValueList CaptureValues() const;
  // Swaps the live setting with the stored side: the stored side takes the live values and the
  // current preset; the current preset becomes the swapped-in side's, its values are applied as
  // one gesture of the changed parameters (Bypass never), onDirty when none changed.
  void ToggleAB();
  // Stores the live setting as the other side; the live side stays; then onDirty.
  void CopyABSlot();
};

}  // namespace kestin
