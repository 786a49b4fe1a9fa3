/*
 * Keeps two records beside the live parameters: the current preset with its reference values, and
 * the A/B side that is not live. Values travel as sparse index/value lists, which are expanded
 * over the defaults into full vectors before they are compared or applied. The adopt methods
 * update both the records they own and return the values for the caller to apply, while the toggle
 * applies them itself through gestures. Files are read and lists expanded before a lock is taken,
 * so each mutex covers little more than a copy, a swap or the modified check.
 */
#include "plugin/presets/preset_slots.h"

#include <utility>

#include "plugin/params/param_ids.h"
#include "plugin/presets/factory_presets.h"
#include "plugin/presets/preset_folder.h"
#include "plugin/presets/user_preset_store.h"

namespace kestin {
namespace {

constexpr const char* kInitialPreset = "Default";

}  // namespace

PresetSlots::PresetSlots(ui::ParamAccess* paramAccess, std::function<void()> dirty)
    : access(paramAccess), onDirty(std::move(dirty)) {
  gestures.access = paramAccess;
}

void PresetSlots::SetInitialState() {
  const PresetRef initial{kPresetFactory, kInitialPreset};
  SetCurrentPreset(initial, ResolvePresetValues(initial));
  // The empty value list is enough: toggling to this side expands it to every parameter's default.
  SetABSlot(ABSlot{false, PresetState{kPresetFactory, kInitialPreset, {}}});
}

// Reference and values change under one lock, so the modified check cannot compare against another
// preset's values.
void PresetSlots::SetCurrentPreset(PresetRef preset, std::vector<double> values) {
  const std::lock_guard<std::mutex> lock(currentMutex);
  currentPreset = std::move(preset);
  referenceValues = std::move(values);
}

PresetRef PresetSlots::GetCurrentPreset() {
  const std::lock_guard<std::mutex> lock(currentMutex);
  return currentPreset;
}

void PresetSlots::SetABSlot(ABSlot slot) {
  {
    const std::lock_guard<std::mutex> lock(abMutex);
    std::swap(abSlot, slot);
  }
  // The previous slot is freed here, outside the lock.
}

ABSlot PresetSlots::GetABSlot() {
  const std::lock_guard<std::mutex> lock(abMutex);
  return abSlot;
}

// Only the label changes; the stored values and the live side stay as they are.
void PresetSlots::RenameABSlotRef(const PresetRef& old, const PresetRef& renamed) {
  const std::lock_guard<std::mutex> lock(abMutex);
  if (abSlot.stored.kind == old.kind && abSlot.stored.name == old.name) {
    abSlot.stored.kind = renamed.kind;
    abSlot.stored.name = renamed.name;
  }
}

// An empty reference, left by a preset that could not be resolved, skips the loop and reads as
// unmodified. With a reference of 0.5, a live 0.5000005 is within tolerance, while 0.500002 counts
// as modified.
bool PresetSlots::IsPresetModified() {
  const std::lock_guard<std::mutex> lock(currentMutex);
  for (size_t i = 0; i < referenceValues.size(); ++i) {
    if (static_cast<int>(i) == kParamBypass) continue;
    const double d = access->GetValue(static_cast<int32_t>(i)) - referenceValues[i];
    // Written as two comparisons so that a NaN difference never counts.
    if (d > kModifiedTolerance || d < -kModifiedTolerance) return true;
  }
  return false;
}

std::vector<double> PresetSlots::ExpandValues(const ParamValueList& list) const {
  std::vector<double> out(kNumParams);
  for (int i = 0; i < kNumParams; ++i) out[static_cast<size_t>(i)] = access->GetDefault(i);
  // Entries are applied in list order, so the last of several with the same index wins.
  for (const ParamValue& entry : list) {
    if (entry.index >= static_cast<uint32_t>(kNumParams)) continue;
    out[entry.index] = access->Constrain(static_cast<int32_t>(entry.index), entry.value);
  }
  return out;
}

std::vector<double> PresetSlots::ResolvePresetValues(const PresetRef& preset) const {
  ParamValueList list;
  if (preset.kind == kPresetFactory) {
    const int index = FindFactoryPreset(preset.name);
    if (index < 0) return {};
    list = FactoryPresets()[static_cast<size_t>(index)].values;
  } else if (preset.kind == kPresetUser) {
    if (!LoadUserPreset(PresetRootFolder(), preset.name, list)) return {};
  } else {
    return {};
  }
  return ExpandValues(list);
}

std::vector<double> PresetSlots::AdoptPresetChunk(std::string_view name,
                                                  const ParamValueList& list) {
  std::vector<double> values = ExpandValues(list);
  values[kParamBypass] = access->GetValue(kParamBypass);
  PresetRef preset;
  if (FindFactoryPreset(name) >= 0) preset = PresetRef{kPresetFactory, std::string(name)};
  // The reference is the factory preset's own values, not the chunk's, so a chunk that differs
  // from it shows as modified. With no match the reference is empty.
  SetCurrentPreset(preset, ResolvePresetValues(preset));
  return values;
}

std::vector<double> PresetSlots::AdoptRestoredState(const ParamValueList& list,
                                                    const PresetRef& preset,
                                                    const std::optional<ABSlot>& slot) {
  std::vector<double> values(kNumParams);
  for (int i = 0; i < kNumParams; ++i) values[static_cast<size_t>(i)] = access->GetDefault(i);
  for (const ParamValue& entry : list)
    if (entry.index < static_cast<uint32_t>(kNumParams)) values[entry.index] = entry.value;
  if (slot) {
    SetABSlot(*slot);
  } else {
    // Without a slot, side A is live and the stored side starts as a copy of the restored setting,
    // leaving out Bypass.
    ABSlot made{false, PresetState{preset.kind, preset.name, {}}};
    made.stored.values.reserve(kNumParams - 1);
    for (int i = 0; i < kNumParams; ++i)
      if (i != kParamBypass)
        made.stored.values.push_back({static_cast<uint32_t>(i), values[static_cast<size_t>(i)]});
    SetABSlot(std::move(made));
  }
  SetCurrentPreset(preset, ResolvePresetValues(preset));
  return values;
}

ParamValueList PresetSlots::CaptureValues() const {
  ParamValueList live;
  live.reserve(kNumParams - 1);
  for (int i = 0; i < kNumParams; ++i) {
    if (i == kParamBypass) continue;
    live.push_back({static_cast<uint32_t>(i), access->GetValue(i)});
  }
  return live;
}

// The live side must be captured before the swap. If A is live on P and Q is stored, then
// afterwards B is live, P is stored with the captured values, and Q is current.
void PresetSlots::ToggleAB() {
  const PresetRef cur = GetCurrentPreset();
  PresetState swapped{cur.kind, cur.name, CaptureValues()};
  {
    const std::lock_guard<std::mutex> lock(abMutex);
    abSlot.bLive = !abSlot.bLive;
    std::swap(abSlot.stored, swapped);
  }
  const PresetRef ref{swapped.kind, swapped.name};
  SetCurrentPreset(ref, ResolvePresetValues(ref));
  // Even when both sides hold equal values, the live side has flipped, so the state is still
  // marked dirty.
  if (!gestures.ApplyChangedValues(ExpandValues(swapped.values)) && onDirty) onDirty();
}

void PresetSlots::CopyABSlot() {
  const PresetRef cur = GetCurrentPreset();
  PresetState live{cur.kind, cur.name, CaptureValues()};
  {
    const std::lock_guard<std::mutex> lock(abMutex);
    std::swap(abSlot.stored, live);
  }
  // The old stored side is freed here, outside the lock.
  if (onDirty) onDirty();
}

}  // namespace kestin
