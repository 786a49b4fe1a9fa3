// Once the editor is open and has drawn, its frames allocate nothing: the analyzer running on
// pink noise at display scales 1 and 2, all 16 bands on, the graph redrawing on every analyzer
// tick and the cached layers of the graph in use.
#include <gtest/gtest.h>

#include <random>

#include "dsp/layout.h"
#include "plugin/params/param_defs.h"
#include "tests/support/alloc_counter.h"
#include "tests/ui/editor_fixture.h"

namespace kestin::ui {
namespace {

class PinkNoise {
 public:
  double Next() {
    const double w = white_(rng_);
    b0_ = 0.99765 * b0_ + w * 0.0990460;
    b1_ = 0.96300 * b1_ + w * 0.2965164;
    b2_ = 0.57000 * b2_ + w * 1.0526913;
    return 0.05 * (b0_ + b1_ + b2_ + w * 0.1848);
  }

 private:
  std::mt19937 rng_{9};
  std::uniform_real_distribution<double> white_{-1.0, 1.0};
  double b0_ = 0, b1_ = 0, b2_ = 0;
};

TEST(EditorAllocations, OpenEditorFramesAllocateNothing) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    test::EditorFixture f(scale);
    KestinEQ& eq = f.Eq();
    for (int b = 0; b < kNumBands; ++b) {
      eq.GetParam(BandParamIndex(b, kBandActive)).Set(1.0);
      eq.GetParam(BandParamIndex(b, kBandType)).Set(b % kNumBandTypes);
      eq.GetParam(BandParamIndex(b, kBandFrequency)).Set(30.0 * std::pow(1.5, b));
      eq.GetParam(BandParamIndex(b, kBandGain)).Set((b % 3 - 1) * 4.0);
    }
    PinkNoise pink;
    auto second = [&](int frames, std::size_t* allocations) {
      for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < 256; ++i) f.host->in[0][i] = f.host->in[1][i] = pink.Next();
        f.host->Process(256);
        f.host->Process(256);
        f.host->Process(256);
        if (allocations == nullptr) {
          f.window->Run(1000.0 / 60.0);
          continue;
        }
        kestin::test::AllocationScope scope;
        f.window->Run(1000.0 / 60.0);
        *allocations += scope.Take();
      }
    };
    second(120, nullptr);  // open, first draws, caches and buffers sized
    std::size_t allocations = 0;
    second(120, &allocations);
    EXPECT_EQ(allocations, 0u);
  }
}

}  // namespace
}  // namespace kestin::ui
