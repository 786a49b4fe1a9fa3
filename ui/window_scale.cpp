/*
 * Holds the scale override in one atomic and turns system scales into usable ones.
 */
#include "ui/window_scale.h"

#include <atomic>
#include <cmath>

namespace kestin::ui {
namespace {

std::atomic<float> gTestScale{0.0f};

}  // namespace

void SetTestScale(float scale) {
  if (!std::isfinite(scale)) return;
  // Zero and negatives pass and switch the override off.
  if (scale > 0.0f && (scale < kMinTestScale || scale > kMaxTestScale)) return;
  gTestScale.exchange(scale);
}

float TestScale() {
  return gTestScale.load();
}

float EditorDisplayScale(float systemScale) {
  // Loaded once, so the value tested is the value returned.
  const float override = gTestScale.load();
  if (override > 0.0f) return override;
  return systemScale > 0.0f && std::isfinite(systemScale) ? systemScale : 1.0f;
}

float ScaleFromDpi(unsigned dpi) {
  if (dpi == 0 || dpi == 96) return 1.0f;
  return static_cast<float>(dpi) / 96.0f;
}

}  // namespace kestin::ui
