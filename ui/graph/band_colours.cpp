/*
 * Computes a band's colour from its index alone: a stepped hue at fixed saturation and lightness,
 * converted to packed RGB. The dark form scales the finished bytes, so it follows any change to
 * the main colour.
 */
#include "ui/graph/band_colours.h"

#include <algorithm>
#include <cmath>

namespace kestin::ui {

namespace {

constexpr double kSaturation = 0.75;
constexpr double kLightness = 0.62;
constexpr double kDarkFactor = 0.4;

int32_t Byte(double v) {
  return static_cast<int32_t>(std::round(v));
}

}  // namespace

int32_t BandColour(int32_t band) {
  const int32_t hue = (47 * band + 217) % 360;
  // Here a is 0.285, which keeps channels between 85 and 231. Band 0 gives 0x558DE7.
  const double a = kSaturation * std::min(kLightness, 1.0 - kLightness);
  // HSL to RGB: n = 0 red, 8 green, 4 blue.
  auto channel = [&](double n) {
    const double k = std::fmod(n + hue / 30.0, 12.0);
    const double f = kLightness - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
    return Byte(f * 255.0);
  };
  return (channel(0.0) << 16) | (channel(8.0) << 8) | channel(4.0);
}

int32_t BandColourDark(int32_t band) {
  const int32_t c = BandColour(band);
  // Each channel is rounded separately: band 0 becomes 0x22385C.
  const int32_t r = Byte(((c >> 16) & 0xFF) * kDarkFactor);
  const int32_t g = Byte(((c >> 8) & 0xFF) * kDarkFactor);
  const int32_t b = Byte((c & 0xFF) * kDarkFactor);
  return (r << 16) | (g << 8) | b;
}

}  // namespace kestin::ui
