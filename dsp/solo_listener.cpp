#include "dsp/solo_listener.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/response.h"
#include "dsp/filter_kernels.h"

namespace kestin {

namespace {

bool IsMidSidePlacement(int32_t placement) {
  return placement == kPlaceMid || placement == kPlaceSide;
}

void BuildSlot(ListenSlot& slot, int32_t mode, int32_t band, const BandParams& b) {
  slot = ListenSlot{};
  slot.mode = mode;
  slot.band = band;
  slot.type = b.type;
  slot.placement = b.placement;
  slot.logFrequency = std::log(b.frequencyHz);
  slot.logQ = std::log(b.q);
}

}  // namespace

void PrepareSoloListener(SoloListener& listener, double fs) {
  listener.sampleRate = fs;
  listener.crossfadeLength = static_cast<int32_t>(std::max(1L, std::lround(0.005 * fs)));
  listener.smoothing = 1.0 - std::exp(-32.0 / (0.02 * fs));
  listener.refresh = 1;
}

void SetUpListener(SoloListener& listener, const BandParams* bands) {
  // The driver already maps a malformed request to off; this keeps the index safe for any
  // other caller as well.
  if (listener.requestedBand < 0 || listener.requestedBand >= kNumBands ||
      listener.requestedMode < 0 || listener.requestedMode > 2) {
    listener.requestedMode = 0;
    listener.requestedBand = 0;
  }
  ListenSlot* current = &listener.listenSlots[listener.currentSlot];
  if (!listener.refresh && listener.requestedMode == 0 && current->mode == 0) return;

  const BandParams& b = bands[listener.requestedBand];
  const bool changed = listener.requestedMode != current->mode ||
                       (listener.requestedMode != 0 &&
                        (listener.requestedBand != current->band || b.type != current->type ||
                         b.placement != current->placement));
  bool built = false;
  if (listener.refresh) {
    listener.crossfadeLeft = 0;
    built = true;
  } else if (changed && listener.crossfadeLeft == 0) {
    listener.currentSlot = 1 - listener.currentSlot;
    listener.crossfadeLeft = listener.crossfadeLength;
    current = &listener.listenSlots[listener.currentSlot];
    built = true;
  }
  if (built) {
    BuildSlot(*current, listener.requestedMode, listener.requestedBand, b);
    listener.refresh = 0;
  }

  if (current->mode == 1 && !(changed && !built)) {
    current->logFrequency += listener.smoothing * (std::log(b.frequencyHz) - current->logFrequency);
    current->logQ += listener.smoothing * (std::log(b.q) - current->logQ);
    current->region = DesignBandRegionFilter(current->type, std::exp(current->logFrequency),
                                             std::exp(current->logQ), listener.sampleRate);
  }
}

void RenderSolo(SoloListener& listener, int band, const double* tapLeft, const double* tapRight,
                const double* processedLeft, const double* processedRight, int n,
                bool incomingMidSide) {
  n = std::min(n, 32);
  for (ListenSlot& slot : listener.listenSlots) {
    if (slot.mode == 0 || slot.band != band) continue;
    if (slot.mode == 2) {
      for (int i = 0; i < n; ++i) {
        const double d0 = processedLeft[i] - tapLeft[i];
        const double d1 = processedRight[i] - tapRight[i];
        slot.output[0][i] = incomingMidSide ? d0 + d1 : d0;
        slot.output[1][i] = incomingMidSide ? d0 - d1 : d1;
      }
      continue;
    }
    const bool slotMidSide = IsMidSidePlacement(slot.placement);
    const bool firstOn = slot.placement != kPlaceRight && slot.placement != kPlaceSide;
    const bool secondOn = slot.placement != kPlaceLeft && slot.placement != kPlaceMid;
    const SvfDerived region = DeriveSvf(slot.region);
    for (int i = 0; i < n; ++i) {
      double a = tapLeft[i], b = tapRight[i];
      if (slotMidSide && !incomingMidSide) {
        const double m = (a + b) * 0.5, s = (a - b) * 0.5;
        a = m;
        b = s;
      } else if (!slotMidSide && incomingMidSide) {
        const double l = a + b, r = a - b;
        a = l;
        b = r;
      }
      a = firstOn ? SvfSample(region, slot.regionState[0], a) : 0.0;
      b = secondOn ? SvfSample(region, slot.regionState[1], b) : 0.0;
      slot.output[0][i] = slotMidSide ? a + b : a;
      slot.output[1][i] = slotMidSide ? a - b : b;
    }
  }
}

void AdvanceListener(SoloListener& listener, int n) {
  // Rings hold one chunk; a caller that runs more than a chunk at once gets its tail dropped
  // rather than written out of bounds.
  const ListenSlot& current = listener.listenSlots[listener.currentSlot];
  const ListenSlot& other = listener.listenSlots[1 - listener.currentSlot];
  if (current.mode != 0 || listener.crossfadeLeft > 0) {
    for (int i = 0; i < n; ++i) {
      double w = 1.0;
      if (listener.crossfadeLeft > 0) {
        w = 1.0 - static_cast<double>(listener.crossfadeLeft - 1) / listener.crossfadeLength;
        listener.crossfadeLeft -= 1;
      }
      const double wNew = current.mode != 0 ? w : 0.0;
      const double wOld = other.mode != 0 ? 1.0 - w : 0.0;
      const int p = listener.chunkPosition;
      if (p < kChunkFrames && i < 32) {
        listener.chunkRings[0][p] = wOld * other.output[0][i] + wNew * current.output[0][i];
        listener.chunkRings[1][p] = wOld * other.output[1][i] + wNew * current.output[1][i];
        listener.chunkRings[2][p] = wNew + wOld;
        listener.chunkPosition = p + 1;
      }
    }
    listener.chunkEnd = std::max(listener.chunkEnd, listener.chunkPosition);
    return;
  }
  if (listener.chunkPosition < listener.chunkEnd) {
    for (auto& ring : listener.chunkRings)
      std::fill(ring + listener.chunkPosition, ring + listener.chunkEnd, 0.0);
    listener.chunkEnd = listener.chunkPosition;
  }
  listener.chunkPosition = std::min(listener.chunkPosition + n, kChunkFrames);
}

}  // namespace kestin
