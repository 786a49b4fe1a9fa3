/*
 * Forwards parameter access to the plug-in object and keeps no values of its own: reads and
 * mappings go to the parameter at the index, edits to the delegate's host-informing calls. The
 * plugin pointer is used unchecked, so the plug-in must outlive this object.
 */
#include "plugin/params/delegate_access.h"

namespace kestin::ui {

double DelegateAccess::GetValue(int32_t index) const {
  return plugin->GetParam(index).Value();
}

double DelegateAccess::GetDefault(int32_t index) const {
  return plugin->GetParam(index).Default();
}

double DelegateAccess::Constrain(int32_t index, double value) const {
  return plugin->GetParam(index).Constrain(value);
}

double DelegateAccess::ToNormalized(int32_t index, double value) const {
  return plugin->GetParam(index).ToNormalized(value);
}

double DelegateAccess::FromNormalized(int32_t index, double position) const {
  return plugin->GetParam(index).FromNormalized(position);
}

void DelegateAccess::BeginEdit(int32_t index) {
  plugin->BeginInformHostOfParamChangeFromUI(index);
}

// Takes a normalised position; a plain value goes through ToNormalized first, as in
// ParamGestures::ApplyValues.
void DelegateAccess::SetFromUI(int32_t index, double position) {
  plugin->SendParameterValueFromUI(index, position);
}

void DelegateAccess::EndEdit(int32_t index) {
  plugin->EndInformHostOfParamChangeFromUI(index);
}

}  // namespace kestin::ui
