// A text cut to a small host buffer stays valid UTF-8: the infinity sign of the ratio's top is
// dropped whole rather than split.
#include <cstring>

#include "plugin/params/param_ids.h"
#include "tests/clap/kestin_module_fixture.h"

namespace kestin::test {
namespace {

TEST_F(KestinModuleTest, RatioTextCutBeforeAPartialCharacter) {
  const auto* params = Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  const clap_id ratio = kFirstBandParam + kBandRatio;
  const struct {
    std::uint32_t capacity;
    const char* text;
  } rows[] = {{2, ""}, {3, ""}, {4, "\xE2\x88\x9E"}, {5, "\xE2\x88\x9E:"}, {6, "\xE2\x88\x9E:1"}};
  for (const auto& r : rows) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    ASSERT_TRUE(params->value_to_text(Raw(), ratio, 1.0, buffer, r.capacity));
    EXPECT_STREQ(buffer, r.text) << r.capacity;
  }
}

}  // namespace
}  // namespace kestin::test
