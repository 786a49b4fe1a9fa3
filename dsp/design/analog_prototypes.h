#pragma once
// Analog prototypes of every band type, as cascades of sections in s normalised to the band's
// frequency. Pure functions, any thread, no allocation. Each returns the sections written.
#include "dsp/design/filter_design.h"

namespace kestin {

// Bell, Low Shelf, High Shelf and Tilt (any other type is treated as Tilt).
int DesignAnalogPrototype(const BandParams& band, double gainDb, AnalogSection* out);

// n / 2 second-order sections, then a first-order one when the order n is odd.
int DesignShelfPrototype(bool highShelf, double gainDb, double q, int order, AnalogSection* out);

// Butterworth low-pass (High Cut) or high-pass (Low Cut) of order n; corner at s = j.
int DesignButterworthPrototype(bool lowPass, int order, AnalogSection* out);

AnalogSection NotchPrototype(double q);
AnalogSection BandPassPrototype(double q);

}  // namespace kestin
