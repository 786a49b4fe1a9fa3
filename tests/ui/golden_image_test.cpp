// The golden-image check rewrites golden files only when KESTIN_UPDATE_GOLDEN is exactly "1": any
// other value (a typo, "0", "true") compares as usual, so no run rewrites the goldens by accident.
#include "tests/ui/golden_image.h"

#include <gtest/gtest.h>

namespace kestin::ui::test {
namespace {

TEST(GoldenImage, OnlyOneRewritesTheGoldens) {
  const struct {
    const char* flag;
    bool update;
  } cases[] = {{nullptr, false}, {"", false},   {"0", false},  {"true", false}, {"yes", false},
               {"1 ", false},    {"11", false}, {" 1", false}, {"01", false},   {"1", true}};
  for (const auto& c : cases)
    EXPECT_EQ(UpdateGoldenRequested(c.flag), c.update) << (c.flag ? c.flag : "(unset)");
}

}  // namespace
}  // namespace kestin::ui::test
