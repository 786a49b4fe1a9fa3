#pragma once
// Applies lists of parameter values through a ParamAccess as host edit gestures, and keeps the
// gestures that a control holds open across several mouse events.
// UI thread only; allocates (the list of open gestures).
#include <cstdint>
#include <span>
#include <vector>

#include "plugin/params/param_access.h"
#include "plugin/params/param_ids.h"
#include "plugin/params/param_value.h"

namespace kestin::ui {

struct ParamGestures {
  ParamAccess* access = nullptr;   // not owned
  std::vector<int32_t> openEdits;  // opened by BeginEdits, not closed yet

  // One gesture per entry: BeginEdit for every entry in list order, then SetFromUI with the
  // normalised value for every entry, then EndEdit for every entry. Empty list: nothing.
  void ApplyValues(const ParamValueList& list);

  // values is indexed by parameter (kNumParams entries; a shorter span offers only the indices
  // it holds). Selects every index except Bypass whose value differs from the live value and
  // whose constrained value differs from it too (exact comparison, NaN always differs), and
  // applies the selected entries, unconstrained, with ApplyValues. Returns whether any was.
  bool ApplyChangedValues(std::span<const double> values);

  // Ends any gestures still open (a host that saw a begin must see its end), then takes over
  // indices as the open gestures and sends BeginEdit for each in order.
  void BeginEdits(std::vector<int32_t> indices);

  // EndEdit for each open gesture in order, then none is open.
  void EndEdits();

  // Gestures still open when the object goes (the editor closed mid-drag) are ended, so the
  // host does not keep recording. The access must outlive this object.
  ~ParamGestures() {
    if (access != nullptr) EndEdits();
  }
};

}  // namespace kestin::ui
