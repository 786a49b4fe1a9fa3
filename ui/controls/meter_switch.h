#pragma once
// The output meter (two falling bars with held peaks, a dB scale and a clip readout, fed by
// the engine's output peaks) and the on/off switches of the right column.
// UI thread only; the meter takes each peak with an atomic exchange against 0.
#include <atomic>

#include "framework/editor/control.h"
#include "plugin/params/param_gestures.h"

namespace kestin::ui {

inline constexpr double kMeterTopDb = 6.0;
inline constexpr double kMeterBottomDb = -60.0;
inline constexpr double kMeterFallDbPerSecond = 20.0;
inline constexpr double kMeterHoldSeconds = 2.0;

// outputPeak: the engine's pair of linear peaks (left, right).
framework::Control* CreateMeter(const graphics::Rect& bounds, std::atomic<float>* outputPeak);
framework::Control* CreateSwitch(const graphics::Rect& bounds, int param, const char* label,
                                 ParamGestures* gestures);

// For tests: the meter's falling levels, held peaks and readout (dB, minus infinity for none).
struct MeterReading {
  double levelDb[2];
  double peakDb[2];
  double maxPeakDb;
};
bool ReadMeter(const framework::Control* meter, MeterReading& out);

}  // namespace kestin::ui
