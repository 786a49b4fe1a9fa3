// The rasterizer is deterministic: the same scenes give the same pixels on every platform
// (Linux and the Windows build under Wine), checked against hashes recorded on Linux.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

#include "tests/framework/graphics/our_target.h"
#include "tests/framework/graphics/scenes.h"
#include "tests/framework/graphics/test_images.h"

namespace kestin::graphics::test {
namespace {

// Recorded from the Linux release build; a change to the rasterizer that moves pixels must
// look at the Cairo comparison first and then record the new values here.
const std::map<std::string, uint64_t> kGolden = {
    {"fill_rules", 0xff613b8450ac3cffull}, {"curves", 0x4fd6a5376349fafbull},
    {"arcs", 0x153e02bc27391e16ull},       {"joins", 0x19b911be8b65a144ull},
    {"caps", 0x2ff8039c0fc4b8f9ull},       {"dashes", 0x71d914db00abddefull},
    {"transforms", 0xae4765fcb0374abcull}, {"clips", 0x9dd62864bf8f0d54ull},
    {"gradients", 0xe6a932ff90b4b790ull},  {"images", 0x279dc815346d25c0ull},
    {"thin_lines", 0xb3dac22cbb3641bbull}, {"blending", 0x55c9fb97876fb84bull},
    {"polyline", 0xa641c8e298b837f7ull},
};

TEST(SceneHash, SameAsRecorded) {
  for (const Scene& scene : AllScenes()) {
    Bitmap b(scene.width, scene.height);
    OurTarget t(b);
    scene.draw(t);
    const uint64_t h = HashPixels(b);
    const auto it = kGolden.find(scene.name);
    if (it == kGolden.end()) {
      ADD_FAILURE() << "no recorded hash for " << scene.name;
    } else {
      EXPECT_EQ(h, it->second) << scene.name;
    }
    std::printf("    {\"%s\", 0x%016" PRIx64 "ull},\n", scene.name.c_str(), h);
  }
}

TEST(SceneHash, RepeatedDrawsAreIdentical) {
  // The cell buffer and masks are reused between draws; they must start clean each time.
  const Scene& scene = AllScenes()[0];
  Bitmap a(scene.width, scene.height), b(scene.width, scene.height);
  OurTarget t(a);
  for (const Scene& s : AllScenes()) {
    if (s.width == scene.width && s.height == scene.height) s.draw(t);
  }
  a.pixels.assign(a.pixels.size(), 0);
  scene.draw(t);
  OurTarget fresh(b);
  scene.draw(fresh);
  EXPECT_EQ(HashPixels(a), HashPixels(b));
}

}  // namespace
}  // namespace kestin::graphics::test
