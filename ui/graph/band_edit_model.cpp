/*
 * Brings the shared band model up to date from the snapshot function and the parameter access.
 */
#include "ui/graph/band_edit_model.h"

#include <cmath>

namespace kestin::ui {

namespace {
// A parameter closer than this to its default counts as untouched.
constexpr double kInUseTolerance = 0.001;
}  // namespace

void RefreshBandModel(BandEditModel& model) {
  if (model.snapshot) model.params = model.snapshot(model.sampleRate);
  // Without gestures or access every band counts as free, which also clears the selection.
  const ParamAccess* access = model.gestures != nullptr ? model.gestures->access : nullptr;
  for (int32_t b = 0; b < kNumBands; ++b) {
    bool used = false;
    for (int32_t k = 0; access != nullptr && k < kParamsPerBand && !used; ++k) {
      const int32_t index = BandParamIndex(b, k);
      used = std::fabs(access->GetValue(index) - access->GetDefault(index)) > kInUseTolerance;
    }
    model.inUse[b] = used;
  }
  // The sign test comes first because -1 must not index inUse. Hovered, dragged and soloed bands
  // are left as they are.
  if (model.selectedBand >= 0 && !model.inUse[model.selectedBand]) model.selectedBand = -1;
}

}  // namespace kestin::ui
