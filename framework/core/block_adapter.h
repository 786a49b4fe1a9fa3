#pragma once
// The block adapter between a format layer's host buffers and the plug-in's 64-bit block hook:
// 32-bit host samples are converted into 64-bit scratch buffers, unconnected (or null) inputs
// are fed from zeroed buffers, missing outputs go to scratch, and a host block larger than the
// prepared maximum is handed on in pieces of at most that size.
// Prepare: setup thread, allocates, never while a block runs. Run: audio thread, allocates
// nothing, takes no lock.
#include <vector>

namespace kestin::framework {

// What the adapter drives: one block of 64-bit samples. Outputs may alias inputs.
class BlockProcessor {
 public:
  virtual void ProcessAudioBlock(const double* const* inputs, double* const* outputs,
                                 int frames) = 0;

 protected:
  ~BlockProcessor() = default;
};

class BlockAdapter {
 public:
  static constexpr int kMaxChannels = 16;  // per side

  // Sizes the scratch for pieces of maxFrames (at least 1) and the given channel counts
  // (clamped to kMaxChannels). Run does nothing before the first Prepare.
  void Prepare(int maxFrames, int numInputs, int numOutputs);
  int MaxFrames() const { return maxFrames_; }
  int NumInputs() const { return numInputs_; }
  int NumOutputs() const { return numOutputs_; }

  // Host channel arrays may be shorter than the prepared counts and hold null pointers.
  // connected[c] (c < NumInputs) tells whether input c carries the host's signal; a channel
  // that is not connected reads zeros. frames <= 0 calls the processor once with 0 frames.
  void Run(BlockProcessor& processor, const float* const* inputs, int numInputs,
           float* const* outputs, int numOutputs, int frames, const bool* connected);
  void Run(BlockProcessor& processor, const double* const* inputs, int numInputs,
           double* const* outputs, int numOutputs, int frames, const bool* connected);

 private:
  int maxFrames_ = 0;
  int numInputs_ = 0;
  int numOutputs_ = 0;
  std::vector<double> zeros_;       // maxFrames_, always zero
  std::vector<double> inScratch_;   // numInputs_ x maxFrames_
  std::vector<double> outScratch_;  // numOutputs_ x maxFrames_
  const double* inPtrs_[kMaxChannels] = {};
  double* outPtrs_[kMaxChannels] = {};
};

}  // namespace kestin::framework
