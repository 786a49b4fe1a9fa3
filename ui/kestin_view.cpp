/*
 * Fits the size a host proposes for the editor: the rectangle keeps its left and top edges, and
 * only its far edges move to give a snapped width and height.
 */
#include "ui/kestin_view.h"

#include <algorithm>
#include <cstdint>

#include "framework/vst3/vst3_effect.h"
#include "ui/snap_editor_size.h"

namespace kestin {

KestinEQ::View::View(framework::vst3::Vst3Effect& effect, KestinEQ* plugin)
    : Vst3View(effect), plugin_(plugin) {}

vst3::tresult KestinEQ::View::checkSizeConstraint(vst3::ViewRect* rect) {
  if (rect == nullptr) return vst3::kInvalidArgument;
  const double s = ScreenScale();
  // Edges far apart would overflow a 32-bit subtraction. With left 100 and a snapped width of 800,
  // right becomes 900.
  const int h = SnapEditorSize(static_cast<int64_t>(rect->bottom) - rect->top, s, kMinHeight);
  const int w = SnapEditorSize(static_cast<int64_t>(rect->right) - rect->left, s, kMinWidth);
  // The far edges stay within 32 bits for any left and top.
  constexpr int64_t kMax = INT32_MAX;
  rect->right = static_cast<vst3::int32>(std::min<int64_t>(int64_t{rect->left} + w, kMax));
  rect->bottom = static_cast<vst3::int32>(std::min<int64_t>(int64_t{rect->top} + h, kMax));
  return vst3::kResultOk;
}

framework::vst3::Vst3View* MakeKestinView(framework::vst3::Vst3Effect& effect) {
  // The cast is unchecked: the effect's plug-in must be a KestinEQ.
  return new KestinEQ::View(effect, static_cast<KestinEQ*>(&effect.Plugin()));
}

}  // namespace kestin
