/*
 * Produces the signal heard when one band is soloed or its change is auditioned, plus a weight
 * saying how much of it to use. SetUpListener compares the request with the current slot and, on a
 * change, builds the other slot and starts a crossfade. RenderSolo then fills the output of slots
 * that sit on the band being processed, and AdvanceListener blends both slots into the chunk
 * rings. PrepareSoloListener has to run first, as it sets the rate, crossfade length and glide
 * step.
 */
#include "dsp/solo_listener.h"

#include <algorithm>
#include <cmath>

#include "dsp/design/response.h"
#include "dsp/filter_kernels.h"
#include "dsp/mid_side.h"
#include "dsp/placement.h"
#include "dsp/time_constants.h"

namespace kestin {

namespace {

void BuildSlot(ListenSlot& slot, int32_t mode, int32_t band, const BandParams& b) {
  // Starting from a fresh slot clears the filter memory and old output; the logs start at the
  // band's own values, so a new solo does not glide in from elsewhere.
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
  // 240 frames at 48 kHz; at least 1, because AdvanceListener divides by it.
  listener.crossfadeLength =
      static_cast<int32_t>(std::max(1L, std::lround(kCrossfadeSeconds * fs)));
  // One smoothing step per sub-block, like the band bank's.
  listener.smoothing =
      1.0 - std::exp(-static_cast<double>(kSubBlockFrames) / (kSmoothingSeconds * fs));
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
  // The other slot may still be fading out here; AdvanceListener counts that down by itself.
  if (!listener.refresh && listener.requestedMode == 0 && current->mode == 0) return;

  const BandParams& b = bands[listener.requestedBand];
  const bool changed = listener.requestedMode != current->mode ||
                       (listener.requestedMode != 0 &&
                        (listener.requestedBand != current->band || b.type != current->type ||
                         b.placement != current->placement));
  bool built = false;
  if (listener.refresh) {
    listener.crossfadeLeft = 0;
    // A change during a running crossfade waits, since both slots are still heard. The comparison
    // is repeated at the next check, so the latest request wins.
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

  // While a change waits, b may belong to a different band than the slot, so the filter holds
  // still instead of gliding towards the wrong values.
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
  n = std::min(n, kSubBlockFrames);
  // Both slots can sit on the same band, for example while solo crossfades to delta.
  for (ListenSlot& slot : listener.listenSlots) {
    if (slot.mode == 0 || slot.band != band) continue;
    if (slot.mode == 2) {
      for (int i = 0; i < n; ++i) {
        double d0 = processedLeft[i] - tapLeft[i];
        double d1 = processedRight[i] - tapRight[i];
        if (incomingMidSide) DecodeMidSide(d0, d1);
        slot.output[0][i] = d0;
        slot.output[1][i] = d1;
      }
      continue;
    }
    const PlacementChannels channels = ChannelsOf(slot.placement);
    const bool slotMidSide = channels.midSide;
    const SvfDerived region = DeriveSvf(slot.region);
    for (int i = 0; i < n; ++i) {
      double a = tapLeft[i], b = tapRight[i];
      // Convert only when the incoming form differs from the one the placement filters in; the
      // output ends up as L/R either way.
      if (slotMidSide && !incomingMidSide)
        EncodeMidSide(a, b);
      else if (!slotMidSide && incomingMidSide)
        DecodeMidSide(a, b);
      a = channels.first ? SvfSample(region, slot.regionState[0], a) : 0.0;
      b = channels.second ? SvfSample(region, slot.regionState[1], b) : 0.0;
      if (slotMidSide) DecodeMidSide(a, b);
      slot.output[0][i] = a;
      slot.output[1][i] = b;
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
        // With a length of 240 the first frame gets 1 - 239/240 = 1/240 and the last, with one
        // frame left, exactly 1.
        w = 1.0 - static_cast<double>(listener.crossfadeLeft - 1) / listener.crossfadeLength;
        listener.crossfadeLeft -= 1;
      }
      // An off slot adds neither signal nor weight: from off to solo the weight ring climbs to 1,
      // from solo to delta it stays at 1.
      const double wNew = current.mode != 0 ? w : 0.0;
      const double wOld = other.mode != 0 ? 1.0 - w : 0.0;
      const int p = listener.chunkPosition;
      if (p < kChunkFrames && i < kSubBlockFrames) {
        listener.chunkRings[0][p] = wOld * other.output[0][i] + wNew * current.output[0][i];
        listener.chunkRings[1][p] = wOld * other.output[1][i] + wNew * current.output[1][i];
        listener.chunkRings[2][p] = wNew + wOld;
        listener.chunkPosition = p + 1;
      }
    }
    listener.chunkEnd = std::max(listener.chunkEnd, listener.chunkPosition);
    return;
  }
  // Frames from chunkEnd on are zero, so stale content is cleared once and later idle sub-blocks
  // just move the position.
  if (listener.chunkPosition < listener.chunkEnd) {
    for (auto& ring : listener.chunkRings)
      std::fill(ring + listener.chunkPosition, ring + listener.chunkEnd, 0.0);
    listener.chunkEnd = listener.chunkPosition;
  }
  listener.chunkPosition = std::min(listener.chunkPosition + n, kChunkFrames);
}

}  // namespace kestin
