// The block adapter: 32-bit conversion, zero-fed inputs, splitting of large host blocks.
#include "framework/core/block_adapter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/alloc_counter.h"

namespace kestin::framework {
namespace {

// Records each piece: its length, and out = in0 + 10 in1 + 100 in2 + 1000 in3 per frame.
class Recorder final : public BlockProcessor {
 public:
  // The decimal weights make the sum name its sources. With inputs of 1.0, 1001 means in0 and in3
  // arrived and in1 and in2 read as zero.
  void ProcessAudioBlock(const double* const* in, double* const* out, int frames) override {
    // Only the first 64 lengths keep their own slot. The index wraps so a longer run cannot write
    // past the array, while count goes on growing.
    pieces[count++ % 64] = frames;
    for (int i = 0; i < frames; ++i) {
      out[0][i] = in[0][i] + 10.0 * in[1][i] + 100.0 * in[2][i] + 1000.0 * in[3][i];
      out[1][i] = -out[0][i];
    }
  }
  int pieces[64] = {};
  int count = 0;
};

TEST(BlockAdapter, LargeHostBlocksAreSplitIntoPreparedPieces) {
  BlockAdapter adapter;
  adapter.Prepare(100, 4, 2);
  Recorder r;
  // Inputs 0 and 1 share the ones and inputs 2 and 3 the zeros, so every frame must come out as 1
  // + 10 = 11, across the joins at frames 100 and 200 as well.
  std::vector<double> a(250, 1.0), z(250, 0.0), o0(250), o1(250);
  const double* in[4] = {a.data(), a.data(), z.data(), z.data()};
  double* out[2] = {o0.data(), o1.data()};
  const bool connected[4] = {true, true, true, true};
  adapter.Run(r, in, 4, out, 2, 250, connected);
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.pieces[0], 100);
  EXPECT_EQ(r.pieces[1], 100);
  EXPECT_EQ(r.pieces[2], 50);
  for (double v : o0) EXPECT_EQ(v, 11.0);
  for (double v : o1) EXPECT_EQ(v, -11.0);
}

TEST(BlockAdapter, UnconnectedAndNullInputsReadZeros) {
  BlockAdapter adapter;
  adapter.Prepare(64, 4, 2);
  Recorder r;
  std::vector<float> one(64, 1.0f), o0(64), o1(64);
  const float* in[4] = {one.data(), nullptr, one.data(), one.data()};
  float* out[2] = {o0.data(), o1.data()};
  const bool connected[4] = {true, true, false, true};  // channel 2 not connected
  adapter.Run(r, in, 4, out, 2, 64, connected);
  for (float v : o0) EXPECT_EQ(v, 1001.0f);  // in0 + in3 only
  // A host offering only two channels: the side-chain is zero.
  adapter.Run(r, in, 2, out, 2, 64, connected);
  // Channel 1 is null and channels 2 and 3 lie beyond the two offered, so in0 alone is left, even
  // though connected[3] is true.
  for (float v : o0) EXPECT_EQ(v, 1.0f);
}

TEST(BlockAdapter, ThirtyTwoBitSamplesRoundTripThroughDoubles) {
  BlockAdapter adapter;
  adapter.Prepare(16, 4, 2);
  Recorder r;
  // The third output starts at 5.0, so it can only end as zeros if Run writes them.
  std::vector<float> x(16), o0(16), o1(16), extra(16, 5.0f);
  for (int i = 0; i < 16; ++i) x[i] = 0.1f * static_cast<float>(i) - 0.7f;
  const float* in[4] = {x.data(), nullptr, nullptr, nullptr};
  float* out[3] = {o0.data(), o1.data(), extra.data()};
  const bool connected[4] = {true, false, false, false};
  adapter.Run(r, in, 4, out, 3, 16, connected);
  for (int i = 0; i < 16; ++i) {
    // Exact equality holds because a float widens to a double and narrows back without loss, and
    // the zero inputs add nothing.
    EXPECT_EQ(o0[i], x[i]);
    EXPECT_EQ(o1[i], -x[i]);
    EXPECT_EQ(extra[i], 0.0f);  // an output the plug-in does not have is silent
  }
}

TEST(BlockAdapter, ZeroFramesCallsTheProcessorOnceAndNothingAllocates) {
  BlockAdapter adapter;
  adapter.Prepare(32, 4, 2);
  Recorder r;
  std::vector<double> a(1000, 0.5), o0(1000), o1(1000);
  const double* in[4] = {a.data(), a.data(), a.data(), a.data()};
  double* out[2] = {o0.data(), o1.data()};
  const bool connected[4] = {true, true, true, true};
  // The scope opens after Prepare and the vectors, so only the two Run calls are counted.
  test::AllocationScope scope;
  adapter.Run(r, in, 4, out, 2, 0, connected);
  adapter.Run(r, in, 4, out, 2, 1000, connected);
  EXPECT_EQ(scope.Take(), 0u);
  EXPECT_EQ(r.pieces[0], 0);
  EXPECT_EQ(r.count, 1 + 32);  // 31 full pieces and one of 8
  // The last frame of the short piece shows that the pointers advance through the whole block: 0.5
  // * (1 + 10 + 100 + 1000) = 555.5.
  EXPECT_EQ(o0[999], 0.5 * 1111.0);
}

TEST(BlockAdapter, MissingOutputsGoToScratch) {
  BlockAdapter adapter;
  adapter.Prepare(8, 4, 2);
  Recorder r;
  std::vector<double> a(8, 1.0), o0(8, 9.0);
  const double* in[4] = {a.data(), a.data(), a.data(), a.data()};
  // One output pointer is given, yet Recorder writes out[1] for each frame, so the adapter has to
  // supply a second buffer itself.
  double* out[1] = {o0.data()};
  const bool connected[4] = {true, true, true, true};
  adapter.Run(r, in, 4, out, 1, 8, connected);
  for (double v : o0) EXPECT_EQ(v, 1111.0);
}

}  // namespace
}  // namespace kestin::framework
