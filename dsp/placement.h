#pragma once
// Which channels a band's placement works on: Stereo both of L/R, Left or Right one of them,
// Mid or Side one channel of the M/S form. Pure constexpr: any thread.
#include <cstdint>

#include "dsp/layout.h"

namespace kestin {

struct PlacementChannels {
  bool midSide = false;  // works on the M/S form (Mid, Side)
  bool first = true;     // the first channel of that form (L or M) is processed
  bool second = true;    // the second channel (R or S) is processed
};

constexpr bool IsMidSidePlacement(int32_t placement) {
  return placement == kPlaceMid || placement == kPlaceSide;
}

constexpr PlacementChannels ChannelsOf(int32_t placement) {
  PlacementChannels c;
  c.midSide = IsMidSidePlacement(placement);
  c.first = placement != kPlaceRight && placement != kPlaceSide;
  c.second = placement != kPlaceLeft && placement != kPlaceMid;
  return c;
}

}  // namespace kestin
