#pragma once
// ParamAccess over the plug-in object as the framework's editor delegate: values, defaults and
// the constrain and normalised mappings of its parameter objects; edits through the delegate's
// begin / send / end, which tell the host and end in the plug-in's change hook.
// UI thread only; allocates nothing itself (the host notifications may).
#include <cstdint>

#include "framework/core/plugin_base.h"
#include "plugin/params/param_access.h"

namespace kestin::ui {

class DelegateAccess final : public ParamAccess {
 public:
  explicit DelegateAccess(framework::PluginBase* delegate) : plugin(delegate) {}

  double GetValue(int32_t index) const override;
  double GetDefault(int32_t index) const override;
  double Constrain(int32_t index, double value) const override;
  double ToNormalized(int32_t index, double value) const override;
  double FromNormalized(int32_t index, double position) const override;
  void BeginEdit(int32_t index) override;
  void SetFromUI(int32_t index, double position) override;
  void EndEdit(int32_t index) override;

  framework::PluginBase* plugin = nullptr;  // not owned; whose parameters are accessed
};

}  // namespace kestin::ui
