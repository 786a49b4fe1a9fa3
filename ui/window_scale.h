#pragma once
// The editor window's display scale and the process-wide override that tests set through the
// modules' KestinSetTestScale export.
// Any thread may set the override (one atomic word); the queries run on UI threads. Nothing
// here allocates.

namespace kestin::ui {

inline constexpr float kMinTestScale = 0.25f;
inline constexpr float kMaxTestScale = 8.0f;

// The override: values above 0 replace every editor's system scale from its next scale query;
// 0 or below restore the system's scale. Values that are not finite, or above 0 but outside
// kMinTestScale..kMaxTestScale, are ignored (a scale of 1e30 or NaN would break every size).
void SetTestScale(float scale);
float TestScale();  // atomic load; 0 when none is set

// The window's scale: the override when one is set, else the system's scale for the window
// (1 when that is not a usable number).
float EditorDisplayScale(float systemScale);

// A window's DPI as a scale: 96 dpi is 1; 0 (no answer) is 1 too, never 0.
float ScaleFromDpi(unsigned dpi);

}  // namespace kestin::ui
