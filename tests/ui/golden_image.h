#pragma once
// Golden images of the editor's tests: a rendered bitmap against NAME.png in the suite's golden
// folder, beside its tests (KESTIN_UI_GOLDEN_DIR, given by kestin_ui_test_suite). A pixel is off
// when one of its channels differs by more than the channel limit; the image passes when at most
// the stated share of its pixels is off. On a failure the actual image and a diff image are
// written to the test output folder as NAME_actual.png and NAME_diff.png. Only with
// KESTIN_UPDATE_GOLDEN=1 is the golden file rewritten instead (the test then reports a skip).
#include <string>

#include "framework/graphics/bitmap.h"

namespace kestin::ui::test {

struct GoldenTolerance {
  int channelLimit = 0;   // largest channel difference (0..255) a pixel may have and not be off
  double offShare = 0.0;  // share of all pixels that may be off (antialiased edges move a little
                          // between compilers)
};

// True only when KESTIN_UPDATE_GOLDEN is exactly "1".
bool UpdateGoldenRequested(const char* flag);
bool UpdateGoldenRequested();

void ExpectGolden(const graphics::Bitmap& actual, const std::string& name,
                  GoldenTolerance tolerance);

}  // namespace kestin::ui::test
