// The editor's size rules through the real Windows modules: the VST3 view's checkSizeConstraint
// and the CLAP gui's adjust_size, for ordinary, extreme and null rectangles, and the gui
// extension's fixed answers. No window is opened.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "sdk/clap/clap.h"
#include "tools/hosting/clap_hosted_plugin.h"
#include "tools/hosting/vst3_plugin.h"

namespace kestin::host {
namespace {

using namespace kestin::vst3;

struct SizeCase {
  int32 left, top, right, bottom;
  int32 expectRight, expectBottom;
};

// Lengths are snapped at scale 1 (no window is open): within 800..16384 x 450..16384, the far
// edges computed in 64 bits and kept within 32 bits.
constexpr SizeCase kCases[] = {
    {0, 0, 500, 300, 800, 450},          // below the minimum
    {0, 0, 1001, 601, 1001, 601},        // taken as it is
    {0, 0, 20000, 20000, 16384, 16384},  // above the largest size
    {100, 50, 1380, 770, 1380, 770},     // not at the origin
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN + 16384, INT_MIN + 16384},  // 2^32 - 1 long
    {INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // negative lengths: the minimum,
                                                             // the far edge kept in range
    {0, 0, INT_MIN, INT_MIN, 800, 450},                      // bottom - top would overflow 32 bits
    {-5, -5, -5, -5, 795, 445},                              // empty
};

TEST(ViewSize, CheckSizeConstraintThroughTheModule) {
  std::string error;
  auto plugin = OpenVst3(KESTIN_VST3_MODULE_PATH, error);
  ASSERT_TRUE(plugin) << error;
  auto* vst3 = dynamic_cast<Vst3Plugin*>(plugin.get());
  ASSERT_NE(vst3, nullptr);
  IPlugView* view = vst3->Controller()->createView("editor");
  ASSERT_NE(view, nullptr);
  for (const SizeCase& c : kCases) {
    ViewRect r{c.left, c.top, c.right, c.bottom};
    EXPECT_EQ(view->checkSizeConstraint(&r), kResultOk);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right, c.expectRight)
        << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_EQ(r.bottom, c.expectBottom)
        << c.left << "," << c.top << "," << c.right << "," << c.bottom;
  }
  EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
  EXPECT_EQ(view->canResize(), kResultTrue);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right - size.left, 1280);
  EXPECT_EQ(size.bottom - size.top, 720);
  view->release();
}

TEST(ViewSize, ClapGuiThroughTheModule) {
  std::string error;
  auto plugin = OpenClap(KESTIN_CLAP_MODULE_PATH, error);
  ASSERT_TRUE(plugin) << error;
  auto* c = dynamic_cast<ClapHostedPlugin*>(plugin.get());
  ASSERT_NE(c, nullptr);
  const clap_plugin_t* p = c->Plugin();
  const auto* gui = static_cast<const clap_plugin_gui_t*>(p->get_extension(p, CLAP_EXT_GUI));
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_WIN32, false));
  EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_WIN32, true)) << "embedded only";
  EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
  EXPECT_STREQ(api, CLAP_WINDOW_API_WIN32);
  EXPECT_FALSE(floating);
  EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_WIN32, true));
  ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_WIN32, false));
  EXPECT_FALSE(gui->set_scale(p, 2.0)) << "the window takes its DPI from the system";
  EXPECT_TRUE(gui->can_resize(p));
  clap_gui_resize_hints_t hints{};
  ASSERT_TRUE(gui->get_resize_hints(p, &hints));
  EXPECT_TRUE(hints.can_resize_horizontally);
  EXPECT_TRUE(hints.can_resize_vertically);
  EXPECT_FALSE(hints.preserve_aspect_ratio);
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(gui->get_size(p, &w, &h));
  EXPECT_EQ(w, 1280u);
  EXPECT_EQ(h, 720u);
  const struct {
    std::uint32_t w, h, ew, eh;
  } rows[] = {{500, 300, 800, 450},
              {1001, 601, 1001, 601},
              {20000, 20000, 16384, 16384},
              {0xFFFFFFFFu, 0xFFFFFFFFu, 16384, 16384},
              {0, 0, 800, 450}};
  for (const auto& r : rows) {
    w = r.w;
    h = r.h;
    EXPECT_TRUE(gui->adjust_size(p, &w, &h));
    EXPECT_EQ(w, r.ew) << r.w;
    EXPECT_EQ(h, r.eh) << r.h;
  }
  EXPECT_FALSE(gui->set_parent(p, nullptr));
  gui->destroy(p);
}

}  // namespace
}  // namespace kestin::host
