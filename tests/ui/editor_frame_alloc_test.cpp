// Once the editor is open and has drawn, its frames allocate nothing: the analyzer running on
// pink noise at display scales 1 and 2, all 16 bands on, the graph redrawing on every analyzer
// tick and the cached layers of the graph in use.
#include <gtest/gtest.h>

#include <random>

#include "dsp/layout.h"
#include "plugin/params/param_defs.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/signals.h"
#include "tests/ui/editor_fixture.h"

namespace kestin::ui {
namespace {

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
    kestin::test::PinkNoise pink{9};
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
