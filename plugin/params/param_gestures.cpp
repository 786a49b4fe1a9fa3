/*
 * Wraps parameter changes in begin and end calls on ParamAccess. A list of values is applied in
 * one go, while BeginEdits keeps a group of gestures open in openEdits until EndEdits.
 */
#include "plugin/params/param_gestures.h"

#include <utility>

#include "plugin/params/param_ids.h"

namespace kestin::ui {

void ParamGestures::ApplyValues(const ParamValueList& list) {
  // All gestures open before the first value is sent and close after the last, so the changes
  // overlap as one group.
  for (const ParamValue& entry : list) access->BeginEdit(static_cast<int32_t>(entry.index));
  for (const ParamValue& entry : list) {
    const auto index = static_cast<int32_t>(entry.index);
    access->SetFromUI(index, access->ToNormalized(index, entry.value));
  }
  for (const ParamValue& entry : list) access->EndEdit(static_cast<int32_t>(entry.index));
}

bool ParamGestures::ApplyChangedValues(std::span<const double> values) {
  ParamValueList changed;
  const size_t count = values.size() < static_cast<size_t>(kNumParams)
                           ? values.size()
                           : static_cast<size_t>(kNumParams);
  for (size_t i = 0; i < count; ++i) {
    const auto index = static_cast<int32_t>(i);
    // Bypass is left as it is, even when its value differs.
    if (index == kParamBypass) continue;
    const double live = access->GetValue(index);
    // != is true for a NaN on either side, so a NaN is always selected.
    if (values[i] != live && access->Constrain(index, values[i]) != live)
      changed.push_back({static_cast<uint32_t>(index), values[i]});
  }
  ApplyValues(changed);
  return !changed.empty();
}

void ParamGestures::BeginEdits(std::vector<int32_t> indices) {
  // Closes the previous group first; replacing openEdits without this would leave its gestures
  // without an end.
  EndEdits();
  openEdits = std::move(indices);
  for (const int32_t index : openEdits) access->BeginEdit(index);
}

void ParamGestures::EndEdits() {
  for (const int32_t index : openEdits) access->EndEdit(index);
  openEdits.clear();
}

}  // namespace kestin::ui
