/*
 * Carries host audio blocks to a BlockProcessor in pieces no longer than the prepared maximum.
 * Prepare sizes the scratch and zero buffers; both Run overloads then fill the same pointer tables
 * for a piece, call the processor and move on. The 32-bit overload copies through scratch in both
 * directions, while the 64-bit one passes host memory straight through and uses zeros or scratch
 * only where a channel is absent.
 */
#include "framework/core/block_adapter.h"

#include <algorithm>

namespace kestin::framework {

void BlockAdapter::Prepare(int maxFrames, int numInputs, int numOutputs) {
  const int frameCount = std::max(1, maxFrames);
  const int inputs = std::clamp(numInputs, 0, kMaxChannels);
  const int outputs = std::clamp(numOutputs, 0, kMaxChannels);
  const size_t frames = static_cast<size_t>(frameCount);
  // Allocate first: when an allocation throws, the sizes still describe the buffers there are.
  std::vector<double> zeros(frames, 0.0);
  std::vector<double> inScratch(frames * static_cast<size_t>(inputs), 0.0);
  std::vector<double> outScratch(frames * static_cast<size_t>(outputs), 0.0);
  zeros_.swap(zeros);
  inScratch_.swap(inScratch);
  outScratch_.swap(outScratch);
  maxFrames_ = frameCount;
  numInputs_ = inputs;
  numOutputs_ = outputs;
}

void BlockAdapter::Run(BlockProcessor& processor, const float* const* inputs, int numInputs,
                       float* const* outputs, int numOutputs, int frames, const bool* connected) {
  if (maxFrames_ == 0) return;  // never prepared
  const size_t stride = static_cast<size_t>(maxFrames_);
  // Set once for the whole block: each piece is written from the start of its scratch row and
  // copied out before the next one overwrites it.
  for (int c = 0; c < numOutputs_; ++c) outPtrs_[c] = outScratch_.data() + c * stride;
  if (frames <= 0) {
    for (int c = 0; c < numInputs_; ++c) inPtrs_[c] = zeros_.data();
    processor.ProcessAudioBlock(inPtrs_, outPtrs_, 0);
    return;
  }
  // With maxFrames_ at 512, a block of 1200 frames runs as pieces of 512, 512 and 176.
  for (int done = 0; done < frames;) {
    const int n = std::min(maxFrames_, frames - done);
    for (int c = 0; c < numInputs_; ++c) {
      const float* source =
          (c < numInputs && inputs && connected && connected[c]) ? inputs[c] : nullptr;
      if (source == nullptr) {
        inPtrs_[c] = zeros_.data();
        continue;
      }
      double* target = inScratch_.data() + c * stride;
      // A piece's inputs are all converted before its outputs are written, so the host may use one
      // buffer for both.
      for (int i = 0; i < n; ++i) target[i] = source[done + i];
      inPtrs_[c] = target;
    }
    processor.ProcessAudioBlock(inPtrs_, outPtrs_, n);
    for (int c = 0; c < numOutputs && outputs; ++c) {
      float* target = outputs[c];
      if (target == nullptr) continue;
      if (c < numOutputs_) {
        const double* source = outPtrs_[c];
        for (int i = 0; i < n; ++i) target[done + i] = static_cast<float>(source[i]);
      } else {
        std::fill(target + done, target + done + n, 0.0f);
      }
    }
    done += n;
  }
}

void BlockAdapter::Run(BlockProcessor& processor, const double* const* inputs, int numInputs,
                       double* const* outputs, int numOutputs, int frames, const bool* connected) {
  if (maxFrames_ == 0) return;
  const size_t stride = static_cast<size_t>(maxFrames_);
  if (frames <= 0) {
    for (int c = 0; c < numInputs_; ++c) inPtrs_[c] = zeros_.data();
    for (int c = 0; c < numOutputs_; ++c) outPtrs_[c] = outScratch_.data() + c * stride;
    processor.ProcessAudioBlock(inPtrs_, outPtrs_, 0);
    return;
  }
  for (int done = 0; done < frames;) {
    const int n = std::min(maxFrames_, frames - done);
    for (int c = 0; c < numInputs_; ++c) {
      const double* source =
          (c < numInputs && inputs && connected && connected[c]) ? inputs[c] : nullptr;
      // Only host pointers advance by done; zeros_ and the scratch rows hold a single piece, so an
      // offset there would run past it.
      inPtrs_[c] = source ? source + done : zeros_.data();
    }
    for (int c = 0; c < numOutputs_; ++c) {
      double* target = (c < numOutputs && outputs) ? outputs[c] : nullptr;
      outPtrs_[c] = target ? target + done : outScratch_.data() + c * stride;
    }
    processor.ProcessAudioBlock(inPtrs_, outPtrs_, n);
    // Host channels beyond the prepared count are silenced after the call, since one may share
    // memory with an input the processor had yet to read.
    for (int c = numOutputs_; c < numOutputs && outputs; ++c)
      if (outputs[c]) std::fill(outputs[c] + done, outputs[c] + done + n, 0.0);
    done += n;
  }
}

}  // namespace kestin::framework
